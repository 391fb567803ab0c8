#!/usr/bin/env bash
# Open-ended libFuzzer run of the state-chunk target, with coverage from the whole library:
# tests/plugin/fuzz/run_fuzzer.sh [seconds] [build-dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
seconds="${1:-60}"
dir="${2:-$root/build-fuzz-plugin}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUBRIX_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$dir" --parallel "$(nproc)" --target plugin_fuzz_state_libfuzzer
corpus="$dir/plugin-state-corpus"
mkdir -p "$corpus"
cp -n "$here"/corpus/* "$corpus"/ 2>/dev/null || true
ASAN_OPTIONS="detect_leaks=0" "$dir/tests/plugin/plugin_fuzz_state_libfuzzer" -max_total_time="$seconds" \
  -dict="$here/state.dict" "$corpus"
