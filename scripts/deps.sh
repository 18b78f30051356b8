#!/usr/bin/env bash
# Installs the Debian packages that building and running need, only those still missing:
#   scripts/deps.sh             build and run the program (scripts/run.sh)
#   scripts/deps.sh --test      also build and run the tests and benchmarks (scripts/test.sh)
#   scripts/deps.sh --full      also the sanitizer and fuzz builds (scripts/test.sh --full)
#   scripts/deps.sh --package   build and check the Debian package (scripts/package.sh)
#   scripts/deps.sh --bench     also the tools the benchmark scripts use
set -euo pipefail

build_packages=(build-essential cmake pkg-config qt6-base-dev qt6-multimedia-dev libhunspell-dev)
# What the built program needs at run time: the platform plugins that show its windows, a font, the
# dictionary that the help window's spell checking falls back on, and Qt's translations of the standard dialogs.
run_packages=(qt6-qpa-plugins fonts-dejavu-core hunspell-en-us qt6-translations-l10n)
test_packages=(libbenchmark-dev xvfb xauth poppler-utils python3 xdotool openbox desktop-file-utils appstream
    dbus-daemon dbus-bin at-spi2-core qt6-gtk-platformtheme)
bench_packages=(libbenchmark-dev hyperfine) # hyperfine is optional: bench/compare.sh times with it when present
package_packages=(dpkg-dev debootstrap lintian man-db desktop-file-utils appstream)
sanitizer_packages=(clang libclang-rt-14-dev)

wanted=("${build_packages[@]}" "${run_packages[@]}")
case "${1:-}" in
"") ;;
--test) wanted+=("${test_packages[@]}") ;;
--package) wanted+=("${package_packages[@]}") ;;
--bench) wanted+=("${bench_packages[@]}") ;;
--full) wanted+=("${test_packages[@]}" "${sanitizer_packages[@]}") ;;
*) echo "usage: scripts/deps.sh [--test|--full|--package|--bench]" >&2; exit 2 ;;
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
