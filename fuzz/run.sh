#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs them all at once for SECONDS each.
#   fuzz/run.sh SECONDS [TARGET...]
# New inputs go to build-fuzz/fuzz/work/<target>/ (the seeds in fuzz/corpus/ are only read), findings to
# build-fuzz/fuzz/findings/<target>/ as crash-* / leak-* / timeout-* files, and each target's output to
# build-fuzz/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_booklist fuzz_listfile fuzz_listfile_blocks fuzz_csv fuzz_settings fuzz_manifest)
fi

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUIREBOOK_FUZZ=ON -DQUIREBOOK_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}"

pids=()
for t in "${targets[@]}"; do
    work="$build/fuzz/work/$t"
    findings="$build/fuzz/findings/$t"
    mkdir -p "$work" "$findings"
    "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "fuzz/corpus/$t" >"$build/fuzz/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then
        result=ok
    else
        result=FINDING
        status=1
    fi
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz/$t.log" | tail -1 || true)"
    runs="$(grep -E '^stat::number_of_executed_units' "$build/fuzz/$t.log" | awk '{print $2}' || true)"
    echo "$t: $result; executions ${runs:-?}; ${done_line:-see $build/fuzz/$t.log}"
done
exit $status
