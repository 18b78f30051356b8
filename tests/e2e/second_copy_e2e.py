#!/usr/bin/env python3
"""Two copies of the real program on one preferences folder, on a private X display.

The first copy starts and a book is typed into it. A second start on the same folder must find the first,
leave the files alone, end with exit code 0 and show no window of its own. The first copy then quits, and
the book it added must be in the list file.

    second_copy_e2e.py PROGRAM
Exits 77 when xvfb-run, xdotool or openbox is missing, so that ctest reports a skip.
"""

import os
import subprocess
import sys
import time

import quirebook_e2e as e2e

TITLE = "The Second Start"


def file_state(path):
    if not os.path.exists(path):
        return None
    info = os.stat(path)
    with open(path, "rb") as f:
        return (f.read(), info.st_mtime_ns, info.st_ino)


def inner(program):
    home = os.environ["HOME"]
    open(os.path.join(home, ".e2e-started"), "w").close()
    env = dict(os.environ)
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    books = os.path.join(config, "quirebooklist.txt")
    settings = os.path.join(config, "quirebook1.txt")
    with open(books, "wb") as f:
        f.write(b"Emma\tAusten, Jane\tPaperback\t1\t\n")
    manager = e2e.start_window_manager(env)
    log = open(os.path.join(home, "program-output.txt"), "a")
    first = subprocess.Popen([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = e2e.focus_window(first)
        e2e.xdotool("type", "--delay", "40", "--clearmodifiers", TITLE)
        e2e.xdotool("key", "--clearmodifiers", "Return")
        e2e.wait_for("the added book to be saved",
                     lambda: TITLE.encode() in (file_state(books) or (b"",))[0], first)
        before = (file_state(books), file_state(settings))

        started = time.monotonic()
        second = subprocess.run([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT,
                                timeout=e2e.WAIT_SECONDS)
        if second.returncode != 0:
            raise e2e.Failure("the second start ended with exit code %d" % second.returncode)
        if (file_state(books), file_state(settings)) != before:
            raise e2e.Failure("the second start changed the files")
        windows = e2e.visible_windows()
        if windows != [window]:
            raise e2e.Failure("after the second start the windows are %r, expected only %r" % (windows, window))
        print("second start ended after %.2f s" % (time.monotonic() - started))

        e2e.xdotool("windowactivate", "--sync", window)
        e2e.quit_program(first)
        with open(books, "rb") as f:
            lines = f.read().decode("utf-8").splitlines()
        expected = ["Emma\tAusten, Jane\tPaperback\t1\t", TITLE + "\t\t\t0\t"]
        if lines != expected:
            raise e2e.Failure("after both quit the list holds %r, expected %r" % (lines, expected))
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        log.close()
        manager.terminate()
        manager.wait()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        try:
            inner(sys.argv[2])
        except (e2e.Failure, OSError, subprocess.TimeoutExpired) as failure:
            print("FAIL: %s" % failure)
            return 1
        print("PASS: one window, the second start left the files alone, and the first copy's book was kept")
        return 0
    return e2e.run_outer(os.path.abspath(__file__), [os.path.abspath(sys.argv[1])])


if __name__ == "__main__":
    sys.exit(main())
