#!/usr/bin/env bash
# Cuts the editor's fallback faces out of two Debian fonts (scripts/packages/fonts.txt): DejaVu Sans for
# other alphabets and symbols, Droid Sans Fallback for Chinese, Japanese and Korean. Safe to run again: does
# nothing when both files are there and valid.
# Result: <repo>/node_modules/.tubrix-fonts/tubrix-fallback-{scripts,cjk}.ttf (ignored by git).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="$repo/node_modules/.tubrix-fonts"

# A TrueType file starts with the sfnt version 0x00010000 (or 'true').
is_truetype() {
  [ -s "$1" ] || return 1
  local magic
  magic="$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')"
  [ "$magic" = "00010000" ] || [ "$magic" = "74727565" ]
}

# name, source font, the code points it supplies
subset() {
  local name="$1" src="$2" unicodes="$3"
  local dst="$out/$name.ttf"
  is_truetype "$dst" && return 0
  if [ ! -f "$src" ]; then
    echo "fallback_fonts.sh: $src is missing; install the packages in scripts/packages/fonts.txt" >&2
    exit 1
  fi
  mkdir -p "$out"
  /usr/bin/python3 -m fontTools.subset "$src" --unicodes="$unicodes" \
      --layout-features='' --no-hinting --flavor= --output-file="$dst.tmp" 2>/dev/null
  mv "$dst.tmp" "$dst"
  if ! is_truetype "$dst"; then
    echo "fallback_fonts.sh: $dst is not a TrueType file" >&2
    exit 1
  fi
  echo "Fallback font ready: $dst"
}

# Latin Extended-B to Armenian (IPA, Greek, Cyrillic), Georgian, Latin Extended Additional with Greek
# Extended, and the symbol blocks (super- and subscripts, currency, letterlike, arrows, mathematics,
# technical, enclosed, box drawing, shapes, dingbats). Hebrew and Arabic are left out: drawn without
# shaping or right-to-left order they would misspell every word.
subset tubrix-fallback-scripts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  "U+0180-058F,U+10A0-10FF,U+1E00-1FFF,U+2070-23FF,U+2460-27BF"
# Hangul Jamo, CJK punctuation, kana, Hangul compatibility Jamo, CJK ideographs, Hangul syllables and the
# full-width forms.
subset tubrix-fallback-cjk /usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf \
  "U+1100-11FF,U+3000-30FF,U+3130-318F,U+4E00-9FFF,U+AC00-D7A3,U+FF00-FFEF"
