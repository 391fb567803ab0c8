#!/usr/bin/env bash
# Works the stand-alone program's editor as a person would, on a private X server: moves a user control on
# PLAY, switches theme and page, drags a DNA slider, picks a DNA block preset, copies DNA, types a script,
# loads a reference dataset through the file dialog and copies the plot data, scrolls a long script with
# the wheel, hides and shows a plot and clicks its stage-curve toggle, and resizes the window to its
# limits. Screens are checked at probe pixels, copied texts through the clipboard.
#   run_editor_e2e.sh APP PROBE
set -uo pipefail
app="$1"
probe="$2"

for tool in Xvfb xdotool xclip; do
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

# Nothing of the real user's folders is touched.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"

# A private display on a free number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1700x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
exec 3>&-
if [ ! -s "$work/display" ]; then echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; fi
export DISPLAY=":$(head -n1 "$work/display")"

# The file dialog's stand-in: answers with the reference dataset and notes how it was asked.
mkdir -p "$work/bin"
printf 'x,y\n20,1\n10,2\n' >"$work/reference.csv"
cat >"$work/bin/zenity" <<ZEN
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/zenity.args"
echo "$work/reference.csv"
ZEN
chmod +x "$work/bin/zenity"

# 0. A picture of the EDIT page in the dark theme at a chosen size, made before the window opens: the PNG
# has that size, and the theme it was drawn in stays this picture's only (the window below starts light).
"$app" --screenshot "$work/edit-dark.png" --page edit --theme dark --size 700x394 --settings "$work/settings.ini" \
  >"$work/screenshot.log" 2>&1
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
check "--screenshot --size 700x394 writes a 700 x 394 picture" test "$(png_size "$work/edit-dark.png")" = "700x394"
check "--theme dark is not kept in the preferences" bash -c "! grep -rqs '\"dark\"' '$XDG_CONFIG_HOME' '$XDG_DATA_HOME' '$HOME'"

PATH="$work/bin:$PATH" "$app" --no-io --seconds 120 --settings "$work/settings.ini" >"$work/app.log" 2>&1 &
apppid=$!
win=""
for _ in $(seq 1 300); do
  win="$(xdotool search --name '^Tubrix$' 2>/dev/null | head -n1)"
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then echo "FAILED: the editor window did not open"; cat "$work/app.log"; exit 1; fi
xdotool windowfocus "$win" 2>/dev/null
sleep 1

# Window position on the screen, for the probes.
eval "$(xdotool getwindowgeometry --shell "$win")"
ox=$X
oy=$Y

