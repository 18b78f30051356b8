#!/usr/bin/env python3
"""as_seen.py [N] [RUNS] [BUILD] [CPUS]: the program as a person sees it, on N books (default 1,000,000).

Starts the real quirebook under its own Xvfb with a list of N books in a temporary home, then, RUNS
times (default 3): start-up until the table stands painted, a click on each heading in turn (Title,
Author(s), Medium, Read) until the table has been drawn again, Find (a title from the middle of the list
typed, Return pressed) until the table has been drawn again at that book, and Quit (Ctrl+Q) until the
process has ended. With CPUS (a list as taskset takes it, e.g. 0,1) the program runs on those processors
only, as on a laptop of that many cores; Xvfb and the polling run on the others. Beside the times: the
program's resident memory after each step and its peak (VmRSS, VmHWM), in MB of a million bytes, and
its resident memory four seconds after Find; each step's figure in every run follows its median. A
step ends at the last change of the table's pixels (polled with ImageMagick's import, cropped to the
table) before they stay unchanged for a second; the poll's own interval is printed beside the figures,
it is their resolution.
BUILD is the build folder holding quirebook/bin/quirebook and bench/make_catalogue (default build-bench).
Needs Xvfb, xdotool and ImageMagick.
"""
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
QUIET_FOR = 1.0  # seconds without a change that end a step
DESIGN_HEIGHT = 498  # the content area's height at the design size; the menu bar is the rest
TABLE = (20, 29, 660, 322)  # LB1 in the content area at the design size: x, y, width, height


def run(args, env, **kw):
    return subprocess.run(args, env=env, check=True, stdout=subprocess.PIPE, **kw).stdout


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    return xvfb, ":" + display


