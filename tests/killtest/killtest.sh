#!/usr/bin/env bash
# Kills a program that keeps saving the book list with SIGKILL at random moments and checks after each
# kill that the list file is whole: byte for byte one of the two catalogues it alternates between, and
# loadable as that catalogue. With unnamed temporary files an interrupted save leaves nothing behind, and a
# file left is a fault; without them (--preload no_unnamed_temp) it leaves its named temporary file, which
# is counted and allowed.
#
#   killtest.sh [--writer PATH] [--rounds N] [--ci] [--seed N] [--preload LIBRARY]
#
# 200 rounds by hand; 20 with --ci or when CI=true. --preload loads a library into the saving program only
# (no_unnamed_temp: save as on a file system without unnamed temporary files).
set -euo pipefail

writer=""
rounds=""
seed=""
preload=""
ci="${CI:-false}"
while [ $# -gt 0 ]; do
    case "$1" in
    --writer) writer="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --preload) preload="$2"; shift 2 ;;
    --ci) ci=true; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$rounds" ]; then
    if [ "$ci" = true ]; then rounds=20; else rounds=200; fi
fi
if [ -z "$writer" ]; then
    writer="$(dirname "$0")/../../build-robust/tests/killtest/killwriter"
fi
if [ ! -x "$writer" ]; then
    echo "no writer program at $writer (build the killwriter target, or give --writer)" >&2
    exit 2
fi
if [ -n "$preload" ]; then
    if [ ! -f "$preload" ]; then
        echo "no library at $preload" >&2
        exit 2
    fi
    preload="$(realpath "$preload")"
fi
if [ -n "$seed" ]; then RANDOM=$seed; fi

folder="$(mktemp -d)"
log="$folder.log"
pid=""
cleanup()
{
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$folder" "$log"
}
trap cleanup EXIT

faults=0
seen_a=0
seen_b=0
for ((round = 1; round <= rounds; ++round)); do
    : >"$log"
    if [ -n "$preload" ]; then
        # A sanitizer runtime must otherwise come first among the loaded libraries.
        LD_PRELOAD="$preload" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
            "$writer" write "$folder" >"$log" &
    else
        "$writer" write "$folder" >"$log" &
    fi
    pid=$!
    # Let the first save finish, except now and then, so that kills also land while it starts.
    if ((round % 5 != 0)); then
        until grep -q saved "$log"; do
            if ! kill -0 "$pid" 2>/dev/null; then
                echo "round $round: the writer ended by itself" >&2
                exit 1
            fi
            sleep 0.01
        done
    fi
    sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""

    if ! result="$("$writer" check "$folder")"; then
        echo "round $round: FAULT" >&2
        echo "$result" >&2
        faults=$((faults + 1))
        continue
    fi
    case "$result" in
    *"list A"*) seen_a=$((seen_a + 1)) ;;
    *"list B"*) seen_b=$((seen_b + 1)) ;;
    esac
done

leftovers="$(find "$folder" -maxdepth 1 -type f -name '*quirebooklist.txt.*' | wc -l)"
echo "$rounds kills: list file whole after $((rounds - faults)) (A $seen_a, B $seen_b), torn or unreadable after $faults"
echo "temporary files left behind: $leftovers"
if [ "$leftovers" -gt 0 ]; then
    ls -l "$folder"
fi
[ "$faults" -eq 0 ] && { [ -n "$preload" ] || [ "$leftovers" -eq 0 ]; }
