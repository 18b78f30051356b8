#!/usr/bin/env bash
# compare.sh N [BUILD]: one generated list of N books, and on it, each as a ratio to ours:
#   cat of the file (the floor: reading it once), GNU sort by Author(s) then Title ignoring case,
#   and load_sort_save (our load, sort by Author(s), save).
# BUILD is the build folder with the bench programs (default: build-bench beside this folder).
# Uses hyperfine when it is installed, else repeated runs and their medians.
set -euo pipefail

n=${1:?usage: compare.sh N [BUILD]}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../build-bench}
bin=$build/bench
for p in make_catalogue load_sort_save; do
    [ -x "$bin/$p" ] || { echo "compare.sh: $bin/$p is missing; build the target $p first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/list.txt
"$bin/make_catalogue" "$n" "$list"
echo "books: $n, file: $(du -h "$list" | cut -f1), cores: $(nproc), locale: ${LC_ALL:-${LANG:-C}}"

names=(cat "sort" load_sort_save)
commands=(
    "cat '$list' > /dev/null"
    "sort -f -t\$'\\t' -k2,2 -k1,1 '$list' -o '$work/sorted.txt'"
    "'$bin/load_sort_save' '$list' '$work/ours.txt'"
)
runs=${RUNS:-10}

declare -A median
if command -v hyperfine > /dev/null; then
    hyperfine --shell=bash --style basic --warmup 2 --runs "$runs" --export-json "$work/times.json" \
        -n cat "${commands[0]}" -n sort "${commands[1]}" -n load_sort_save "${commands[2]}" > /dev/null
    python3 - "$work/times.json" > "$work/medians" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(r["command"], r["median"], r["min"], r["max"])
PY
    while read -r name value low high; do
        median[$name]=$value
        awk -v n="$name" -v m="$value" -v lo="$low" -v hi="$high" \
            'BEGIN {printf "%-15s median %8.1f ms   min %8.1f   max %8.1f\n", n, m * 1e3, lo * 1e3, hi * 1e3}'
    done < "$work/medians"
else
    for i in "${!names[@]}"; do
        times=()
        for _ in $(seq "$runs"); do
            start=$(date +%s%N)
            bash -c "${commands[$i]}"
            end=$(date +%s%N)
            times+=("$(( (end - start) ))")
        done
        m=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2) / 1e9}')
        median[${names[$i]}]=$m
        printf '%-15s median %8.1f ms\n' "${names[$i]}" "$(awk -v m="$m" 'BEGIN {print m * 1000}')"
    done
fi

ours=${median[load_sort_save]}
for name in cat sort; do
    awk -v a="${median[$name]}" -v b="$ours" -v n="$name" \
        'BEGIN {printf "%-15s %.2f x load_sort_save\n", n, a / b}'
done
