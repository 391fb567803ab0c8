#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: scripts/test.sh [--sanitize]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"
  bash "$root/scripts/build.sh" --sanitize "$dir"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
  dir="$root/build"
  bash "$root/scripts/build.sh" "$dir"
fi
# The tests get a home of their own, so that no test reads or writes the real user's settings and presets.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
