#!/usr/bin/env bash
# Runs Tubrix-app against a JACK dummy server of its own: the command-line errors, --no-io, and a sine
# played through the amp with a MIDI controller moving a user control.
#   run_jack_test.sh APP PROBE
set -uo pipefail
app="$1"
probe="$2"

work="$(mktemp -d)"
jackpid=""
cleanup() {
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

echo "$failures failed"
[ "$failures" -eq 0 ]
