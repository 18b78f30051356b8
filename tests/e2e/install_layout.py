#!/usr/bin/env python3
"""Installs a built tree under two prefixes, with and without DESTDIR, and checks what lands.

    install_layout.py BUILD_DIR

The program must sit in lib/quirebook/bin with its Resources folder beside bin, bin/quirebook
must be a relative link that still resolves after the tree is moved, and the desktop entry,
icons and AppStream metadata must be where the desktop looks for them and pass their
validators; the manual page and the package documents (copyright, changelog) must be installed
compressed where Debian keeps them, and say the same version and licence as the metadata.
Exits 77 when a validator is missing, so that ctest reports a skip.
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SKIP = 77
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP_ID = "example.quirebook.Quirebook"
LINK_TARGET = "../lib/quirebook/bin/quirebook"

# (name, prefix given to cmake --install, DESTDIR used or not)
LAYOUTS = (
    ("system prefix in a staging folder", "/usr", True),
    ("private prefix without staging", None, False),
)


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    expect(header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", path + " is not a PNG file")
    return struct.unpack(">II", header[16:24])


def validator_messages(command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, (result.stdout + result.stderr).strip()


def check_tree(root):
    program = os.path.join(root, "lib/quirebook/bin/quirebook")
    expect(os.path.isfile(program) and os.access(program, os.X_OK), "no executable program at " + program)

    sound = os.path.join(root, "lib/quirebook/Resources/Shutter.wav")
    expect(os.path.isfile(sound), "no shutter sound at " + sound)
    with open(sound, "rb") as f:
        header = f.read(12)
    expect(header[:4] == b"RIFF" and header[8:12] == b"WAVE", sound + " is not a WAVE file")
    # The program looks for Resources beside the folder that holds its executable.
    expect(os.path.samefile(os.path.join(os.path.dirname(os.path.realpath(program)), "..", "Resources"),
                            os.path.dirname(sound)), "Resources is not beside the program's folder")

    link = os.path.join(root, "bin/quirebook")
    expect(os.path.islink(link), link + " is not a symbolic link")
    expect(os.readlink(link) == LINK_TARGET,
           "%s points to %r, expected the relative %r" % (link, os.readlink(link), LINK_TARGET))
    expect(os.path.samefile(link, program), link + " does not reach the program")

    desktop = os.path.join(root, "share/applications/quirebook.desktop")
    expect(os.path.isfile(desktop), "no desktop entry at " + desktop)
    code, messages = validator_messages(["desktop-file-validate", desktop])
    expect(code == 0 and not messages, "desktop-file-validate: " + messages)
    with open(desktop, encoding="utf-8") as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    for key, value in (("Exec", "quirebook"), ("Icon", "quirebook"), ("Name", "Quirebook")):
        expect(entry.get(key) == value, "desktop entry %s=%r, expected %r" % (key, entry.get(key), value))
    expect("Office" in entry.get("Categories", "").split(";"), "desktop entry is not in the Office category")
    expect(os.path.basename(entry["Exec"].split()[0]) == os.path.basename(link),
           "the desktop entry starts a program that is not installed in bin")

    for size in ICON_SIZES:
        icon = os.path.join(root, "share/icons/hicolor/%dx%d/apps/quirebook.png" % (size, size))
        expect(os.path.isfile(icon), "no %d px icon at %s" % (size, icon))
        expect(png_size(icon) == (size, size), "%s is %dx%d pixels" % ((icon,) + png_size(icon)))
    scalable = os.path.join(root, "share/icons/hicolor/scalable/apps/quirebook.svg")
    expect(os.path.isfile(scalable), "no scalable icon at " + scalable)
    expect(ElementTree.parse(scalable).getroot().tag.endswith("svg"), scalable + " is not an SVG document")

    metainfo = os.path.join(root, "share/metainfo/%s.metainfo.xml" % APP_ID)
    expect(os.path.isfile(metainfo), "no AppStream metadata at " + metainfo)
    code, messages = validator_messages(["appstreamcli", "validate", "--no-net", metainfo])
    problems = [m for m in messages.splitlines() if re.match(r"^[EW]:", m)]
    expect(code == 0 and not problems, "appstreamcli validate: " + messages)
    component = ElementTree.parse(metainfo).getroot()
    expect(component.findtext("id") == APP_ID, "metadata id is %r" % component.findtext("id"))
    launchable = component.findtext("launchable[@type='desktop-id']")
    expect(launchable == os.path.basename(desktop),
           "metadata launches %r, but the desktop entry is %r" % (launchable, os.path.basename(desktop)))
    expect(component.find("releases/release[@version='1.0.0']") is not None, "metadata has no release 1.0.0")
    expect(component.findtext("project_license") == "GPL-3.0-or-later",
           "metadata licence is %r" % component.findtext("project_license"))
    expect(component.findtext("metadata_license") == "CC0-1.0",
           "metadata's own licence is %r" % component.findtext("metadata_license"))
    check_documents(root)


def gunzipped(path):
    expect(os.path.isfile(path), "nothing at " + path)
    with open(path, "rb") as f:
        expect(f.read(2) == b"\x1f\x8b", path + " is not gzip-compressed")
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def check_documents(root):
    manual = os.path.join(root, "share/man/man1/quirebook.1.gz")
    page = gunzipped(manual)
    expect(page.startswith('.TH QUIREBOOK 1 ') and '"Quirebook 1.0.0"' in page.splitlines()[0],
           "the manual page does not open with its title line for version 1.0.0")
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT"):
        expect(re.search(r"^\.SH %s$" % section, page, re.M), "the manual page has no %s section" % section)
    if shutil.which("man"):
        result = subprocess.run(["man", "--warnings", "-l", manual], capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        expect(result.returncode == 0 and not result.stderr.strip(), "man -l: " + result.stderr.strip())
        expect("quirebook - keep a catalogue of the books you own" in result.stdout,
               "man -l does not show the page's name line")

    docs = os.path.join(root, "share/doc/quirebook")
    copyright_file = os.path.join(docs, "copyright")
    expect(os.path.isfile(copyright_file), "no copyright file at " + copyright_file)
    with open(copyright_file, encoding="utf-8") as f:
        paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
    fields = [dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", p, re.M)) for p in paragraphs]
    expect(fields[0].get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "the copyright file is not in the machine-readable format")
    expect(any(p.get("Files") == "*" and p.get("License") == "GPL-3+" for p in fields),
           "the copyright file puts no licence on every file")
    expect(any(set(p) == {"License"} and p["License"] == "GPL-3+" and "/usr/share/common-licenses/GPL-3" in text
               for p, text in zip(fields, paragraphs)),
           "the copyright file does not point to the licence text")
    changelog = gunzipped(os.path.join(docs, "changelog.gz")).splitlines()
    expect(re.match(r"^quirebook \(1\.0\.0\) \S+; urgency=\w+$", changelog[0]),
           "the changelog opens with %r" % changelog[0])
    expect(re.match(r"^ -- .+ <.+>  \w{3}, \d{1,2} \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$", changelog[-1]),
           "the changelog ends with %r" % changelog[-1])


def install(build_dir, prefix, destdir):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    result = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix],
                            capture_output=True, text=True, env=env)
    expect(result.returncode == 0, "cmake --install failed:\n" + result.stdout + result.stderr)


def run_layout(build_dir, work, name, prefix, staged):
    place = os.path.join(work, re.sub(r"\W+", "-", name))
    prefix = prefix or os.path.join(place, "opt", "quirebook")
    destdir = os.path.join(place, "stage") if staged else None
    install(build_dir, prefix, destdir)
    root = (destdir + prefix) if staged else prefix
    check_tree(root)
    # A relative link keeps working when the whole tree is moved elsewhere.
    moved = os.path.join(place, "moved")
    shutil.move(root, moved)
    check_tree(moved)


def main():
    if len(sys.argv) != 2:
        print("usage: install_layout.py BUILD_DIR")
        return 2
    for tool in ("desktop-file-validate", "appstreamcli"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return SKIP
    failures = 0
    work = tempfile.mkdtemp(prefix="quirebook-install-")
    try:
        for name, prefix, staged in LAYOUTS:
            try:
                run_layout(sys.argv[1], work, name, prefix, staged)
                print("PASS: %s" % name)
            except Failure as failure:
                failures += 1
                print("FAIL: %s: %s" % (name, failure))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
