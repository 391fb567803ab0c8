#!/usr/bin/env bash
# Builds the formula and script fuzz targets with clang's libFuzzer (plus ASan and UBSan) and runs each
# for a bounded time: tests/script/fuzz/run_fuzzers.sh [seconds per target, default 30] [work folder]
set -euo pipefail
seconds="${1:-30}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
if [ -n "${2:-}" ]; then
  work="$2"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
cxx="${FUZZ_CXX:-clang++}"
sources=("$root"/design/formula.cpp "$root"/design/formula_number.cpp "$root"/design/user_control_script.cpp
         "$root"/design/user_control_script_text.cpp "$root"/design/player_controls.cpp
         "$root"/platform/system/c_locale_numbers.cpp)
flags=(-std=c++20 -O1 -g -I"$root" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
for target in formula script; do
  "$cxx" "${flags[@]}" "$here/fuzz_$target.cpp" "${sources[@]}" -o "$work/fuzz_$target"
done
for target in formula script; do
  mkdir -p "$work/corpus_$target"
  echo "fuzzing $target for ${seconds}s"
  "$work/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$here/$target.dict" -print_final_stats=1 "$work/corpus_$target" 2>"$work/fuzz_$target.log" || {
    tail -n 60 "$work/fuzz_$target.log" >&2
    echo "fuzz target $target failed; log in $work/fuzz_$target.log" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/fuzz_$target.log" || true
done
echo "fuzz targets ran without a finding"
