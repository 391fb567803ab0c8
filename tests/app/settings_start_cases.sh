# The program starts whatever its settings.ini holds: sourced by the start-up tests of each system
# (run_jack_test.sh, run_windows_app_test.sh). The caller defines
#   check DESCRIPTION COMMAND...   counts a failed check
#   run_app ARGS...                runs the program, sets $rc and $out (its output, CR LF as LF)
#   app_path UNIX_PATH             prints the path as the program is given it
# and calls settings_start_checks WORK_FOLDER.

# Bad lines, each with what its one note says after "line 3 ignored: ". Each sits between good lines: the
# program must start with 44100 Hz and 128 frames from them.
settings_bad_lines=(
  'rate = 0'                 'Invalid sample rate "0"'
  'buffer = x'               'Invalid buffer size "x"'
  'input_channel = -3'       'Invalid input channel "-3"'
  'a line without a sign'    'expected key = value.'
  $'\x93\xc7\x01\xff\x7f\x80' 'expected key = value.'
)

# write_settings FILE ENCODING TEXT: the text as UTF-8, UTF-8 with a byte-order mark, or UTF-16 LE or BE
# with one (Windows' Notepad), with Windows' line ends for the last three.
write_settings() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, encoding, text = sys.argv[1], sys.argv[2], sys.argv[3].encode("utf-8", "surrogateescape")
if encoding != "utf-8":
    text = text.replace(b"\n", b"\r\n")
data = {
    "utf-8": lambda t: t,
    "utf-8-bom": lambda t: b"\xef\xbb\xbf" + t,
    "utf-16-le": lambda t: b"\xff\xfe" + t.decode("utf-8").encode("utf-16-le"),
    "utf-16-be": lambda t: b"\xfe\xff" + t.decode("utf-8").encode("utf-16-be"),
}[encoding](text)
open(path, "wb").write(data)
PY
}

settings_start_checks() {
  local dir="$1/settings-cases" i=0 file bad expected shown
  mkdir -p "$dir"
  while [ "$i" -lt "${#settings_bad_lines[@]}" ]; do
    bad="${settings_bad_lines[$i]}"
    expected="${settings_bad_lines[$((i + 1))]}"
    file="$dir/bad-$i.ini"
    write_settings "$file" utf-8 $'[audio]\nrate = 44100\n'"$bad"$'\nbuffer = 128\n'
    cp "$file" "$file.before"
    run_app --settings "$(app_path "$file")" --no-io --no-window --seconds 0.5
    shown="$(printf '%s' "$bad" | LC_ALL=C tr -c '[:print:]' '?')"
    check "settings line \"$shown\": the program starts with the good lines and names the bad one once" \
      test "$rc" -eq 0 -a "$(grep -c 'ignored:' <<<"$out")" -eq 1 \
      -a -n "$(grep -F "line 3 ignored: $expected" <<<"$out")" \
      -a -n "$(grep -F 'running without audio (--no-io), 44100 Hz, 128 frames' <<<"$out")"
    check "settings line \"$shown\": the file is left as it was" cmp -s "$file" "$file.before"
    i=$((i + 2))
  done
  for encoding in utf-8-bom utf-16-le utf-16-be; do
    file="$dir/$encoding.ini"
    write_settings "$file" "$encoding" $'# Notepad\n[audio]\nrate = 44100\nbuffer = 128\n'
    run_app --settings "$(app_path "$file")" --no-io --no-window --seconds 0.5
    check "a $encoding settings.ini is read as text" \
      test "$rc" -eq 0 -a -z "$(grep -F 'ignored:' <<<"$out")" \
      -a -n "$(grep -F 'running without audio (--no-io), 44100 Hz, 128 frames' <<<"$out")"
  done
}
