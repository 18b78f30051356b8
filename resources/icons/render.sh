#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from quirebook.svg; the PNGs are kept in the
# repository so that building needs no SVG converter. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" quirebook.svg -o "${size}x${size}/quirebook.png"
done