pixel() { # pixel X Y (window coordinates): "R G B"
  "$probe" $((ox + $1)) $((oy + $2))
}
near() { # near "R G B" R G B: each channel within 12
  local a=($1)
  local d
  for i in 0 1 2; do
    d=$((a[i] - $((i == 0 ? $2 : (i == 1 ? $3 : $4)))))
    [ "${d#-}" -le 12 ] || return 1
  done
}
differs() { ! near "$@"; }
# A repaint or a clipboard answer may take a moment, more so in a sanitized build: conditions are given
# up to three seconds to come true.
eventually() {
  for _ in $(seq 1 30); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
pixel_near() { near "$(pixel "$1" "$2")" "$3" "$4" "$5"; }   # pixel_near X Y R G B
pixel_differs() { ! pixel_near "$@"; }
click() { xdotool mousemove --window "$win" "$1" "$2" click "${3:-1}"; sleep 0.3; }
drag() { xdotool mousemove --window "$win" "$1" "$2" mousedown 1 mousemove --window "$win" "$3" "$2" mouseup 1; sleep 0.3; }
keys() { xdotool key --delay 40 "$@"; sleep 0.3; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# Colours of the light theme (the window background, the accent of filled bars) and the dark background.
light="201 201 201"
dark="40 43 46"
accent="213 188 112"

# Layout at the reference size 1392 x 783: the top bar's grid is 2072 columns by 102 rows over 68.525
# units, so one column and one row are 0.6718 units. Switch row 5..95; theme columns 337.8..388.0, page
# columns 503.3..553.5; the upper half of a switch is light / PLAY, the lower dark / EDIT.
theme_x=244
page_x=355
upper_y=17
lower_y=50
# PLAY list: x 250.56..1141.44 from y 131.165, rows of 43.065 at a pitch of 53.065. A slider's value bar
# runs from 551.55 to 1089.44 (the 0.33 name column plus 7, to 52 before the row's end).
bar_l=552
bar_w=537
row2_y=206

# 1. The start page is PLAY with the factory design's controls; Gain stands at 75.
check "PLAY shows the Gain slider filled to three quarters" eventually pixel_near $((bar_l + bar_w / 2)) $row2_y $accent
drag $((bar_l + bar_w / 2)) $row2_y $((bar_l + bar_w / 10))
check "dragging Gain to a tenth empties the rest of its bar" eventually pixel_near $((bar_l + bar_w / 2)) $row2_y $light
check "and keeps its first tenth filled" eventually pixel_near $((bar_l + bar_w / 20)) $row2_y $accent

# 2. Theme: the lower half is dark, the upper light.
click $theme_x $lower_y
sleep 0.3
check "the dark theme darkens the page" eventually pixel_near 100 500 $dark
click $theme_x $upper_y
sleep 0.3
check "the light theme comes back" eventually pixel_near 100 500 $light

# 3. EDIT, where the DNA boxes stand on the left: the tone stack's first row (dna44) and its menu button.
click $page_x $lower_y
check "EDIT replaces the empty PLAY background on the left" eventually pixel_differs 100 500 $light
drag 360 266 100
click 25 268
keys Down Down Return # Copy DNA
clipboard_starts_with_zero() { [[ "$(clipboard)" =~ ^0\ [0-9] ]]; }
check "dragging dna44 to its left end and copying gives byte 0 first" eventually clipboard_starts_with_zero

click 25 268
keys Down Right Down Return # Set Tone Stack to > Default
click 25 268
keys Down Down Return # Copy DNA
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
check "the tone stack Default preset copies as its sixteen bytes" \
  eventually clipboard_is "97 64 97 122 143 143 79 112 84 64 112 97 97 125 97 135"

# 4. A new script typed into the script editor, then copied whole through its menu.
click 679 368
keys ctrl+a
xdotool type --delay 20 'slider: "Drive"'
keys Return
xdotool type --delay 20 'gain = x'
sleep 0.3
click 679 368 3
keys Down Down Return # Copy all
check "the typed script is the script" eventually clipboard_is $'slider: "Drive"\ngain = x'

# A line the script language does not know: its line is marked in the error colour, and goes again once
# the line is deleted. The script's lines stand in the column right of the gutter, from y 100 to 200.
error_line="255 183 183"
column_has() { # column_has X Y0 Y1 R G B: some pixel of the column is that colour
  local args=() y
  for ((y = $2; y < $3; y += 2)); do args+=($((ox + $1)) $((oy + y))); done
  "$probe" "${args[@]}" | while read -r r gg b; do near "$r $gg $b" "$4" "$5" "$6" && exit 0; done; return $?
}
column_lacks() { ! column_has "$@"; }
click 679 368
keys End Return
xdotool type --delay 20 'nonsense'
check "an unknown line is marked as the script's error" eventually column_has 800 100 200 $error_line
xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
check "deleting it clears the mark" eventually column_lacks 800 100 200 $error_line

# 5. A reference dataset for the tone-stack plot through the file dialog, then the plot data copied.
click 1155 428 3
keys Down Down Return # Load reference dataset
check "the file dialog offered csv, txt and tsv" eventually grep -q -- '--file-filter=\*.csv \*.txt \*.tsv' "$work/zenity.args"
click 1155 428 3
keys Down Return # Copy dataset to clipboard
export_taken() { clipboard >"$work/export.txt" && grep -q '^# REFERENCE$' "$work/export.txt"; }
eventually export_taken
printf '# REFERENCE\n10,2\n20,1\n\n' >"$work/reference_block.txt"
check "the export ends with the sorted reference block" \
  bash -c "tail -c 23 '$work/export.txt' | cmp -s - '$work/reference_block.txt'"
check "the export holds the four tone-stack curves" \
  bash -c "[ \"\$(grep -c -E '^# TONE_(0|100|50|CURRENT)\$' '$work/export.txt')\" = 4 ]"

# 6. Back to PLAY: one row now, for the one control of the typed script.
click $page_x $upper_y
check "PLAY shows the new script's single row" eventually pixel_differs 300 152 $light
check "and no second row" eventually pixel_near 300 $row2_y $light

# 7. A long script pasted on EDIT leaves the caret on its last line; the wheel still scrolls the view away
# from it and back. Thirty comment lines long enough to reach x 800 come first, thirty short ones last: the
# column at x 800 holds text only while the view shows the top. The script area runs from y 113.65 to
# 483.75 in lines of 18.2.
click $page_x $lower_y
long_script="$( { for i in $(seq 1 30); do printf '# %s\n' "$(printf 'x%.0s' $(seq 1 52))"; done
                  for i in $(seq 1 29); do printf '# a\n'; done; printf '# a'; } )"
