#!/usr/bin/env bash
# The wine session the Windows tests run in, always in the scratch prefix named by WINEPREFIX:
#   wine-session.sh prepare   creates the prefix if it does not exist yet (with the scratch HOME, so its
#                             Documents and the like are not links into a real home)
#   wine-session.sh start     starts one persistent wineserver and wine's services, detached from stdio
#   wine-session.sh stop      ends that wineserver and everything running under it
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-session.sh: WINEPREFIX must name a scratch wine prefix" >&2
  exit 2
fi
wine64="${TUBRIX_WINE64:-/usr/lib/wine/wine64}"
wineserver="${TUBRIX_WINESERVER:-/usr/lib/wine/wineserver}"
export WINEDEBUG="${WINEDEBUG:--all}"

case "${1:-}" in
  prepare)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine64" wineboot -i </dev/null >/dev/null 2>&1
      # No window waits for a window manager; a crash exits (status 5, backtrace on stderr) instead of
      # opening winedbg's dialog.
      "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
      "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1
      "$wineserver" -w
    fi
    ;;
  start)
    # Refused (and harmless) when a server for this prefix is up already.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    "$wine64" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-session.sh prepare|start|stop" >&2
    exit 2
    ;;
esac
