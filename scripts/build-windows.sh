#!/usr/bin/env bash
# Cross-compiles Tubrix for Windows x86-64 with mingw-w64: scripts/build-windows.sh [build-dir]
# (default build-windows/). Installs what it needs first (scripts/packages/windows/cross-build.txt). Gives the
# plug-in bundle <build-dir>/Tubrix.vst3, the program <build-dir>/platform/app/Tubrix-app.exe and the
# test programs, which scripts/test-windows.sh runs under wine64, and packs the bundle, the program with
# its Resources, the install text and the notices of the parts made by others into
# dist/Tubrix-<version>-windows-x86_64.zip.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-windows}"
bash "$root/scripts/install.sh" windows/cross-build.txt
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake"
cmake --build "$dir" --parallel "$(nproc)"

# The package: one folder with the bundle, the program, its Resources, the install text and the notices, zipped.
version="$(sed -n 's/^project(Tubrix VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="Tubrix-$version-windows-x86_64"
cmake -DBUILD_DIR="$dir" -DSOURCE_DIR="$root" -DZIP="$root/dist/$name.zip" -DNAME="$name" \
  -P "$root/cmake/windows/package_zip.cmake"
echo "build-windows.sh: wrote dist/$name.zip"
