#!/usr/bin/env bash
# Checks Quirebook on a clean Debian 12 root made with debootstrap (minbase: nothing but apt and the
# essential packages). Two checks:
#
#   scripts/debootstrap-check.sh [PACKAGE.deb]      (default: the newest out/quirebook_*.deb)
#     installs the package there with apt-get (which must bring the Qt 6 runtime by itself), then
#     runs the installed program on a private X display with a temporary home folder: adds a book,
#     takes a screenshot (which must load the shutter sound from the installed Resources folder),
#     quits, starts again and quits, checking both of its files after each run.
#
#   scripts/debootstrap-check.sh --readme
#     makes a fresh clone of this checkout's committed HEAD there and runs the README's two commands
#     as a newcomer would, timing each: scripts/run.sh (--version, then the window itself on an X
#     display of this machine, shown to the root through its socket, with a screenshot in
#     out/readme-check.png), then scripts/test.sh. The build there runs CMAKE_BUILD_PARALLEL_LEVEL
#     jobs (2 unless set), at low priority.
#
# Run by hand, as root, on a Debian machine with debootstrap; it takes several minutes (the README
# check much longer) and downloads the packages from the Debian mirror that this machine's apt
# sources name. KEEP_ROOT=1 keeps the root folder for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=$PWD

say() { printf '\n== %s\n' "$*"; }
fail() { printf 'debootstrap-check: FAIL: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot need it)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed"

mode=package
if [ "${1:-}" = "--readme" ]; then
    mode=readme
    command -v git >/dev/null || fail "git is needed to clone this checkout"
    command -v Xvfb >/dev/null || fail "Xvfb is needed to show the program started in the root"
else
    deb=${1:-$(ls -t out/quirebook_*.deb 2>/dev/null | head -n 1 || true)}
    [ -n "$deb" ] && [ -f "$deb" ] || fail "no package given and none in out/ (run scripts/package.sh)"
    deb=$(realpath "$deb")
fi

# The Debian entries of this machine's apt sources, in one-line form; the first one's address is
# the mirror that debootstrap uses.
debian_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -E '[[:space:]]bookworm(-[a-z]+)?([[:space:]]|$)' || true
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && suites ~ /bookworm/) {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb " u[i] " " s[j] " " comps
                }
                types = uris = suites = comps = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
            END { flush() }
        ' "$f"
    done
}
sources=$(debian_sources | sed -E 's/\[[^]]*\][[:space:]]*//')
[ -n "$sources" ] || fail "no Debian 12 (bookworm) entry in /etc/apt/sources.list*"
mirror=$(printf '%s\n' "$sources" | awk '$3 == "bookworm" { print $2; exit }')
[ -n "$mirror" ] || fail "no entry for the bookworm suite itself in the apt sources"

work=$(mktemp -d /var/tmp/quirebook-debootstrap.XXXXXX)
target=$work/root
mounted=()
xvfb_pid=
cleanup() {
    local i
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    if [ "${KEEP_ROOT:-0}" = 1 ]; then
        echo "root kept in $target"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

say "making a clean Debian 12 root from $mirror"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; fail "debootstrap did not finish"; }
printf '%s\n' "$sources" >"$target/etc/apt/sources.list"
cat "$target/etc/apt/sources.list"

for m in proc sys dev dev/pts dev/shm; do
    case $m in
        proc) mount -t proc proc "$target/proc" ;;
        sys) mount -t sysfs sysfs "$target/sys" ;;
        *) mkdir -p "$target/$m" && mount --bind "/$m" "$target/$m" ;;
    esac
    mounted+=("$target/$m")
done

if [ "$mode" = readme ]; then
    source "$source_root/scripts/readme-check.sh"
    exit 0
fi

say "installing $(basename "$deb") with apt-get"
cp "$deb" "$target/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
    { tail -n 40 "$work/install.log"; fail "apt-get could not install the package"; }
grep -E '^(Setting up|The following NEW)' "$work/install.log" | grep -E 'qt6|quirebook|NEW' || true
in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' quirebook 'libqt6*' | awk '$1 == "ii" { print $2, $3 }' | sort
in_root test -L /usr/bin/quirebook || fail "/usr/bin/quirebook is not a link"
in_root test "$(in_root readlink -f /usr/bin/quirebook)" = /usr/lib/quirebook/bin/quirebook ||
    fail "/usr/bin/quirebook does not lead to /usr/lib/quirebook/bin/quirebook"
in_root test -f /usr/lib/quirebook/Resources/Shutter.wav || fail "the shutter sound is not installed"
missing=$(in_root ldd /usr/lib/quirebook/bin/quirebook | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries the program needs were not installed: $missing"
for f in /usr/share/man/man1/quirebook.1.gz /usr/share/doc/quirebook/copyright /usr/share/doc/quirebook/changelog.gz; do
    in_root test -f "$f" || fail "$f is not installed"
done
version=$(in_root quirebook --version) || fail "quirebook --version failed without a display"
printf '%s\n' "$version" | head -n 1
[[ $version == "Quirebook "* ]] || fail "quirebook --version printed: $version"

say "installing the tools that drive the program (not needed by the package)"
in_root apt-get install -y -q --no-install-recommends xvfb xauth xdotool openbox python3 strace \
    >"$work/tools.log" 2>&1 || { tail -n 40 "$work/tools.log"; fail "could not install the test tools"; }

say "running the installed program"
cp "$source_root/tests/e2e/quirebook_e2e.py" "$target/tmp/"
home=/tmp/quirebook-home
status=0
in_root python3 /tmp/quirebook_e2e.py /usr/bin/quirebook --screenshot --keep-home "$home" \
    --wrap "strace -f -qq -A -e trace=open,openat -o /tmp/quirebook-trace.txt" || status=$?
echo "files after the runs:"
for f in "$home/.config/quirebook1.txt" "$home/.config/quirebooklist.txt"; do
    if [ -f "$target$f" ]; then
        echo "  $f:"
        sed -n 'l' "$target$f" | sed 's/^/    /'
    fi
done
ls -l "$target$home/Desktop/Quirebook" 2>/dev/null || true

opened=$(grep -E '/usr/lib/quirebook/(bin/\.\./)?Resources/Shutter\.wav' "$target/tmp/quirebook-trace.txt" | grep -v ' = -1 ' || true)
[ -n "$opened" ] || fail "the program never opened /usr/lib/quirebook/Resources/Shutter.wav"
echo "the program opened its sound:"
printf '%s\n' "$opened" | head -n 3 | sed 's/^/    /'
[ "$status" -eq 0 ] || fail "the program did not behave (exit $status)"

say "PASS: the package installs on a clean Debian 12 and the installed program works"
