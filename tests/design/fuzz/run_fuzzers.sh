#!/usr/bin/env bash
# Builds the document-reader fuzzers with clang's libFuzzer and runs each for a bounded time on a copy of the
# kept seed corpus: tests/design/fuzz/run_fuzzers.sh [seconds per fuzzer, default 60]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
seconds="${1:-60}"
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DTUBRIX_FUZZ=ON -DTUBRIX_BUILD_BENCH=OFF >/dev/null
ninja -C "$dir" tubrix_design_json_fuzzer tubrix_plugin_state_fuzzer
mkdir -p "$dir/fuzz-artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for pair in design_json:design plugin_state:state; do
  name="${pair%%:*}"
  seeds="${pair##*:}"
  mkdir -p "$work/$name"
  cp "$root/tests/design/fuzz/corpus/$seeds"/* "$work/$name/"
  echo "fuzzing $name for ${seconds}s"
  "$dir/tests/design/tubrix_${name}_fuzzer" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/fuzz-artifacts/" "$work/$name"
done
