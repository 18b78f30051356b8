#!/usr/bin/env bash
# Builds the Debian package of Quirebook: a Release build in build-package/, the package in out/.
# Needs dpkg-dev (dpkg-shlibdeps works out the package's dependencies from the program); ends with
# lintian's verdict on the package, and fails when lintian finds an error.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-package
out=$root/out
scripts/deps.sh --package

for tool in cmake cpack dpkg-shlibdeps dpkg-deb lintian; do
    command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (install cmake, dpkg-dev and lintian)" >&2; exit 1; }
done

mkdir -p "$out"
rm -f "$out"/quirebook_*.deb
# Debian's own compiler and linker settings for packages, with every hardening feature on.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Installing must not build every test and benchmark first: only the program goes into the package.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIREBOOK_TESTS=OFF -DQUIREBOOK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target quirebook -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$build/cpack")
cp "$build"/cpack/quirebook_*.deb "$out"/
deb=$(ls "$out"/quirebook_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends
# Without the platform plugins the installed program shows no window.
dpkg-deb --field "$deb" Depends | tr ',' '\n' | grep -qxE '[[:space:]]*qt6-qpa-plugins' ||
    { echo "package.sh: the package does not depend on qt6-qpa-plugins" >&2; exit 1; }
echo "$deb"
lintian --info "$deb"
