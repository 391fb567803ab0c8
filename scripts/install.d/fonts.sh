#!/usr/bin/env bash
# Fetches the Iosevka web fonts from npm and converts the two faces the editor uses to TrueType.
# Safe to run again: does nothing when both .ttf files are already there and valid.
# Result: <repo>/node_modules/.tubrix-fonts/iosevka-latin-{400,700}-normal.ttf and the package's licence,
# iosevka-LICENSE, which the build puts into the notices it ships (all ignored by git).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="$repo/node_modules/.tubrix-fonts"
faces=(iosevka-latin-400-normal iosevka-latin-700-normal)
version="5.3.0"

# A TrueType file starts with the sfnt version 0x00010000 (or 'true').
is_truetype() {
  [ -s "$1" ] || return 1
  local magic
  magic="$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')"
  [ "$magic" = "00010000" ] || [ "$magic" = "74727565" ]
}

all_there=1
for f in "${faces[@]}"; do
  is_truetype "$out/$f.ttf" || all_there=0
done
[ -s "$out/iosevka-LICENSE" ] || all_there=0
if [ "$all_there" -eq 1 ]; then
  exit 0
fi

pkg="$repo/node_modules/@fontsource/iosevka"
if [ ! -f "$pkg/files/${faces[0]}.woff" ] || [ ! -f "$pkg/files/${faces[1]}.woff" ]; then
  echo "Fetching @fontsource/iosevka@$version from npm"
  log="$(mktemp)"
  if ! (cd "$repo" && npm install --no-save --no-package-lock --no-audit --no-fund --ignore-scripts \
      --prefix "$repo" "@fontsource/iosevka@$version") >"$log" 2>&1; then
    # npm's own report runs to dozens of lines; its code and first message are what tell the user what to do.
    code="$(sed -n 's/^npm \(ERR!\|error\) code \(.*\)$/\2/p' "$log" | head -n 1)"
    reason="$(sed -n 's/.*failed, reason: //p' "$log" | head -n 1)"
    [ -n "$reason" ] || reason="$(sed -n 's/^npm \(ERR!\|error\) //p' "$log" \
      | grep -vE '^(code|errno|syscall) |^ *$|^ +at ' | head -n 1)"
    registry="$(npm config get registry 2>/dev/null || echo "the npm registry")"
    echo "fonts.sh: could not fetch @fontsource/iosevka@$version from $registry: ${code:+$code: }${reason:-npm failed}." \
      "Check the network or proxy, and that this machine trusts the registry's certificate" \
      "(local CAs go in /usr/local/share/ca-certificates, then update-ca-certificates). npm's full output: $log" >&2
    exit 1
  fi
  rm -f "$log"
fi

mkdir -p "$out"
for f in "${faces[@]}"; do
  src="$pkg/files/$f.woff"
  if [ ! -f "$src" ]; then
    echo "fonts.sh: $src is missing after the npm install" >&2
    exit 1
  fi
  # Keep the characters the editor can show (ASCII, Latin-1, Latin Extended-A, punctuation, arrows):
  # the full face is several megabytes of glyphs the editor never draws.
  /usr/bin/python3 -m fontTools.subset "$src" \
      --unicodes="U+0020-007E,U+00A0-017F,U+2000-206F,U+2190-2193,U+2212" \
      --layout-features='' --no-hinting --flavor= \
      --output-file="$out/$f.ttf.tmp"
  mv "$out/$f.ttf.tmp" "$out/$f.ttf"
  if ! is_truetype "$out/$f.ttf"; then
    echo "fonts.sh: $out/$f.ttf is not a TrueType file" >&2
    exit 1
  fi
done
# The fonts travel with their licence: without it the build refuses to assemble the notices it ships.
if [ ! -s "$pkg/LICENSE" ]; then
  echo "fonts.sh: $pkg/LICENSE is missing after the npm install" >&2
  exit 1
fi
cp "$pkg/LICENSE" "$out/iosevka-LICENSE.tmp"
mv "$out/iosevka-LICENSE.tmp" "$out/iosevka-LICENSE"
echo "Fonts ready in $out"
