#!/usr/bin/env bash
# Measures the stand-alone program on a PulseAudio server of its own (null sinks, as the tests start it):
# the latency the server reports for the program's streams at 256 frames, and a long run through ALSA's
# default device (PulseAudio's plug-in) with a sine fed in and the output recorded: the gaps in the
# recording, the blocks run against the blocks the clock allows, and the dropouts the program reported.
#   scripts/measure-audio.sh APP [SECONDS]     (default 60)
set -uo pipefail
app="$1"
seconds="${2:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tests/app/pulse_server.sh"
work="$(mktemp -d)"
trap 'stop_pulse; rm -rf "$work"' EXIT
unset DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" JACK_DEFAULT_SERVER="tubrix-none-$$" JACK_NO_START_SERVER=1
mkdir -p "$HOME"
start_pulse "$work/pulse" || { echo "PulseAudio did not start"; exit 1; }
# A 440 Hz sine at -10 dBFS into the feed sink, whose monitor is the program's input.
python3 -c "
import math, struct, sys
block = b''.join(struct.pack('<f', 0.3 * math.sin(2 * math.pi * 440 * i / 48000)) for i in range(48000))
while True:
    sys.stdout.buffer.write(block)
" 2>/dev/null | pacat --device=feed --format=float32le --channels=1 --rate=48000 --latency-msec=20 &
feedpid=$!

"$app" --audio-api pulse --output Out --input "Monitor of Feed" --buffer 256 --no-window --midi-in none \
  --seconds 6 >"$work/pulse-run.log" 2>&1 &
pid=$!
sleep 4
echo "pulse at 256 frames (server's view of the program's streams):"
pactl list sink-inputs | grep -E "application.name|Buffer Latency|Sink Latency" | sed 's/^/  /'
pactl list source-outputs | grep -E "application.name|Buffer Latency|Source Latency" | sed 's/^/  /'
grep -o 'Requested tlength=[0-9.]* ms' "$work/pulse/pulse.log" | tail -1 | sed 's/^/  /'
wait "$pid"

parec -d out.monitor --format=float32le --channels=2 --rate=48000 --latency-msec=10 >"$work/out.raw" &
recpid=$!
"$app" --audio-api alsa --buffer 256 --no-window --midi-in none --seconds "$seconds" >"$work/alsa-run.log" 2>&1
kill "$recpid"
echo "alsa default device, $seconds s at 256 frames:"
python3 "$root/scripts/audio_gaps.py" "$work/out.raw" 48000 1.0
grep -E "playing|dropout|stopped|lost" "$work/alsa-run.log" | tail -5 | sed 's/^/  /'
blocks="$(grep -o 'stopped after [0-9]*' "$work/alsa-run.log" | grep -o '[0-9]*')"
echo "  blocks run: ${blocks:-0} of $(( seconds * 48000 / 256 )) the clock allows; dropout reports: $(grep -c dropout "$work/alsa-run.log")"
kill "$feedpid" 2>/dev/null
wait 2>/dev/null
