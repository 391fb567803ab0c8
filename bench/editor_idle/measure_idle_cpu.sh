#!/usr/bin/env bash
# What the stand-alone costs at rest, with its editor open and without it: CPU share of one core over a
# quiet stretch, per thread, and how often the program asks the X socket for input.
#
#   bash bench/editor_idle/measure_idle_cpu.sh [build-dir] [seconds]
#
# Runs Tubrix-app --no-io on a private Xvfb with a scratch home (nothing of the user's is read or written),
# lets it settle, then reads /proc/<pid>/stat before and after `seconds` (default 40). A second run of each
# under strace -c counts the recvmsg and poll calls (strace slows the program down, so its CPU is not used).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-40}"
app="$build/platform/app/Tubrix-app"
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache"

for n in $(seq 140 240); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "no free display for Xvfb" >&2; exit 1; }

ticks="$(getconf CLK_TCK)"
# utime + stime of a stat line (fields 14 and 15; the name in brackets may hold spaces).
cpu_of() { sed 's/.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }

measure() {  # label, extra arguments...
  local label="$1"; shift
  "$app" --no-io "$@" 2>/dev/null &
  local pid=$!
  sleep 5  # start-up, first paints, the plots computed one per tick
  declare -A before
  local t
  for t in /proc/$pid/task/*; do before[$t]="$(cpu_of "$t/stat")"; done
  local total0; total0="$(cpu_of /proc/$pid/stat)"
  local start; start="$(date +%s.%N)"
  sleep "$seconds"
  local total1; total1="$(cpu_of /proc/$pid/stat)"
  local end; end="$(date +%s.%N)"
  local wall; wall="$(echo "$end - $start" | bc -l)"
  printf '%-12s total %6.2f %% of a core over %.1f s\n' "$label" \
    "$(echo "100 * ($total1 - $total0) / $ticks / $wall" | bc -l)" "$wall"
  for t in /proc/$pid/task/*; do
    local now; now="$(cpu_of "$t/stat")"
    [ -n "$now" ] || continue
    local was="${before[$t]:-0}"
    local share; share="$(echo "100 * ($now - $was) / $ticks / $wall" | bc -l)"
    if [ "$(echo "$share >= 0.05" | bc -l)" = 1 ]; then
      printf '%-12s   thread %-16s %6.2f %%\n' "" "$(cat "$t/comm")" "$share"
    fi
  done
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

count_calls() {  # label, extra arguments...
  local label="$1"; shift
  command -v strace >/dev/null || { echo "strace is not installed: no call counts"; return; }
  local out="$scratch/strace-$label.txt"
  timeout -s INT 20 strace -f -c -e trace=recvmsg,poll,ppoll,select,pselect6,clock_nanosleep -o "$out" \
    "$app" --no-io --seconds 15 "$@" >/dev/null 2>&1 || true
  echo "$label: system calls over 15 s (strace -c -f), per second:"
  awk '/^ *[0-9.]+ +[0-9.]+ +[0-9]+ +[0-9]+/ {
         name = $NF; calls = $4; errors = (NF == 6) ? $5 : 0;
         printf "  %-10s %8.1f calls/s, %8.1f failed/s\n", name, calls / 15, errors / 15 }' "$out"
}

echo "Tubrix-app --no-io at rest on $DISPLAY, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "window"
measure "no-window" --no-window
count_calls "window"
count_calls "no-window" --no-window
