#!/usr/bin/env bash
# Runs Tubrix-app against a JACK dummy server of its own: the command-line errors, --no-io, and a sine
# played through the amp with a MIDI controller moving a user control.
#   run_jack_test.sh APP PROBE
set -uo pipefail
app="$1"
probe="$2"
# The sanitizer build reports what the audio libraries keep after a closed stream; only those are let pass.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/audio_library_leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work="$(mktemp -d)"
jackpid=""
apppid=""
cleanup() {
  if [ -n "$apppid" ]; then kill -KILL "$apppid" 2>/dev/null; wait "$apppid" 2>/dev/null; fi
  if [ -n "$jackpid" ]; then kill "$jackpid" 2>/dev/null; wait "$jackpid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# No window here: the editor's window has tests of its own.
unset DISPLAY
# Nothing of the real user's folders is touched.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER="tubrix-test-$$"
export JACK_NO_AUDIO_RESERVATION=1

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackpid=$!
for _ in $(seq 1 100); do
  if jack_lsp >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
  echo "FAILED: the JACK dummy server did not start"; cat "$work/jackd.log"; exit 1
fi

# An installation of our own whose factory design binds its Volume slider to controller 7.
mkdir -p "$work/bin/Resources/Presets"
cp "$app" "$work/bin/Tubrix-app"
python3 - "$(dirname "$0")/../../resources/presets/Default.tbx" "$work/bin/Resources/Presets/Default.tbx" <<'PY'
import json, sys
design = json.load(open(sys.argv[1], encoding="utf-8"))
script = design["userControls"]["script"] if "userControls" in design else None
def patch(obj):
    if isinstance(obj, dict):
        for k, v in obj.items():
            if k == "script" and isinstance(v, str):
                obj[k] = v.replace('slider: "Volume"', 'slider: "Volume"\n[cc7]')
            else:
                patch(v)
patch(design)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(json.dumps(design, indent=2, sort_keys=True) + "\n")
PY
grep -q 'cc7' "$work/bin/Resources/Presets/Default.tbx" || { echo "FAILED: could not prepare the test design"; exit 1; }
bin="$work/bin/Tubrix-app"

out="$("$bin" --rate abc 2>&1)"; rc=$?
check "a bad --rate is refused clearly" test "$rc" -eq 2 -a -n "$(grep -F 'Invalid sample rate "abc"' <<<"$out")"

out="$("$bin" --frobnicate 2>&1)"; rc=$?
check "an unknown option is refused clearly" test "$rc" -eq 2 -a -n "$(grep -F 'Unknown option "--frobnicate"' <<<"$out")"

# A settings.ini with bad lines, or saved by Notepad, still lets the program start.
run_app() { out="$(timeout 20 "$bin" "$@" 2>&1)"; rc=$?; }
app_path() { printf '%s' "$1"; }
. "$(dirname "$0")/settings_start_cases.sh"
settings_start_checks "$work"

out="$(timeout 20 "$bin" --audio-api jack --output "no such device" 2>&1)"; rc=$?
check "an unknown output device is named in one line" test "$rc" -eq 1 -a -n "$(grep -F 'tried "no such device"' <<<"$out" | grep -F -- '--list-devices')"

out="$(timeout 20 "$bin" --list-devices 2>&1)"; rc=$?
check "--list-devices shows the JACK server's clients" test "$rc" -eq 0 -a -n "$(grep -F '"system"' <<<"$out")"

"$bin" --screenshot "$work/editor.png" >/dev/null 2>&1; rc=$?
check "--screenshot writes the editor's picture" test "$rc" -eq 0 -a "$(head -c 8 "$work/editor.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a"
out="$("$bin" --screenshot "$work/small.png" --size 100x100 2>&1)"; rc=$?
size="$(python3 -c 'import struct,sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1],"rb").read(24)[16:24]))' "$work/small.png" 2>/dev/null)"
check "--size below the editor's limits says so in one line and gives the smallest editor" \
  test "$rc" -eq 0 -a "$size" = 464x261 \
  -a "$(grep -c '^Tubrix-app: --size 100x100 is outside the editor.s limits; the screenshot is 464x261\.$' <<<"$out")" -eq 1

"$bin" --no-io >"$work/noio.log" 2>&1 &
pid=$!
sleep 1.5
kill -TERM "$pid"
wait "$pid"; rc=$?
check "--no-io runs and ends cleanly on SIGTERM" test "$rc" -eq 0
check "a missing settings.ini is reported" grep -q "no preferences at $XDG_CONFIG_HOME/Tubrix/settings.ini" "$work/noio.log"

timeout 120 "$probe" "$bin" --audio-api jack --input tubrix-probe --output tubrix-probe --midi-in tubrix-probe \
  --seconds 90
rc=$?
check "the amp plays through JACK with MIDI control" test "$rc" -eq 0

# Default devices: the program's ports are wired to the physical ones, never to each other, and the
# start-up line names the connections.
"$bin" --audio-api jack --no-window --midi-in none --seconds 30 >"$work/wiring.log" 2>&1 &
apppid=$!
for _ in $(seq 1 100); do grep -q "playing through" "$work/wiring.log" && break; sleep 0.1; done
links="$(jack_lsp -c 2>/dev/null)"
own="$(awk '/^[^ ]/ { port = $0; next } port ~ /^Tubrix:/ && /^ +Tubrix:/ { print port " ->" $0 }' <<<"$links")"
check "the program's own ports are never connected to each other" test -z "$own"
check "the input is wired to the first physical capture port" \
  test -n "$(grep -F 'system:capture_1 -> Tubrix:inport 0' "$work/wiring.log")"
check "the outputs are wired to the physical playback ports" \
  test -n "$(grep -F 'Tubrix:outport 0 -> system:playback_1' "$work/wiring.log" | grep -F 'Tubrix:outport 1 -> system:playback_2')"

# The server shut down mid-play: said once, nothing spins, and the stream comes back with the server.
kill "$jackpid"; wait "$jackpid" 2>/dev/null; jackpid=""
for _ in $(seq 1 50); do grep -q "audio stream was lost" "$work/wiring.log" && break; sleep 0.1; done
sleep 0.5
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
before="$(ticks "$apppid")"; sleep 2; after="$(ticks "$apppid")"
echo "CPU after the JACK server went: $((after - before)) ticks in 2 s"
check "a JACK server that went away is reported once" test "$(grep -c 'audio stream was lost' "$work/wiring.log")" -eq 1
check "the program costs little once JACK is gone (< 50% of a core)" test $((after - before)) -lt 100
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >>"$work/jackd.log" 2>&1 &
jackpid=$!
back=no
for _ in $(seq 1 100); do grep -q "the audio is back" "$work/wiring.log" && { back=yes; break; }; sleep 0.1; done
check "the stream is reopened once the JACK server is back" test "$back" = yes
kill -TERM "$apppid"; wait "$apppid"; rc=$?; apppid=""
check "a run that lost its stream ends with status 1" test "$rc" -eq 1
cat "$work/wiring.log"

# A JACK server that stops answering (stopped, not killed): the stop is bounded and the run ends, non-zero,
# with one line saying so.
"$bin" --audio-api jack --no-window --midi-in none --seconds 4 >"$work/hang.log" 2>&1 &
apppid=$!
for _ in $(seq 1 100); do grep -q "playing through" "$work/hang.log" && break; sleep 0.1; done
kill -STOP "$jackpid"
ended=no
for _ in $(seq 1 150); do
  if ! kill -0 "$apppid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.1
done
kill -CONT "$jackpid"
check "a hung JACK stop ends the program within the bound" test "$ended" = yes
wait "$apppid"; rc=$?; apppid=""
check "it ends non-zero with one line saying so" \
  test "$rc" -ne 0 -a "$(grep -cE 'did not stop within 2 s|does not answer' "$work/hang.log")" -eq 1
cat "$work/hang.log"

# PipeWire's JACK server, where this machine can start one (a PipeWire of the test's own, no session
# manager, its dummy driver): the same sine and MIDI, and the program's ports never wired to each other.
if command -v pipewire >/dev/null 2>&1 && command -v pw-jack >/dev/null 2>&1; then
  kill "$jackpid" 2>/dev/null; wait "$jackpid" 2>/dev/null; jackpid=""
  mkdir -p "$work/pw-runtime"; chmod 700 "$work/pw-runtime"
  (
    unset JACK_DEFAULT_SERVER
    export XDG_RUNTIME_DIR="$work/pw-runtime" PIPEWIRE_RUNTIME_DIR="$work/pw-runtime"
    pipewire >"$work/pipewire.log" 2>&1 &
    pwpid=$!
    trap 'kill "$pwpid" 2>/dev/null; wait "$pwpid" 2>/dev/null' EXIT
    for _ in $(seq 1 50); do [ -S "$work/pw-runtime/pipewire-0" ] && break; sleep 0.1; done
    timeout 120 pw-jack "$probe" "$bin" --audio-api jack --input tubrix-probe --output tubrix-probe \
      --midi-in tubrix-probe --seconds 90 >"$work/pw-probe.log" 2>&1
    echo "rc=$?" >>"$work/pw-probe.log"
  )
  grep -E "^(ok|FAILED)|Tubrix-app: playing" "$work/pw-probe.log" | sed 's/^/  pipewire: /'
  check "the amp plays through PipeWire's JACK with MIDI control" grep -qx "rc=0" "$work/pw-probe.log"
  check "under PipeWire the input is the probe's port, not the program's own output" \
    test -n "$(grep -F 'tubrix-probe:sine -> Tubrix:inport 0' "$work/pw-probe.log")" \
    -a -z "$(grep -E 'Tubrix:outport [0-9] -> Tubrix:' "$work/pw-probe.log")"
else
  echo "skipped: PipeWire is not installed"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
