#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those still missing.
set -euo pipefail

build_packages=(build-essential cmake pkg-config qt6-base-dev qt6-multimedia-dev libbenchmark-dev
    fonts-dejavu-core libhunspell-dev hunspell-en-us qt6-translations-l10n)
test_packages=(xvfb xauth poppler-utils python3 xdotool openbox desktop-file-utils appstream dbus-daemon dbus-bin
    at-spi2-core qt6-gtk-platformtheme)
bench_packages=(hyperfine) # optional: bench/compare.sh times with it when present
package_packages=(dpkg-dev debootstrap)
sanitizer_packages=(clang libclang-rt-14-dev)

wanted=("${build_packages[@]}")
case "${1:-}" in
--test) wanted+=("${test_packages[@]}") ;;
--package) wanted+=("${test_packages[@]}" "${package_packages[@]}") ;;
--bench) wanted+=("${bench_packages[@]}") ;;
--full) wanted+=("${test_packages[@]}" "${sanitizer_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
