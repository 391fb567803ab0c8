#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main job.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh" "$root/build"
if [ -x "$root/build/platform/app/Tubrix-app" ]; then
  exec "$root/build/platform/app/Tubrix-app" "$@"
fi
exec "$root/build/bench/engine/bench_engine" "$@"
