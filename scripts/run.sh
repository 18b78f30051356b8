#!/usr/bin/env bash
# Installs what building and running need when it is missing, builds the program alone (no tests, no
# benchmarks) into build-run/, and starts it with the arguments given here (--help, --version). The
# program is started by its full path, so that what it says about starting it again works from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh run
exec "$PWD/build-run/quirebook/bin/quirebook" "$@"
