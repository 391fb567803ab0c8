#!/usr/bin/env bash
# Configures and builds one build directory: scripts/build.sh [--sanitize] [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then sanitize=ON; shift; fi
dir="${1:-}"
if [ -z "$dir" ]; then
  if [ "$sanitize" = ON ]; then dir="$root/build-asan"; else dir="$root/build"; fi
fi
type=Release
if [ "$sanitize" = ON ]; then type=RelWithDebInfo; fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTUBRIX_SANITIZE="$sanitize" \
  $( [ "$sanitize" = ON ] && echo -DTUBRIX_BUILD_BENCH=OFF )
cmake --build "$dir" --parallel "$(nproc)"
