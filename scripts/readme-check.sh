# The README's two commands in the clean root of scripts/debootstrap-check.sh --readme, which sources
# this file once the root is made and mounted (it provides say, fail, in_root, target, work, mounted).

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
clone=/root/quirebook
results=$source_root/out
mkdir -p "$results"

# A newcomer's shell in the root: a clean environment, the clone as the working folder, low priority.
newcomer() {
    nice -n 15 chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        CMAKE_BUILD_PARALLEL_LEVEL="$jobs" "$@"
}
in_clone() { printf 'cd %s && exec %s' "$clone" "$*"; }
timed() {
    local log=$1 started status=0
    shift
    started=$(date +%s)
    "$@" >"$log" 2>&1 || status=$?
    elapsed=$(($(date +%s) - started))
    return "$status"
}
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

say "cloning this checkout's HEAD into the root"
git clone --quiet --no-hardlinks "$source_root" "$target$clone"
git -C "$target$clone" log -1 --format='%h %s'
present=$(in_root sh -c 'for t in c++ cmake qmake6 xvfb-run; do command -v $t; done' || true)
[ -z "$present" ] || fail "the root is not bare, it already has: $present"
echo "the root holds $(in_root dpkg-query -W -f='${Package}\n' | wc -l) packages, none of the build tools"

say "scripts/run.sh --version (installs, builds the program, answers without a display)"
timed "$results/readme-check-run.log" newcomer bash -c "$(in_clone scripts/run.sh --version)" ||
    { tail -n 40 "$results/readme-check-run.log"; fail "scripts/run.sh --version failed"; }
run_time=$elapsed
tail -n 4 "$results/readme-check-run.log"
echo "scripts/run.sh took $(minutes "$run_time")"

say "scripts/run.sh on an X display: the window opens"
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.2; done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
mkdir -p "$target/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$target/tmp/.X11-unix"
mounted+=("$target/tmp/.X11-unix")
home=/tmp/newcomer-home
mkdir -p "$target$home"
status=0
timeout -s TERM 40 chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" LANG=C.UTF-8 \
    DISPLAY=":$display" bash -c "$(in_clone scripts/run.sh)" >"$work/window.log" 2>&1 &
runner=$!
for _ in $(seq 150); do [ -e "$target$home/.config/quirebook.lock" ] && break; sleep 0.2; done
sleep 3
if command -v import >/dev/null; then
    import -display ":$display" -window root "$results/readme-check.png" && echo "screenshot: out/readme-check.png"
fi
wait "$runner" || status=$?
cat "$work/window.log"
# 124: still running when timeout ended it, as a window that waits for its user is.
[ "$status" -eq 124 ] || fail "scripts/run.sh ended by itself (exit $status) instead of showing the window"
for f in quirebook1.txt quirebooklist.txt; do
    [ -f "$target$home/.config/$f" ] || fail "the program did not write ~/.config/$f when it was ended"
done
echo "the window stayed open until it was ended, and wrote $(cat "$target$home/.config/quirebook1.txt")"

say "configuring the tests or the benchmarks without their tools names the package to install"
for check in "-DQUIREBOOK_TESTS=ON -DQUIREBOOK_BENCH=OFF|the Debian package xvfb" \
    "-DQUIREBOOK_TESTS=OFF -DQUIREBOOK_BENCH=ON|the Debian package libbenchmark-dev"; do
    options=${check%%|*}
    expected=${check#*|}
    status=0
    newcomer bash -c "cd $clone && cmake -S . -B /tmp/configure-check $options" >"$work/configure.log" 2>&1 ||
        status=$?
    rm -rf "$target/tmp/configure-check"
    said=$(tr -s ' \n' '  ' <"$work/configure.log")
    [ "$status" -ne 0 ] && [[ $said == *"$expected"* ]] ||
        { cat "$work/configure.log"; fail "configure with $options did not stop naming $expected"; }
    echo "$options: stops, naming $expected"
done

say "scripts/test.sh (installs what the tests need, builds everything, runs every test)"
status=0
timed "$results/readme-check-test.log" newcomer bash -c "$(in_clone scripts/test.sh)" || status=$?
test_time=$elapsed
grep -E 'tests passed|tests failed|The following tests|Failed|\*\*\*' "$results/readme-check-test.log" | tail -n 30 || true
echo "scripts/test.sh took $(minutes "$test_time") (exit $status)"
[ "$status" -eq 0 ] || fail "scripts/test.sh failed; its output is in out/readme-check-test.log"

say "PASS: on a bare Debian 12, scripts/run.sh took $(minutes "$run_time") and scripts/test.sh $(minutes "$test_time"), with $jobs build jobs"
