#!/usr/bin/env bash
# The loopback HTTPS server for the Windows tests, which cannot start a Linux program from inside wine:
#   https_server_fixture.sh start <python> <server script> <folder>   starts it detached, waits for ready.json
#   https_server_fixture.sh stop <folder>                              ends it
set -euo pipefail
case "${1:-}" in
  start)
    python="$2" script="$3" folder="$4"
    rm -rf "$folder"
    mkdir -p "$folder"
    setsid "$python" "$script" --dir "$folder" --max-seconds 900 --max-requests 5000 \
      </dev/null >"$folder/server.log" 2>&1 &
    echo $! >"$folder/server.pid"
    for _ in $(seq 300); do
      [ -f "$folder/ready.json" ] && exit 0
      sleep 0.1
    done
    echo "the loopback HTTPS server did not start" >&2
    cat "$folder/server.log" >&2
    exit 1
    ;;
  stop)
    folder="$2"
    if [ -f "$folder/server.pid" ]; then
      kill "$(cat "$folder/server.pid")" 2>/dev/null || true
      rm -f "$folder/server.pid"
    fi
    ;;
  *)
    echo "usage: https_server_fixture.sh start|stop ..." >&2
    exit 2
    ;;
esac
