#!/usr/bin/env bash
# Renders the README's pictures with the program itself: the PLAY and EDIT pages in both themes, at
# three quarters of the editor's own size (the README shows them smaller still), on the embedded default
# design. Usage: scripts/make_screenshots.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
app="$build/platform/app/Tubrix-app"
out="$root/docs/images"
[ -x "$app" ] || { echo "make_screenshots.sh: build $app first (scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"
# A scratch home: the pictures show the defaults, not this machine's preferences or user presets.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
for page in play edit; do
  for theme in light dark; do
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      "$app" --screenshot "$out/$page-$theme.png" --page "$page" --theme "$theme" --size 1044x587 2>/dev/null
    echo "$out/$page-$theme.png"
  done
done
