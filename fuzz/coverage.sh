#!/usr/bin/env bash
# Line coverage of the program's sources by what the fuzz targets have found so far: runs every target
# on each of its seeds and of the inputs that fuzz/run.sh kept (build-fuzz/fuzz/work/), without fuzzing.
# Each input runs on its own, so that an input that still fails does not end the count.
#   fuzz/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz_booklist fuzz_listfile fuzz_listfile_blocks fuzz_settings fuzz_manifest)
build=build-fuzz-cov
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUIREBOOK_FUZZ=ON -DQUIREBOOK_FUZZ_COVERAGE=ON -DQUIREBOOK_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null

rm -rf "$build/profiles"
mkdir -p "$build/profiles"
objects=()
for t in "${targets[@]}"; do
    find "fuzz/corpus/$t" "build-fuzz/fuzz/work/$t" -type f 2>/dev/null | while read -r input; do
        LLVM_PROFILE_FILE="$build/profiles/$t-%p.profraw" "$build/fuzz/$t" "$input" >/dev/null 2>&1 || true
    done
    objects+=(-object "$build/fuzz/$t")
done
llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/fuzz.profdata"
llvm-cov report -instr-profile="$build/fuzz.profdata" "${objects[@]:1}" \
    src/catalogue/Book.cpp src/catalogue/BookListFile.cpp src/settings/Directives.cpp \
    src/settings/WindowPosition.cpp src/update/Manifest.cpp src/update/ManifestTags.cpp \
    src/update/VersionCompare.cpp
