#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With --full (and always when CI=true) the
# suite also runs under the address and undefined-behaviour sanitizers, and each fuzz target runs briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
full=false
if [ "${1:-}" = "--full" ] || [ "${CI:-}" = "true" ]; then
    full=true
fi
if $full; then
    scripts/deps.sh --full
else
    scripts/deps.sh --test
fi

if $full; then
    echo "== fuzz targets, a few seconds each"
    [ -f build-fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
    cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
        --target fuzz_booklist fuzz_listfile fuzz_listfile_blocks fuzz_csv fuzz_settings fuzz_manifest
    ctest --preset fuzz
    echo "== the whole suite under the sanitizers"
    [ -f build-asan/CMakeCache.txt ] || cmake --preset asan >/dev/null
    cmake --build --preset asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
    ctest --preset asan
    echo "== the whole suite"
fi

scripts/build.sh default
ctest --preset default
