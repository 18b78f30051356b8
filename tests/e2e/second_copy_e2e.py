#!/usr/bin/env python3
"""Copies of the real program on one preferences folder, on a private X display.

The first copy starts and a book is typed into it. A second start on the same folder must find the first,
leave the files alone, end with exit code 0 and show no window of its own. The first copy then quits, and
the book it added must be in the list file.

Then the race: ROUNDS times, STARTS copies are let go at the same instant on a folder where none runs.
Exactly one of them must show one main window and go on running; every other one must end with exit code 0,
having shown no window and written nothing. Last, a running copy that does not answer (stopped with SIGSTOP):
a new start says so in a message box, and SIGTERM or SIGHUP while the box is up ends it having built no
main window and written nothing.

    second_copy_e2e.py PROGRAM [ROUNDS [STARTS]]
Exits 77 when xvfb-run, xdotool or openbox is missing, so that ctest reports a skip.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import quirebook_e2e as e2e

TITLE = "The Second Start"


def file_state(path):
    if not os.path.exists(path):
        return None
    info = os.stat(path)
    with open(path, "rb") as f:
        return (f.read(), info.st_mtime_ns, info.st_ino)


def windows_of(process):
    result = e2e.xdotool("search", "--onlyvisible", "--pid", str(process.pid), check=False)
    return [w for w in result.stdout.split() if w]


def start_together(program, count, env, home, log):
    """count copies, held at a FIFO until all are started, then let go at once."""
    gate = os.path.join(tempfile.mkdtemp(dir=home), "gate")
    os.mkfifo(gate)
    copies = [subprocess.Popen(["sh", "-c", 'read _ < "$0"; exec "$1"', gate, program], env=env, cwd=home,
                               stdout=log, stderr=subprocess.STDOUT) for _ in range(count)]
    time.sleep(0.3)
    os.close(os.open(gate, os.O_WRONLY))  # every reader sees the end of the FIFO at once
    return copies


def race(program, env, home, log, rounds, starts):
    config = os.path.join(home, ".config")
    books = os.path.join(config, "quirebooklist.txt")
    settings = os.path.join(config, "quirebook1.txt")
    for round_number in range(1, rounds + 1):
        before = (file_state(books), file_state(settings))
        copies = start_together(program, starts, env, home, log)
        try:
            e2e.wait_for("all starts but one to end", lambda: sum(c.poll() is None for c in copies) <= 1)
            running = [c for c in copies if c.poll() is None]
            if len(running) != 1:
                raise e2e.Failure("round %d: %d copies run" % (round_number, len(running)))
            first = running[0]
            refused = [c.returncode for c in copies if c is not first]
            if refused != [0] * (starts - 1):
                raise e2e.Failure("round %d: the other starts ended with %r" % (round_number, refused))
            e2e.wait_for("the first copy's window", lambda: windows_of(first), first)
            time.sleep(0.5)
            windows = e2e.visible_windows()
            if windows != windows_of(first) or len(windows) != 1:
                raise e2e.Failure("round %d: the windows are %r, the running copy's %r"
                                  % (round_number, windows, windows_of(first)))
            if (file_state(books), file_state(settings)) != before:
                raise e2e.Failure("round %d: a refused start changed the files" % round_number)
            first.send_signal(signal.SIGTERM)
            first.wait(timeout=e2e.WAIT_SECONDS)
        finally:
            for c in copies:
                if c.poll() is None:
                    c.kill()
                    c.wait()
    print("%d rounds of %d simultaneous starts: one window each time, no write by a refused copy"
          % (rounds, starts))


def unanswered(program, env, home, log):
    config = os.path.join(home, ".config")
    books = os.path.join(config, "quirebooklist.txt")
    settings = os.path.join(config, "quirebook1.txt")
    first = subprocess.Popen([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        e2e.wait_for("the first copy's window", lambda: windows_of(first), first)
        first.send_signal(signal.SIGSTOP)
        for name, sent in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)):
            names = sorted(os.listdir(config))
            before = (file_state(books), file_state(settings))
            second = subprocess.Popen([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
            try:
                e2e.wait_for("the refused copy's message", lambda: windows_of(second), second)
                time.sleep(0.5)
                shown = windows_of(second)
                if len(shown) != 1:
                    raise e2e.Failure("the refused copy shows %d windows, expected its message only" % len(shown))
                second.send_signal(sent)
                second.wait(timeout=e2e.WAIT_SECONDS)
            finally:
                if second.poll() is None:
                    second.kill()
                    second.wait()
            if second.returncode != -sent:
                raise e2e.Failure("%s did not end the refused copy (exit %d)" % (name, second.returncode))
            if (file_state(books), file_state(settings)) != before or sorted(os.listdir(config)) != names:
                raise e2e.Failure("the refused copy changed the files after %s" % name)
        print("a copy refused by a running copy that does not answer wrote nothing on SIGTERM or SIGHUP")
    finally:
        first.send_signal(signal.SIGCONT)
        if first.poll() is None:
            first.kill()
            first.wait()


def inner(program, rounds, starts):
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
        race(program, env, home, log, rounds, starts)
        unanswered(program, env, home, log)
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        log.close()
        manager.terminate()
        manager.wait()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--inner":
        try:
            inner(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        except (e2e.Failure, OSError, subprocess.TimeoutExpired) as failure:
            print("FAIL: %s" % failure)
            return 1
        print("PASS: one window, the second start left the files alone, and the first copy's book was kept")
        return 0
    rounds = sys.argv[2] if len(sys.argv) > 2 else "10"
    starts = sys.argv[3] if len(sys.argv) > 3 else "6"
    return e2e.run_outer(os.path.abspath(__file__), [os.path.abspath(sys.argv[1]), rounds, starts])


if __name__ == "__main__":
    sys.exit(main())
