#!/usr/bin/env bash
# The Windows programs, built on Debian: cross-compiled for 64-bit Windows with MinGW-w64, static (they need only
# Windows' own DLLs), tested under Wine, packed into an NSIS installer and a portable zip.
#   scripts/build-windows.sh [--no-tests]
# Everything goes to build-windows/; the installer and the zip to build-windows/dist/. The libraries are built once
# into ~/.cache/tavrin-windows (scripts/windows/deps.sh), and so is Wine's prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1
[ "${1:-}" = "--no-tests" ] && run_tests=0

./scripts/windows/install-deps.sh
build=build-windows
mkdir -p "$build"
# scripts/test.sh may be building the libraries beside its earlier stages, holding this lock: wait for that build.
prefix=$(flock "$build/libraries.lock" ./scripts/windows/deps.sh)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/toolchain.cmake" -DTAVRIN_WINDOWS_DEPS="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

. scripts/windows/wine.sh

version=$(sed -n 's/^project(tavrin_config VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist="$build/dist"
rm -rf "$dist"
mkdir -p "$dist/tavrin-config-$version"
for program in tavrin-config tavrin-config-demo tavrin-bus tavrin-bus-demo tavrin-cli tavrin-cli-demo; do
  find "$build" -name "$program.exe" -not -path "*/dist/*" -exec x86_64-w64-mingw32-strip -o \
    "$dist/tavrin-config-$version/$program.exe" {} \;
done
cp LICENSE "$dist/tavrin-config-$version/LICENSE.txt"
(cd "$dist" && zip -qr "tavrin-config-$version-windows-x64.zip" "tavrin-config-$version")
makensis -V2 -DVERSION="$version" -DPROGRAMS="$PWD/$dist/tavrin-config-$version" -DSOURCE="$PWD" \
  -DOUTFILE="$PWD/$dist/tavrin-config-$version-setup.exe" packaging/windows/installer.nsi
echo "built $dist/tavrin-config-$version-setup.exe and $dist/tavrin-config-$version-windows-x64.zip"

[ "$run_tests" -eq 1 ] || exit 0
# The GUI tests need a display for Wine's windows. A test fails at its first failure: only Wine's rare failed process
# start is tried again, by scripts/windows/wine-test.sh, which says so in the test's log.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
./packaging/windows/check-installer.sh "$dist/tavrin-config-$version-setup.exe" \
  "$dist/tavrin-config-$version-windows-x64.zip"
