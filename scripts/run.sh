#!/usr/bin/env bash
# Installs what is missing, builds, and starts the stand-alone program on the default audio device.
# Arguments go to the program: scripts/run.sh --no-io plays on an internal clock without sound hardware.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/platform/app/Tubrix-app" "$@"