class Window:
    def __init__(self, env, pid, timeout=60):
        self.env = env
        deadline = time.monotonic() + timeout
        while True:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            if found:
                self.id = found[-1].decode()
                break
            if time.monotonic() > deadline:
                sys.exit("as_seen.py: the window did not appear")
            time.sleep(0.02)
        self.intervals = []
        geometry = run(["xdotool", "getwindowgeometry", "--shell", self.id], env).decode()
        height = int(dict(line.split("=", 1) for line in geometry.split())["HEIGHT"])
        self.menu_bar = height - DESIGN_HEIGHT

    def pixels(self):
        x, y, w, h = TABLE
        crop = "%dx%d+%d+%d" % (w, h, x, y + self.menu_bar)
        start = time.monotonic()
        shot = subprocess.run(["import", "-window", self.id, "-crop", crop, "rgb:-"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        self.intervals.append(time.monotonic() - start)
        return hashlib.sha1(shot).digest()

    def settle(self, since, before=None, timeout=120):
        """The time from since to the table's last change before it stays quiet; when before is given,
        the table must first differ from it."""
        last = self.pixels()
        changed_at = time.monotonic() if before is None else None
        if before is not None and last != before:
            changed_at = time.monotonic()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now_pixels = self.pixels()
            now = time.monotonic()
            if now_pixels != last:
                last, changed_at = now_pixels, now
            elif changed_at is not None and now - changed_at >= QUIET_FOR:
                return changed_at - since, last
        sys.exit("as_seen.py: the window did not settle")

    def click(self, x, y):
        run(["xdotool", "mousemove", "--window", self.id, str(x), str(y + self.menu_bar), "click", "1"], self.env)

    def keys(self, *keys):
        run(["xdotool", "key", "--window", self.id] + list(keys), self.env)

    def type(self, text):
        run(["xdotool", "type", "--window", self.id, "--delay", "20", text], self.env)


def searched_title(path):
    """A title from the middle of the list in plain ASCII: after the sort its row is far from the top,
    so Find scrolls the table to it and the table is drawn anew."""
    with open(path, "rb") as f:
        f.seek(os.path.getsize(path) // 2)
        f.readline()
        for line in f:
            title = line.split(b"\t", 1)[0]
            if len(title) >= 12 and all(32 <= c < 127 for c in title):
                return title.decode()
    sys.exit("as_seen.py: no plain title to search for")


HEADINGS = (("Title", 37), ("Author", 300), ("Medium", 560), ("Read", 654))  # x over each heading


def memory_mb(pid):
    """The process's resident memory now and at its peak, in MB of a million bytes (the kernel counts KiB)."""
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    return tuple(int(fields[k].split()[0]) * 1024 / 1e6 for k in ("VmRSS", "VmHWM"))


def one_run(program, env, listing, source, search, cpus):
    shutil.copyfile(source, listing)
    command = ["taskset", "-c", cpus, program] if cpus else [program]
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stderr=subprocess.DEVNULL)
    window = Window(env, proc.pid)
    figures = {}
    memory = {}
    figures["start-up"], pixels = window.settle(started)
    memory["start-up"] = memory_mb(proc.pid)
    for name, x in HEADINGS:
        clicked = time.monotonic()
        window.click(x, 14)
        step = name + " sort"
        figures[step], pixels = window.settle(clicked, pixels)
        memory[step] = memory_mb(proc.pid)
    window.click(540, 404)  # Search String
    window.type(search)
    _, pixels = window.settle(time.monotonic())
    pressed = time.monotonic()
    window.keys("Return")
    figures["Find"], pixels = window.settle(pressed, pixels)
    memory["Find"] = memory_mb(proc.pid)
    # The sorts' memory is kept for three seconds after the last sort, for the next one.
    time.sleep(4)
    memory["idle"] = memory_mb(proc.pid)
    quitting = time.monotonic()
    window.keys("ctrl+q")
    proc.wait(timeout=120)
    figures["close"] = time.monotonic() - quitting
    return figures, memory, window.intervals


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    build = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "..", "build-bench")
    cpus = sys.argv[4] if len(sys.argv) > 4 else ""
    program = os.path.join(build, "quirebook", "bin", "quirebook")
    maker = os.path.join(build, "bench", "make_catalogue")
    for p in (program, maker):
        if not os.access(p, os.X_OK):
            sys.exit("as_seen.py: %s is missing; build the targets quirebook and make_catalogue" % p)
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit("as_seen.py: %s is not installed" % tool)
    if cpus:
        # The program's processors are its own: Xvfb and the polling run on the others.
        mine = set(range(os.cpu_count() or 1))
        theirs = set(int(c) for c in run(["taskset", "-c", cpus, "python3", "-c",
                                          "import os; print(*os.sched_getaffinity(0))"],
                                         os.environ).split())
        others = mine - theirs
        if others:
            os.sched_setaffinity(0, others)
    home = tempfile.mkdtemp(prefix="quirebook-as-seen-")
    xvfb, display = start_xvfb()
    try:
        env = {"HOME": home, "DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "LANG": os.environ.get("LANG", "C.UTF-8"), "QT_QPA_PLATFORM": "xcb"}
        config = os.path.join(home, ".config")
        os.makedirs(config)
        source = os.path.join(home, "books.txt")
        run([maker, str(n), source], env)
        listing = os.path.join(config, "quirebooklist.txt")
        search = searched_title(source)
        results = {}
        resident = {}
        intervals = []
        loads = []
        for _ in range(runs):
            loads.append(os.getloadavg()[0])
            figures, memory, polled = one_run(program, env, listing, source, search, cpus)
            intervals += polled
            for name, value in figures.items():
                results.setdefault(name, []).append(value)
            for name, value in memory.items():
                resident.setdefault(name, []).append(value)
        print("books: %d, runs: %d, cpus: %s, poll interval median %.0f ms, load average %.1f to %.1f" % (
            n, runs, cpus or "all", 1000 * statistics.median(intervals), min(loads), max(loads)))
        for name, values in results.items():
            line = "%-12s median %7.0f ms   min %7.0f   max %7.0f" % (
                name, 1000 * statistics.median(values), 1000 * min(values), 1000 * max(values))
            line += "   runs " + " ".join("%.0f" % (1000 * v) for v in values)
            if name in resident:
                line += "   resident %5.0f MB, peak %5.0f MB" % (
                    statistics.median(v[0] for v in resident[name]), statistics.median(v[1] for v in resident[name]))
            print(line)
        print("%-12s resident %5.0f MB four seconds after Find" % (
            "idle", statistics.median(v[0] for v in resident["idle"])))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
