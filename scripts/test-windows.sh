#!/usr/bin/env bash
# Builds the Windows version (scripts/build-windows.sh) and runs its tests under wine64 in a scratch home
# and a scratch wine prefix, which are removed afterwards: scripts/test-windows.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-windows}"
bash "$root/scripts/build-windows.sh" "$dir"

scratch="$(mktemp -d)"
mkdir -p "$scratch/home"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache" WINEPREFIX="$scratch/wine" WINEDEBUG=-all
# No window is opened by these tests; without a display wine stays off any real X server.
unset DISPLAY WAYLAND_DISPLAY
trap 'bash "$root/scripts/wine-session.sh" stop; rm -rf "$scratch"' EXIT
bash "$root/scripts/wine-session.sh" prepare
# The session is up before ctest reads the test lists, which runs every test program once under wine.
bash "$root/scripts/wine-session.sh" start
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
