#!/usr/bin/env bash
# psgallery --export as a user runs it, without a display: exit statuses,
# messages on stderr with names escaped, and what lands on the disk.
# Usage: export_command_test.sh PSGALLERY MAKE_SAMPLES
set -u
program=$(realpath "$1")
make_samples=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
# expect NAME STATUS STDERR-PATTERN COMMAND...: the status, and stderr matching
# the extended regular expression (empty: stderr must be empty).
expect() {
  local name=$1 want=$2 pattern=$3; shift 3
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$@") >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  local err; err=$(cat "$work/err.txt")
  if [ "$status" -ne "$want" ]; then
    echo "FAILED: $name: status $status, wanted $want; stderr: $err"; failures=$((failures + 1)); return
  fi
  if { [ -z "$pattern" ] && [ -n "$err" ]; } || { [ -n "$pattern" ] && ! grep -Eq -- "$pattern" <<<"$err"; }; then
    echo "FAILED: $name: stderr '$err' does not match '$pattern'"; failures=$((failures + 1)); return
  fi
  echo "ok: $name"
}

mkdir "$work/lib"
"$make_samples" "$work/lib" || { echo "cannot write the samples"; exit 1; }
cp "$work/lib/SHAPES.PNM" "$work/lib/BOTH.PNM"
cp "$work/lib/SHAPES.POG" "$work/lib/BOTH.POG"
cp "$work/lib/SHAPES.POG" "$work/lib/BOTH.PNG"
printf 'not a library\n' >"$work/lib/notes.txt"

expect "library into a new folder" 0 "" "$program" --export lib/ANIMALS.NAM
[ "$(ls "$work/ANIMALS" | wc -l)" -eq 5 ] || { echo "FAILED: ANIMALS/ holds $(ls "$work/ANIMALS" | wc -l) files"; failures=$((failures + 1)); }
expect "again: the first file in the way is named" 1 "'.*/ANIMALS/001-[^']*\.png' exists; not replaced" \
  "$program" --export lib/ANIMALS.DAT
expect "again with --force" 0 "" "$program" --export=lib/ANIMALS.DAT --force
expect "by the name file, into a folder given" 0 "" "$program" --export lib/SHAPES.PNM shapes
[ "$(ls "$work/shapes" | wc -l)" -eq 12 ] || { echo "FAILED: shapes/ holds $(ls "$work/shapes" | wc -l) files"; failures=$((failures + 1)); }
expect "a character set" 0 "" "$program" --export lib/FANCY.PFN
[ -s "$work/FANCY/FANCY.bdf" ] && [ -s "$work/FANCY/FANCY.png" ] || { echo "FAILED: FANCY/ lacks its files"; failures=$((failures + 1)); }
expect "a shared name file asks for the data file" 2 "BOTH.PNM' names the pictures of both 'BOTH.POG' and 'BOTH.PNG'" \
  "$program" --export lib/BOTH.PNM
expect "not a library" 2 "'lib/notes.txt' is not a PS library" "$program" --export lib/notes.txt
expect "a missing file, its name escaped" 1 "'lib/gone\\\\x1b\[31m.NAM': no such library" \
  "$program" --export "lib/gone"$'\e'"[31m.NAM"
expect "--export without a file" 2 "option '--export' requires an argument" "$program" --export
expect "--force alone" 2 "--force goes with --export" "$program" --force
expect "two folders" 2 "unexpected argument 'b'" "$program" --export lib/ANIMALS.NAM a b
expect "viewing a file that is not a library" 2 "is not a PS library" "$program" lib/notes.txt
expect "viewing without a display" 1 "no display" "$program" lib
[ $failures -eq 0 ] && echo "export command test passed"
exit $((failures > 0))
