#!/usr/bin/env bash
# Measures the stand-alone program on a PulseAudio server of its own (null sinks, as the tests start it):
# the latency the server reports for the program's streams at 256 frames, and a long run through ALSA's
# default device (PulseAudio's plug-in) with a sine fed in and the output recorded: the gaps in the
# recording, the blocks run against the blocks the clock allows, and the dropouts the program reported;
# then the input-to-output latency through PulseAudio at 128, 256 and 512 frames, clicks played into the
# feed sink and found in the recording of the output sink's monitor (scripts/audio_latency.py), less the
# rig's own figure (the same clicks played straight into the output sink), and at 256 frames again after
# the program was held up for 100 ms. With OTHER_APP (another build, e.g. an older one) its latency is
# measured too. SECONDS 0 leaves out the ALSA run.
#   scripts/measure-audio.sh APP [SECONDS [OTHER_APP]]     (default 60)
set -uo pipefail
app="$1"
seconds="${2:-60}"
other="${3:-}"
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

if [ "$seconds" -gt 0 ]; then
  parec -d out.monitor --format=float32le --channels=2 --rate=48000 --latency-msec=10 >"$work/out.raw" &
  recpid=$!
  "$app" --audio-api alsa --buffer 256 --no-window --midi-in none --seconds "$seconds" >"$work/alsa-run.log" 2>&1
  kill "$recpid"
  echo "alsa default device, $seconds s at 256 frames:"
  python3 "$root/scripts/audio_gaps.py" "$work/out.raw" 48000 1.0
  grep -E "playing|dropout|stopped|lost" "$work/alsa-run.log" | tail -5 | sed 's/^/  /'
  blocks="$(grep -o 'stopped after [0-9]*' "$work/alsa-run.log" | grep -o '[0-9]*')"
  echo "  blocks run: ${blocks:-0} of $(( seconds * 48000 / 256 )) the clock allows; dropout reports: $(grep -c dropout "$work/alsa-run.log")"
fi
kill "$feedpid" 2>/dev/null
wait "$feedpid" 2>/dev/null

# Latency: six runs of ten clicks for each program and block size, each run a fresh start of the program
# (where the start falls against the server's timing decides how full the playback buffer stays).
runs=6
clicks=10
echo "pulse rig's own figure (clicks straight into Out, recorded from its monitor):"
for _ in $(seq 1 "$runs"); do
  python3 "$root/scripts/audio_latency.py" out out.monitor "$clicks" 0.9 "$work/rig.txt" | sed 's/^/  /'
done
rig="$(python3 -c "
import statistics, sys
print('%.2f' % statistics.median(float(l) for l in open(sys.argv[1]) if l.strip()))" "$work/rig.txt" 2>/dev/null || echo 0)"
echo "  taken off the figures below: $rig ms"
for program in "$app" ${other:+"$other"}; do
  for frames in 128 256 512; do
    echo "pulse input to output at $frames frames, $program:"
    rm -f "$work"/delays*.txt
    for run in $(seq 1 "$runs"); do
      "$program" --audio-api pulse --output Out --input "Monitor of Feed" --buffer "$frames" --no-window \
        --midi-in none --seconds 20 >"$work/latency-run.log" 2>&1 &
      pid=$!
      for _ in $(seq 1 100); do
        grep -q "playing through" "$work/latency-run.log" && break
        sleep 0.1
      done
      sleep 1
      python3 "$root/scripts/audio_latency.py" feed out.monitor "$clicks" 0.9 "$work/delays-$run.txt" >/dev/null
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      echo "  run $run: $(python3 "$root/scripts/audio_latency.py" --summary "$work/delays-$run.txt" "$rig")"
      cat "$work/delays-$run.txt" >>"$work/delays.txt" 2>/dev/null
    done
    echo "  all runs: $(python3 "$root/scripts/audio_latency.py" --summary "$work/delays.txt" "$rig")"
  done
done

# The round trip after the program's audio thread is held up once for 100 ms (as a busy machine can):
# a stall longer than the playback buffer leaves what came in meanwhile queued on the capture side.
for program in "$app" ${other:+"$other"}; do
  "$program" --audio-api pulse --output Out --input "Monitor of Feed" --buffer 256 --no-window --midi-in none \
    --seconds 40 >"$work/latency-run.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q "playing through" "$work/latency-run.log" && break
    sleep 0.1
  done
  sleep 1
  echo "pulse at 256 frames, $program, held up for 100 ms twice:"
  for when in "before" "after one stall" "after two stalls"; do
    [ "$when" = before ] || { kill -STOP "$pid"; sleep 0.1; kill -CONT "$pid"; sleep 0.5; }
    rm -f "$work/delays.txt"
    python3 "$root/scripts/audio_latency.py" feed out.monitor 4 0.9 "$work/delays.txt" >/dev/null
    echo "  $when: $(python3 "$root/scripts/audio_latency.py" --summary "$work/delays.txt" "$rig")"
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
