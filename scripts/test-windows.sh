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
# The window tests get a private X server, never the user's: it must be set before the wineserver starts
# (a session started without a display cannot open windows later).
unset DISPLAY WAYLAND_DISPLAY
xvfb_pid=""
for n in $(seq 91 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  xvfb_pid=""
done
[ -n "${DISPLAY:-}" ] || echo "test-windows.sh: no private X server could be started; the window tests fail" >&2
trap 'bash "$root/scripts/wine-session.sh" stop; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
bash "$root/scripts/wine-session.sh" prepare
# The session is up before ctest reads the test lists, which runs every test program once under wine.
bash "$root/scripts/wine-session.sh" start
# Now and then wine fails to start a test program at all (it ends at once, with no output, on a busy
# machine): a failed test is run once more, so that only a failure that repeats fails the run.
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2
