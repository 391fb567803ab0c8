#!/usr/bin/env bash
# The program a user starts asks for the latest version: Tubrix-app, pointed at a loopback HTTPS server
# of its own through the test rig's endpoint setting, makes exactly the request a user's copy makes. The
# server announces a newer version: a --screenshot run, which nobody looks at, leaves the day's notice
# alone, and a window opened afterwards shows it; only answering its box records the day.
#   run_update_check_test.sh APP SERVER_SCRIPT
set -uo pipefail
app="$1"
server_script="$2"

work="$(mktemp -d)"
serverpid=""
apppid=""
xpid=""
cleanup() {
  [ -n "$apppid" ] && kill "$apppid" 2>/dev/null
  [ -n "$serverpid" ] && kill "$serverpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

unset DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$work/server"

python3 "$server_script" --dir "$work/server" --max-seconds 150 --max-requests 20 &
serverpid=$!
for _ in $(seq 1 300); do [ -s "$work/server/ready.json" ] && break; sleep 0.1; done
if [ ! -s "$work/server/ready.json" ]; then echo "FAILED: the loopback HTTPS server did not start"; exit 1; fi
read -r port ca < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["good"], r["ca"])' \
  "$work/server/ready.json")

TUBRIX_UPDATE_TEST_PORT="$port" TUBRIX_UPDATE_TEST_CA="$ca" "$app" --no-io >"$work/app.log" 2>&1 &
apppid=$!
for _ in $(seq 1 200); do [ -s "$work/server/requests.log" ] && break; sleep 0.05; done
# The answer is a few bytes away; stop the program once its check has read them, not in the middle.
sleep 1
kill -TERM "$apppid"
status=0; wait "$apppid" || status=$?
apppid=""

failures=0
if [ "$(cat "$work/server/requests.log")" = "/downloads/latest_version.json Tubrix/1.0" ]; then
  echo "ok: the program asked once, at the published path, as Tubrix/1.0"
else
  echo "FAILED: the server saw:"; cat "$work/server/requests.log"; failures=$((failures + 1))
fi
if [ "$status" -eq 0 ]; then echo "ok: SIGTERM ends the program with status 0"; else
  echo "FAILED: status $status after SIGTERM"; cat "$work/app.log"; failures=$((failures + 1)); fi

# The day's notice is the settings file's date.
settings="$XDG_DATA_HOME/Brenvale.Tubrix.settings.json"
notice_date() {
  [ -s "$settings" ] || return 0
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("lastUpdateNoticeDate", ""))' "$settings"
}
today="$(date +%Y-%m-%d)"
requests() { wc -l <"$work/server/requests.log"; }
rm -f "$settings"

# A picture of the editor: no window, so no notice is shown and none is recorded.
asked="$(requests)"
TUBRIX_UPDATE_TEST_PORT="$port" TUBRIX_UPDATE_TEST_CA="$ca" "$app" --screenshot "$work/shot.png" \
  >"$work/shot.log" 2>&1
status=$?
if [ "$status" -eq 0 ] && [ -s "$work/shot.png" ]; then echo "ok: the screenshot run wrote its picture"; else
  echo "FAILED: the screenshot run ended with status $status"; cat "$work/shot.log"; failures=$((failures + 1)); fi
if [ "$(notice_date)" != "$today" ]; then echo "ok: the screenshot run left the day's notice unused"; else
  echo "FAILED: the screenshot run recorded today's notice, which nobody saw"; failures=$((failures + 1)); fi

# A window opened later the same day shows the notice; answering its box records the day.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1700x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  exec 3>&-
  export DISPLAY=":$(head -n1 "$work/display")"
  # The window's GL context ends with the window and Mesa then unloads its driver before the sanitizer
  # build's leak check runs; this run is about the notice.
  asked="$(requests)"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" TUBRIX_UPDATE_TEST_PORT="$port" \
    TUBRIX_UPDATE_TEST_CA="$ca" "$app" --no-io --seconds 60 >"$work/window.log" 2>&1 &
  apppid=$!
  win=""
  for _ in $(seq 1 300); do
    win="$(xdotool search --name '^Tubrix$' 2>/dev/null | head -n1)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  for _ in $(seq 1 100); do [ "$(requests)" -gt "$asked" ] && break; sleep 0.1; done
  # The answer is read and the next idle ticks open the box.
  sleep 1.5
  if [ -n "$win" ] && [ "$(notice_date)" != "$today" ]; then
    echo "ok: the window opened, and its notice is not recorded before it is answered"; else
    echo "FAILED: no window, or the notice was recorded unseen"; failures=$((failures + 1)); fi
  xdotool key --delay 40 Return
  for _ in $(seq 1 50); do [ "$(notice_date)" = "$today" ] && break; sleep 0.1; done
  if [ "$(notice_date)" = "$today" ]; then echo "ok: answering the window's notice records today"; else
    echo "FAILED: the notice date after the window's box is \"$(notice_date)\""; cat "$work/window.log"
    failures=$((failures + 1)); fi
  kill -TERM "$apppid"; wait "$apppid" 2>/dev/null; apppid=""
else
  echo "skipped: the window's notice (no Xvfb or xdotool)"
fi
exit $((failures > 0))
