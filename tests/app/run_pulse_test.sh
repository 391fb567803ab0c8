#!/usr/bin/env bash
# Runs Tubrix-app on a PulseAudio server of its own (null sinks) and through ALSA's default device, which
# is PulseAudio's plug-in then: the buffering asked of the server, an unsupported rate, the server killed
# mid-play and back, a server that stops answering during the stop, and no server at all.
#   run_pulse_test.sh APP
set -uo pipefail
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# The sanitizer build reports what the audio libraries keep after a closed stream; only those are let pass.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/audio_library_leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# shellcheck source=tests/app/pulse_server.sh
. "$here/pulse_server.sh"

if ! command -v pulseaudio >/dev/null 2>&1; then
  echo "pulseaudio is not installed (scripts/install.sh installs it)"; exit 1
fi
work="$(mktemp -d)"
apppid=""
cleanup() {
  if [ -n "$apppid" ]; then kill -KILL "$apppid" 2>/dev/null; wait "$apppid" 2>/dev/null; fi
  stop_pulse
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
# No JACK server is found under this name: the program's choice of API falls to PulseAudio.
export JACK_DEFAULT_SERVER="tubrix-none-$$" JACK_NO_START_SERVER=1

failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# The process's CPU time in clock ticks (user + system).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# wait_for FILE TEXT SECONDS
wait_for() {
  local i
  for i in $(seq 1 $(( $3 * 10 ))); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

start_pulse "$work/pulse" || { echo "FAILED: PulseAudio did not start"; cat "$work/pulse/pulse.out"; exit 1; }
common=(--no-window --midi-in none)

# 1. The server's buffering follows the block: three blocks of 256 frames are 16 ms, not its 250 ms.
out="$(timeout 30 "$app" --audio-api pulse --output Out --input "Monitor of Feed" --buffer 256 --seconds 2 "${common[@]}" 2>&1)"; rc=$?
check "pulse plays at 256 frames with three buffers" test "$rc" -eq 0 -a -n "$(grep -F 'playing through pulse' <<<"$out" | grep -F '256 frames, 3 buffers')"
tlength="$(grep -o 'Requested tlength=[0-9.]* ms' "$work/pulse/pulse.log" | tail -1 | grep -o '[0-9.]*' | head -1)"
echo "pulse playback target length: ${tlength:-none} ms"
check "the playback stream asks the server for at most four blocks (21.3 ms)" \
  awk -v t="${tlength:-999}" 'BEGIN { exit !(t > 0 && t <= 21.4) }'

# 2. ALSA's default device (PulseAudio's plug-in): eight periods at 256 frames, dropouts counted and said
# at most once a second.
out="$(timeout 30 "$app" --audio-api alsa --buffer 256 --seconds 4 "${common[@]}" 2>&1)"; rc=$?
check "alsa's default device plays with eight periods" test "$rc" -eq 0 -a -n "$(grep -F 'playing through alsa: out "default"' <<<"$out" | grep -F '256 frames, 8 buffers')"
reports="$(grep -c 'dropout' <<<"$out")"
check "dropouts are reported at most once a second" test "$reports" -le 5
check "no ALSA library line reaches stderr" test -z "$(grep -F 'ALSA lib' <<<"$out")"

# 3. A rate the device does not run is refused with the rates it offers.
out="$(timeout 30 "$app" --audio-api alsa --rate 12345 --seconds 2 "${common[@]}" 2>&1)"; rc=$?
check "an unsupported ALSA rate is refused, naming the rates offered" \
  test "$rc" -eq 1 -a -n "$(grep -F 'does not run at 12345 Hz' <<<"$out" | grep -F '48000')" -a -z "$(grep -F 'playing' <<<"$out")"

# 4. The server killed mid-play: said once, nothing spins, and the stream comes back with the server.
"$app" --audio-api pulse --output Out --input "Monitor of Feed" --seconds 14 "${common[@]}" >"$work/kill.log" 2>&1 &
apppid=$!
wait_for "$work/kill.log" "playing through pulse" 10
sleep 1
stop_pulse
wait_for "$work/kill.log" "audio stream was lost" 5
sleep 0.5
before="$(ticks "$apppid")"; sleep 2; after="$(ticks "$apppid")"
echo "CPU after the loss: $((after - before)) ticks in 2 s"
check "a killed server is reported once" test "$(grep -c 'audio stream was lost' "$work/kill.log")" -eq 1
check "the program costs little once its server is gone (< 50% of a core)" test $((after - before)) -lt 100
start_pulse "$work/pulse" || echo "FAILED: PulseAudio did not start again"
check "the stream is reopened once the server is back" wait_for "$work/kill.log" "the audio is back" 8
wait "$apppid"; rc=$?; apppid=""
check "a run that lost its stream ends with status 1" test "$rc" -eq 1
cat "$work/kill.log"

# 5. A server that stops answering: the stop is bounded and the program ends all the same.
"$app" --audio-api pulse --output Out --input "Monitor of Feed" --seconds 3 "${common[@]}" >"$work/hang.log" 2>&1 &
apppid=$!
wait_for "$work/hang.log" "playing through pulse" 10
kill -STOP "$pulsepid"
ended=no
for _ in $(seq 1 150); do
  if ! kill -0 "$apppid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.1
done
check "a hung stop ends the program within the bound" test "$ended" = yes
wait "$apppid"; rc=$?; apppid=""
check "it ends non-zero with one line saying so" \
  test "$rc" -ne 0 -a "$(grep -cE 'did not stop within 2 s|does not answer' "$work/hang.log")" -eq 1
cat "$work/hang.log"
stop_pulse

# 6. No server at all: every API tried is named with its reason, one line each; libasound's lines and
# RtMidi's stay out; the MIDI note is said once.
out="$(timeout 30 "$app" --seconds 2 --no-window 2>&1)"; rc=$?
echo "$out"
check "with no server the program fails" test "$rc" -eq 1
check "every API tried has its line" test -n "$(grep -E '^  jack: ' <<<"$out")" -a -n "$(grep -E '^  pulse: ' <<<"$out")" -a -n "$(grep -E '^  alsa: ' <<<"$out")"
check "libasound prints nothing of its own" test "$(grep -c '^ALSA lib' <<<"$out")" -eq 0

echo "$failures failed"
[ "$failures" -eq 0 ]