printf '%s' "$long_script" | xclip -i -selection clipboard
click 679 368
keys ctrl+a ctrl+v
column_dark() { # column_dark X Y0 Y1: some pixel of the column is text-dark
  local args=() y
  for ((y = $2; y < $3; y += 2)); do args+=($((ox + $1)) $((oy + y))); done
  "$probe" "${args[@]}" | while read -r r gg b; do [ "$r" -lt 90 ] && [ "$gg" -lt 90 ] && [ "$b" -lt 90 ] && exit 0; done
  return $?
}
column_clear() { ! column_dark "$@"; }
check "the pasted script shows its short last lines around the caret" eventually column_clear 800 116 480
xdotool mousemove --window "$win" 679 300 click --repeat 15 --delay 30 4
check "the wheel scrolls up to the long first lines though the caret stays on the last" eventually column_dark 800 116 480
xdotool mousemove --window "$win" 679 300 click --repeat 15 --delay 30 5
check "and back down to the short ones" eventually column_clear 800 116 480

# 8. PRE LIN hidden and shown again: its stage-1 swatch answers a click at once. The plot's toggle button
# is at (936, 84); the swatch of stage 1 at (1087, 108), drawn in the stage's colour while its curve shows.
stage1="104 130 157"
toggle_on_colour="$(pixel 900 84)"
click 936 84
check "PRE LIN's button shows it hidden" eventually pixel_differs 900 84 $toggle_on_colour
click 936 84
check "PRE LIN shown again with its stage-1 swatch" eventually pixel_near 1087 108 $stage1
click 1087 108
check "a click on the swatch turns the stage-1 curve off" eventually pixel_differs 1087 108 $stage1
click 1087 108
check "and a second one back on" eventually pixel_near 1087 108 $stage1
click $page_x $upper_y

# 9. The window at its smallest and back: the editor keeps drawing and answering.
xdotool windowsize "$win" 464 261
sleep 0.5
check "at 464 x 261 the editor still draws its page" eventually pixel_near 60 200 $light
xdotool windowsize "$win" 1392 783
sleep 0.5
click $theme_x $lower_y
check "after resizing back the theme switch still answers" eventually pixel_near 100 500 $dark

if ! kill -0 "$apppid" 2>/dev/null; then echo "FAILED: the program ended early"; cat "$work/app.log"; failures=$((failures + 1)); fi
if [ "$failures" -ne 0 ]; then
  "$probe" --png "${TUBRIX_E2E_SCREENSHOT:-/tmp/tubrix-editor-e2e.png}" 2>/dev/null
  echo "$failures check(s) failed; last screen in ${TUBRIX_E2E_SCREENSHOT:-/tmp/tubrix-editor-e2e.png}"
  exit 1
fi
echo "all checks passed"
