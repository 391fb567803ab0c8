#!/usr/bin/env bash
# Runs Tubrix-app.exe under wine (in the test run's scratch prefix and wine session): the command-line
# errors, --list-devices, --no-io, --screenshot, the clear line without any audio device, and a stream on
# WASAPI over an ALSA null device.
#   run_windows_app_test.sh APP WINE_RUN
set -uo pipefail
app="$1"
wine_run="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# Wine's ALSA driver reads the home's .asoundrc: an empty home has no sound device at all, one with the
# null device as default has devices whose streams run.
mkdir -p "$work/silent" "$work/null"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$work/null/.asoundrc"
run_rc() {
  local home="$1"; shift
  HOME="$home" timeout 120 "$wine_run" "$app" "$@" >"$work/out.txt" 2>&1
  rc=$?
  # Windows' text streams end lines with CR LF.
  out="$(tr -d '\r' <"$work/out.txt" | grep -v '^ALSA lib')"
}

run_rc "$work/silent" --rate abc --no-io
check "a bad --rate is refused clearly" test "$rc" -eq 2 -a -n "$(grep -F 'Invalid sample rate "abc"' <<<"$out")"
run_rc "$work/silent" --frobnicate
check "an unknown option is refused clearly" test "$rc" -eq 2 -a -n "$(grep -F 'Unknown option "--frobnicate"' <<<"$out")"

run_rc "$work/silent" --list-devices
check "--list-devices lists WASAPI, DirectSound and multimedia MIDI" \
  test "$rc" -eq 0 -a -n "$(grep -F 'Audio API wasapi' <<<"$out")" -a -n "$(grep -F 'Audio API ds' <<<"$out")" \
  -a -n "$(grep -F 'MIDI API winmm' <<<"$out")"
run_rc "$work/silent" --no-window --seconds 1
check "without any audio device: every API tried in one line each, and status 1" \
  test "$rc" -eq 1 -a "$(grep -c '^Tubrix-app: No usable audio device; tried wasapi, ds:' <<<"$out")" -eq 1 \
  -a -n "$(grep -E '^  wasapi: ' <<<"$out")" -a -n "$(grep -E '^  ds: ' <<<"$out")" -a -n "$(grep -F -- '--list-devices' <<<"$out")"

run_rc "$work/silent" --no-io --no-window --seconds 1
check "--no-io runs and ends cleanly" test "$rc" -eq 0 -a -n "$(grep -F 'running without audio (--no-io)' <<<"$out")"
check "a missing settings.ini in the local application-data folder is reported" \
  grep -q 'no preferences at C:\\users\\[^\\]*\\AppData\\Local/Tubrix/settings.ini' <<<"$out"

shot="$work/shot.png"
run_rc "$work/silent" --screenshot "$shot"
check "--screenshot writes a picture that is not blank" \
  test "$rc" -eq 0 -a -s "$shot" -a "$(python3 "$(dirname "$0")/png_colours.py" "$shot")" -gt 8

run_rc "$work/null" --list-devices
check "the null device shows on WASAPI" test "$rc" -eq 0 -a -n "$(grep -F '"Out: default"' <<<"$out")"
run_rc "$work/null" --audio-api wasapi --no-window --seconds 2
blocks="$(sed -n 's/^Tubrix-app: stopped after \([0-9]*\) audio blocks$/\1/p' <<<"$out")"
check "a WASAPI stream runs its callback" test "$rc" -eq 0 -a -n "$(grep -F 'playing through wasapi' <<<"$out")" \
  -a "${blocks:-0}" -gt 10 || echo "$out"
run_rc "$work/null" --audio-api ds --no-window --seconds 2
blocks="$(sed -n 's/^Tubrix-app: stopped after \([0-9]*\) audio blocks$/\1/p' <<<"$out")"
check "a DirectSound stream runs its callback" test "$rc" -eq 0 -a -n "$(grep -F 'playing through ds' <<<"$out")" \
  -a "${blocks:-0}" -gt 10

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
