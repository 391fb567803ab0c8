#!/usr/bin/env bash
# Runs Tubrix-app.exe under wine (in the test run's scratch prefix and wine session): the command-line
# errors, --help, --list-devices, --no-io, --screenshot, the clear line without any audio device, a stream
# on WASAPI over an ALSA null device, settings files with bad lines or saved by Notepad, non-ASCII
# arguments and profile names, and the windowed program's output in the console it is started from.
#   run_windows_app_test.sh APP WINE_RUN CONSOLE_PARENT
set -uo pipefail
app="$1"
wine_run="$2"
console_parent="$3"
# Wine reads the arguments it is given in the locale's encoding: UTF-8 here, whatever the caller's.
export LC_ALL=C.UTF-8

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
check "a missing settings.ini in the local application-data folder is reported, with Windows' separators" \
  grep -q 'no preferences at C:\\users\\[^\\]*\\AppData\\Local\\Tubrix\\settings.ini;' <<<"$out"

run_rc "$work/silent" --help
check "--help names Windows' audio APIs and preferences file, nothing of Linux" \
  test "$rc" -eq 0 -a -n "$(grep -F 'wasapi (WASAPI) or ds (DirectSound)' <<<"$out")" \
  -a -n "$(grep -F '%LOCALAPPDATA%\Tubrix\settings.ini' <<<"$out")" -a -z "$(grep -E 'jack|pulse|alsa|~/' <<<"$out")"

# A settings.ini with bad lines, or saved by Notepad, still lets the program start.
run_app() { run_rc "$work/silent" "$@"; }
app_path() { printf 'Z:%s' "$1"; }
. "$(dirname "$0")/settings_start_cases.sh"
settings_start_checks "$work"

# Non-ASCII names in the arguments arrive whole: the preferences file in a folder "ü dir" and a device name.
mkdir -p "$work/ü dir"
run_rc "$work/silent" --settings "Z:$work/ü dir/settings.ini" --input "Eingang ü" --save-settings --no-io \
  --no-window --seconds 0.5
check "--settings in a non-ASCII folder with --save-settings writes the file there" \
  test "$rc" -eq 0 -a -f "$work/ü dir/settings.ini" -a -n "$(grep -F 'input = Eingang ü' "$work/ü dir/settings.ini" 2>/dev/null)"
check "the message names the non-ASCII folder as it is, with Windows' separators" \
  test -n "$(grep -aF "no preferences at Z:${work//\//\\}\\ü dir\\settings.ini;" <<<"$out")"
check "nothing was written under a misspelled name" test "$(ls "$work" | grep -c 'dir$')" -eq 1
run_rc "$work/silent" --screenshot "Z:$work/ü dir/Bild ö.png"
check "--screenshot writes into a non-ASCII name" \
  test "$rc" -eq 0 -a "$(head -c 8 "$work/ü dir/Bild ö.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a"
run_rc "$work/null" --audio-api wasapi --output "Ausgang ü" --no-window --seconds 1
check "a non-ASCII --output name reaches the device search whole" \
  test "$rc" -eq 1 -a -n "$(grep -aF 'tried "Ausgang ü"' <<<"$out")"

# A profile folder with accented letters (C:\users\Jürgen Ødegård): the local application-data folder is
# pointed there for this one run, as for such an account, and put back afterwards.
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
profile="$WINEPREFIX/drive_c/users/Jürgen Ødegård"
mkdir -p "$profile/AppData/Local"
restore_profile() {
  "$wine_run" reg add "$shell_folders" /v 'Local AppData' /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Local' /f \
    </dev/null >/dev/null 2>&1
  rm -rf "$profile"
}
trap 'restore_profile; rm -rf "$work"' EXIT
"$wine_run" reg add "$shell_folders" /v 'Local AppData' /t REG_EXPAND_SZ /d 'C:\users\Jürgen Ødegård\AppData\Local' \
  /f </dev/null >/dev/null 2>&1
others="$(ls "$WINEPREFIX/drive_c/users" | grep -vFx 'Jürgen Ødegård')"
run_rc "$work/silent" --save-settings --no-io --no-window --seconds 0.5
check "--save-settings in a non-ASCII profile writes its settings.ini" \
  test "$rc" -eq 0 -a -f "$profile/AppData/Local/Tubrix/settings.ini" \
  -a -n "$(grep -F 'no preferences at C:\users\Jürgen Ødegård\AppData\Local\Tubrix\settings.ini;' <<<"$out")"
check "no profile folder under a misspelled name" \
  test "$(ls "$WINEPREFIX/drive_c/users" | grep -vFx 'Jürgen Ødegård')" = "$others"
restore_profile
trap 'rm -rf "$work"' EXIT

# A windowed program: no console of its own from Explorer; started from a console, its output goes there.
subsystem="$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
print(struct.unpack_from("<H", data, pe + 24 + 68)[0] if data[pe:pe + 4] == b"PE\0\0" else -1)' "$app")"
check "the program is a windowed (GUI subsystem) program" test "$subsystem" -eq 2
for how in attached detached; do
  HOME="$work/silent" timeout 120 "$wine_run" "$console_parent" "$how" "$app" --help >"$work/console.txt" 2>&1
  console="$(tr -d '\r' <"$work/console.txt")"
  check "started from a console ($how), --help shows there" \
    test -n "$(grep -Fx 'exit=0' <<<"$console")" -a -n "$(grep -F 'Usage: Tubrix-app [options]' <<<"$console")" \
    -a -n "$(grep -F '%LOCALAPPDATA%\Tubrix\settings.ini' <<<"$console")"
done
HOME="$work/silent" timeout 120 "$wine_run" "$console_parent" detached "$app" --rate abc >"$work/console.txt" 2>&1
console="$(tr -d '\r' <"$work/console.txt")"
check "started from a console, an error shows there with status 2" \
  test -n "$(grep -Fx 'exit=2' <<<"$console")" -a -n "$(grep -F 'Invalid sample rate "abc"' <<<"$console")"
HOME="$work/silent" timeout 120 "$wine_run" "$console_parent" detached "$app" --settings "Z:$work/ü dir/none.ini" \
  --no-io --no-window --seconds 0.5 >"$work/console.txt" 2>&1
console="$(tr -d '\r' <"$work/console.txt")"
check "non-ASCII text shows in the console as it is" \
  test -n "$(grep -Fx 'exit=0' <<<"$console")" -a -n "$(grep -F '\ü dir\none.ini;' <<<"$console")"

shot="$work/shot.png"
run_rc "$work/silent" --screenshot "$shot"
check "--screenshot writes a picture that is not blank" \
  test "$rc" -eq 0 -a -s "$shot" -a "$(python3 "$(dirname "$0")/png_colours.py" "$shot")" -gt 8
run_rc "$work/silent" --screenshot "$shot" --size 100x100
size="$(python3 -c 'import struct,sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1],"rb").read(24)[16:24]))' "$shot")"
check "--size below the editor's limits says so in one line and gives the smallest editor" \
  test "$rc" -eq 0 -a "$size" = 464x261 \
  -a "$(grep -c '^Tubrix-app: --size 100x100 is outside the editor.s limits; the screenshot is 464x261\.$' <<<"$out")" -eq 1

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
