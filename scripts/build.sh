#!/usr/bin/env bash
# Configures with a preset and builds incrementally:
#   scripts/build.sh run        the program alone, into build-run/
#   scripts/build.sh default    the program, every test and benchmark, warnings as errors, into build/
# The preset's settings always win over an older configuration of the same folder. The build runs as
# many jobs as there are processors, or CMAKE_BUILD_PARALLEL_LEVEL when that is set.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/build.sh run|default}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset "$preset" --log-level=WARNING >/dev/null
cmake --build --preset "$preset" -j "$jobs"
