#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quirebook.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start Quirebook on a desktop, or without one as: xvfb-run -a build/quirebook/bin/quirebook" >&2
    exit 1
fi
exec build/quirebook/bin/quirebook
