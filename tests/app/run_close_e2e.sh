#!/usr/bin/env bash
# Closes the stand-alone program's window with unsaved changes, on a private X server, as a person would:
# an edit, then the close button: Cancel keeps the program, No ends it with status 0 and writes nothing;
# in a second run Yes saves through the file dialog, then the program ends.
#   run_close_e2e.sh APP CLOSE_WINDOW
set -uo pipefail
app="$1"
closer="$2"

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done

work="$(mktemp -d)"
xpid=""
apppid=""
cleanup() {
  if [ -n "$apppid" ]; then kill "$apppid" 2>/dev/null; wait "$apppid" 2>/dev/null; fi
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
eventually() {
  for _ in $(seq 1 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Closing the window ends the GL context, and Mesa then unloads its driver before the sanitizer build's
# leak check runs, which leaves that check with the driver's allocations and no module to suppress them by.
# This run is about the close question; leaks of our own window code are checked by the window tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1700x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
exec 3>&-
if [ ! -s "$work/display" ]; then echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; fi
export DISPLAY=":$(head -n1 "$work/display")"

# The file dialog's stand-in: notes how it was asked, talks on its error output as desktop libraries do,
# and answers with a new file.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<ZEN
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/zenity.args"
for i in 1 2 3; do echo "(zenity:1): dconf-WARNING **: unable to open file" >&2; done
echo "$work/saved.tbx"
ZEN
chmod +x "$work/bin/zenity"

# The factory presets beside the program, which no answer may change.
factory="$(dirname "$app")/Resources/Presets"
factory_sum() { find "$factory" -type f -print0 2>/dev/null | sort -z | xargs -0 -r md5sum; }
factory_before="$(factory_sum)"

win=""
start_app() {
  PATH="$work/bin:$PATH" "$app" --no-io --seconds 120 --settings "$work/settings.ini" >"$work/app.log" 2>&1 &
  apppid=$!
  win=""
  for _ in $(seq 1 300); do
    win="$(xdotool search --name '^Tubrix$' 2>/dev/null | head -n1)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "FAILED: the editor window did not open"; cat "$work/app.log"; exit 1; fi
  sleep 1
}
running() { kill -0 "$apppid" 2>/dev/null; }
ended() { ! running; }
# An edit: the PLAY page's Gain slider dragged to a tenth (layout at the reference size 1392 x 783).
edit() {
  xdotool mousemove --window "$win" 820 206 mousedown 1 mousemove --window "$win" 600 206 mouseup 1
  sleep 0.5
}
close_window() { "$closer" "$win"; sleep 0.7; }
keys() { xdotool key --delay 40 "$@"; sleep 0.5; }
exit_status() { wait "$apppid"; local rc=$?; apppid=""; echo "$rc"; }

# 1. Cancel keeps the program; No ends it with status 0 and leaves every file as it was.
start_app
edit
close_window
check "closing with unsaved changes asks instead of ending" running
keys Escape # Cancel
sleep 0.5
check "Cancel keeps the program running" running
close_window
check "closing again asks again" running
keys n # No
check "No ends the program" eventually ended
check "with status 0" [ "$(exit_status)" = 0 ]
check "No writes no file" [ ! -e "$work/saved.tbx" ]
check "the factory presets are untouched" [ "$(factory_sum)" = "$factory_before" ]
check "the dialog program was not asked" [ ! -e "$work/zenity.args" ]

# 2. Yes on a changed factory preset saves it through SAVE AS, then the program ends.
start_app
edit
close_window
check "the second run asks too" running
keys y # Yes
check "Yes saves, then ends the program" eventually ended
check "with status 0" [ "$(exit_status)" = 0 ]
check "the design file was written" grep -q '"name"' "$work/saved.tbx"
check "the file dialog was attached to the program's window" grep -qx -- "--attach=$((win))" "$work/zenity.args"
check "the dialog program's chatter stayed out of the program's output" bash -c "! grep -q dconf '$work/app.log'"
check "the factory presets are still untouched" [ "$(factory_sum)" = "$factory_before" ]

# 3. Without unsaved changes the window closes at once.
start_app
close_window
check "an unchanged design closes at once" eventually ended
check "with status 0" [ "$(exit_status)" = 0 ]

if [ "$failures" -ne 0 ]; then
  cat "$work/app.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
