#!/usr/bin/env python3
"""Drives the real Quirebook program the way a person does, on a private X display.

First run, with an empty home folder: type a title into the focused Title field, press Return
to add the book, quit with Ctrl+Q. Second run: open and quit at once, which must load the
book list and save it back unchanged. After each run both files in ~/.config are checked.

    quirebook_e2e.py PROGRAM [--screenshot] [--wrap COMMAND] [--keep-home DIR]

--screenshot also clicks the Screenshot button in the first run and checks the JPEG on the
Desktop; --wrap starts the program under COMMAND (for example strace), split on blanks.
Exits 77 when xvfb-run, xdotool or openbox is missing, so that ctest reports a skip.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TITLE = "Moby-Dick; or, The Whale"
SETTINGS_LINE = "#Window1Position 150,150,700,498"
BOOK_LINE = TITLE + "\t\t\t0\t"
# The Screenshot button's centre: 625 from the window's left edge, 62 above its bottom edge (the
# button keeps its distance from the bottom, whatever stands above the controls).
SCREENSHOT_BUTTON_X = 570 + 110 // 2
SCREENSHOT_BUTTON_FROM_BOTTOM = (498 - 426) - 20 // 2
WAIT_SECONDS = 60


class Failure(Exception):
    pass


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result


def wait_for(what, probe, process=None):
    """Polls probe() until it gives a true value; fails if the program ends first or never."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure("the program ended (exit %d) while waiting for %s" % (process.returncode, what))
        time.sleep(0.2)
    raise Failure("gave up waiting for " + what)


def visible_windows():
    result = xdotool("search", "--onlyvisible", "--class", "^quirebook$", check=False)
    return [w for w in result.stdout.split() if w]


def focus_window(process):
    window = wait_for("the main window to show", lambda: (visible_windows() or [None])[0], process)
    xdotool("windowactivate", "--sync", window)
    wait_for("the main window to take the focus",
             lambda: xdotool("getactivewindow", check=False).stdout.strip() == window, process)
    return window


def window_height(window):
    for line in xdotool("getwindowgeometry", "--shell", window).stdout.splitlines():
        if line.startswith("HEIGHT="):
            return int(line.split("=", 1)[1])
    raise Failure("no geometry for window " + window)


def quit_program(process):
    xdotool("key", "--clearmodifiers", "ctrl+q")
    try:
        process.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure("the program did not quit on Ctrl+Q")
    if process.returncode != 0:
        raise Failure("the program quit with exit code %d" % process.returncode)


def take_screenshot(process, window, home):
    before = set(visible_windows())
    y = window_height(window) - SCREENSHOT_BUTTON_FROM_BOTTOM
    xdotool("mousemove", "--window", window, str(SCREENSHOT_BUTTON_X), str(y))
    xdotool("click", "1")
    # The program tells where the picture went in a message box; Return closes it.
    message = wait_for("the screenshot message", lambda: (set(visible_windows()) - before) or None, process)
    xdotool("windowactivate", "--sync", sorted(message)[0], check=False)
    xdotool("key", "Return")
    wait_for("the screenshot message to close", lambda: not (set(visible_windows()) - before), process)
    picture = os.path.join(home, "Desktop", "Quirebook", "Quirebook 1.jpg")
    if not os.path.isfile(picture):
        raise Failure("no screenshot at " + picture)
    with open(picture, "rb") as f:
        if f.read(3) != b"\xff\xd8\xff":
            raise Failure(picture + " is not a JPEG file")
    xdotool("windowactivate", "--sync", window)


def run_program(args, env, home, add_title, screenshot):
    command = (args.wrap.split() if args.wrap else []) + [args.program]
    log = open(os.path.join(home, "program-output.txt"), "a")
    process = subprocess.Popen(command, env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = focus_window(process)
        if add_title:
            xdotool("type", "--delay", "40", "--clearmodifiers", TITLE)
            xdotool("key", "--clearmodifiers", "Return")
        if screenshot:
            take_screenshot(process, window, home)
        quit_program(process)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()


def read_lines(path):
    if not os.path.isfile(path):
        raise Failure("missing file " + path)
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise Failure(path + " is not UTF-8")
    if text and not text.endswith("\n"):
        raise Failure("%s does not end with a line end: %r" % (path, text))
    return text.replace("\r\n", "\n").split("\n")[:-1]


def check_files(home, run):
    config = os.path.join(home, ".config")
    settings = read_lines(os.path.join(config, "quirebook1.txt"))
    if settings != [SETTINGS_LINE]:
        raise Failure("after run %d quirebook1.txt holds %r, expected %r" % (run, settings, [SETTINGS_LINE]))
    books = read_lines(os.path.join(config, "quirebooklist.txt"))
    if books != [BOOK_LINE]:
        raise Failure("after run %d quirebooklist.txt holds %r, expected %r" % (run, books, [BOOK_LINE]))


def start_window_manager(env):
    manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The desktop number exists once the window manager has taken over the screen.
    wait_for("the window manager", lambda: xdotool("get_desktop", check=False).returncode == 0, manager)
    return manager


def inner(args):
    home = os.environ["HOME"]
    open(os.path.join(home, ".e2e-started"), "w").close()
    env = dict(os.environ)
    manager = start_window_manager(env)
    try:
        run_program(args, env, home, add_title=True, screenshot=args.screenshot)
        check_files(home, 1)
        run_program(args, env, home, add_title=False, screenshot=False)
        check_files(home, 2)
    finally:
        manager.terminate()
        manager.wait()


def private_environment(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in
           ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")}
    env["HOME"] = home
    runtime = os.path.join(home, ".runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    env["LANG"] = env.get("LANG") or "C.UTF-8"
    return env


def run_outer(script, inner_args, keep_home=""):
    """Runs script --inner INNER_ARGS under xvfb-run in a private home, and returns its exit code."""
    for tool in ("xvfb-run", "xdotool", "openbox"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return SKIP
    home = keep_home or tempfile.mkdtemp(prefix="quirebook-e2e-")
    os.makedirs(home, exist_ok=True)
    try:
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, script, "--inner"]
        command += inner_args
        env = private_environment(home)
        started = os.path.join(home, ".e2e-started")
        # Two servers started at once by "xvfb-run -a" can pick the same display, and one then fails
        # to start; that is retried, since the program never ran.
        for _ in range(3):
            result = subprocess.run(command, env=env)
            if os.path.exists(started):
                break
        output = os.path.join(home, "program-output.txt")
        if result.returncode != 0 and os.path.isfile(output):
            with open(output, errors="replace") as f:
                sys.stdout.write("--- program output ---\n" + f.read())
        return result.returncode
    finally:
        if not keep_home:
            shutil.rmtree(home, ignore_errors=True)


def outer(args):
    if not os.access(args.program, os.X_OK):
        print("FAIL: %s is not an executable program" % args.program)
        return 1
    inner_args = [os.path.abspath(args.program)]
    if args.screenshot:
        inner_args.append("--screenshot")
    if args.wrap:
        inner_args += ["--wrap", args.wrap]
    return run_outer(os.path.abspath(__file__), inner_args, args.keep_home)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--inner", action="store_true")
    parser.add_argument("--screenshot", action="store_true")
    parser.add_argument("--wrap", default="")
    parser.add_argument("--keep-home", default="")
    args = parser.parse_args()
    if not args.inner:
        return outer(args)
    try:
        inner(args)
    except (Failure, OSError) as failure:
        print("FAIL: %s" % failure)
        return 1
    print("PASS: the book was added, saved, loaded again and both files are as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
