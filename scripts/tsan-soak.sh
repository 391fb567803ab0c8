#!/usr/bin/env bash
# Builds the plug-in soak test with the thread sanitizer in its own build directory and runs it:
# scripts/tsan-soak.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-tsan}"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUBRIX_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$dir" --parallel "$(nproc)" --target plugin_soak_tests
# Address-space layout randomisation of newer kernels can break the sanitizer's shadow mapping; run
# without it where setarch allows.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}" \
  "${runner[@]}" "$dir/tests/plugin/plugin_soak_tests"
