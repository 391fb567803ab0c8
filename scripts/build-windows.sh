#!/usr/bin/env bash
# Cross-compiles Tubrix for Windows x86-64 with mingw-w64: scripts/build-windows.sh [build-dir]
# (default build-windows/). Installs what it needs first (scripts/packages/windows.txt). Gives the
# plug-in bundle <build-dir>/Tubrix.vst3 and the test programs, which scripts/test-windows.sh runs
# under wine64.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-windows}"
bash "$root/scripts/install.sh" windows.txt
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake"
cmake --build "$dir" --parallel "$(nproc)"
