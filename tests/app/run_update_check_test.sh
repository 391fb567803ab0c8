#!/usr/bin/env bash
# The program a user starts asks for the latest version: Tubrix-app, pointed at a loopback HTTPS server
# of its own through the test rig's endpoint setting, makes exactly the request a user's copy makes.
#   run_update_check_test.sh APP SERVER_SCRIPT
set -uo pipefail
app="$1"
server_script="$2"

work="$(mktemp -d)"
serverpid=""
apppid=""
cleanup() {
  [ -n "$apppid" ] && kill "$apppid" 2>/dev/null
  [ -n "$serverpid" ] && kill "$serverpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

unset DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$work/server"

python3 "$server_script" --dir "$work/server" --max-seconds 60 --max-requests 20 &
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
exit $((failures > 0))
