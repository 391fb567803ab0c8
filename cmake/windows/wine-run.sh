#!/usr/bin/env bash
# Runs a Windows program of the build under wine64, in the scratch prefix the test run set up
# (scripts/test-windows.sh): never in the user's own ~/.wine.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX must name a scratch wine prefix (see scripts/test-windows.sh)" >&2
  exit 2
fi
exec "${TUBRIX_WINE64:-/usr/lib/wine/wine64}" "$@"
