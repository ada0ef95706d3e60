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
expect "again: the first file in the way is named" 1 "^psgallery: .*/ANIMALS/001-[^:]*\.png: exists; not replaced" \
  "$program" --export lib/ANIMALS.DAT
expect "again with --force" 0 "" "$program" --export=lib/ANIMALS.DAT --force
expect "by the name file, into a folder given" 0 "" "$program" --export lib/SHAPES.PNM shapes
[ "$(ls "$work/shapes" | wc -l)" -eq 12 ] || { echo "FAILED: shapes/ holds $(ls "$work/shapes" | wc -l) files"; failures=$((failures + 1)); }
expect "a character set" 0 "" "$program" --export lib/FANCY.PFN
[ -s "$work/FANCY/FANCY.bdf" ] && [ -s "$work/FANCY/FANCY.png" ] || { echo "FAILED: FANCY/ lacks its files"; failures=$((failures + 1)); }
expect "a shared name file asks for the data file" 2 "BOTH.PNM' names the pictures of both 'BOTH.POG' and 'BOTH.PNG'" \
  "$program" --export lib/BOTH.PNM
expect "not a library" 1 "^psgallery: lib/notes.txt: not a PS library or font$" "$program" --export lib/notes.txt
expect "a system file" 1 "^psgallery: /etc/passwd: not a PS library or font$" "$program" --export /etc/passwd
expect "a missing file, its name escaped" 1 "^psgallery: lib/gone\\\\x1b\[31m.NAM: No such file or directory$" \
  "$program" --export "lib/gone"$'\e'"[31m.NAM"
expect "--export without a file" 2 "option '--export' requires an argument" "$program" --export
expect "--force alone" 2 "--force goes with --export" "$program" --force
expect "two folders" 2 "unexpected argument 'b'" "$program" --export lib/ANIMALS.NAM a b
expect "viewing a file that is not a library" 1 "^psgallery: lib/notes.txt: not a PS library or font$" \
  "$program" lib/notes.txt
expect "a directory to export" 1 "^psgallery: lib: Is a directory$" "$program" --export lib

# Companions in another letter case than the listed file's.
cp "$work/lib/SHAPES.POG" "$work/lib/B.POG"; cp "$work/lib/SHAPES.PNM" "$work/lib/b.pnm"
cp "$work/lib/ANIMALS.NAM" "$work/lib/c.nam"; cp "$work/lib/ANIMALS.DAT" "$work/lib/C.DAT"
expect "B.POG takes its captions from b.pnm" 0 "" "$program" --export lib/B.POG
[ "$(ls "$work/B" | grep -c -- '-')" -eq 12 ] || { echo "FAILED: B/ lacks captions: $(ls "$work/B" | head -3)"; failures=$((failures + 1)); }
expect "c.nam takes its pictures from C.DAT" 0 "" "$program" --export lib/c.nam
[ "$(ls "$work/c" | wc -l)" -eq 5 ] || { echo "FAILED: c/ holds $(ls "$work/c" | wc -l) files"; failures=$((failures + 1)); }

# Files that are not regular are looked at, never opened (a FIFO would block).
mkfifo "$work/lib/PIPE.DAT" "$work/lib/ALONE.NAM"
cp "$work/lib/ANIMALS.NAM" "$work/lib/PIPE.NAM"
expect "a FIFO as the data file" 1 "^psgallery: .*/lib/PIPE.DAT: not a regular file$" timeout 10 "$program" --export lib/PIPE.NAM
[ ! -e "$work/PIPE" ] || { echo "FAILED: a folder was made for a FIFO"; failures=$((failures + 1)); }
mkfifo "$work/lib/NAMES.NAM"; cp "$work/lib/ANIMALS.DAT" "$work/lib/NAMES.DAT"
expect "a FIFO as the name file" 1 "^psgallery: .*/lib/NAMES.NAM: not a regular file$" timeout 10 "$program" --export lib/NAMES.DAT
expect "a FIFO given" 1 "^psgallery: lib/ALONE.NAM: not a regular file$" timeout 10 "$program" --export lib/ALONE.NAM

# A directory in the way of a picture, even with --force.
mkdir -p "$work/dirs/001-PICTURE_1.png"
expect "a directory in the way" 1 "^psgallery: .*/dirs/001-PICTURE_1.png: Is a directory$" \
  "$program" --export lib/ANIMALS.NAM dirs --force
expect "the summary into a full device" 1 "^psgallery: write error: No space left on device$" \
  sh -c '"$0" --export lib/ANIMALS.NAM full >/dev/full' "$program"

# Thumbnails: one PNG and nothing else; bad files and bad sizes.
mkdir "$work/thumbs"
for sample in lib/ANIMALS.NAM lib/SHAPES.POG lib/FANCY.PFN; do
  expect "thumbnail of $sample" 0 "" "$program" --thumbnail -- "$sample" thumbs/out.png 128
  [ "$(ls -A "$work/thumbs")" = out.png ] && [ "$(head -c 8 "$work/thumbs/out.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
    || { echo "FAILED: thumbs/ holds '$(ls -A "$work/thumbs")'"; failures=$((failures + 1)); }
done
expect "thumbnail of a file that is no library" 1 "^psgallery: lib/notes.txt: not a PS library or font$" \
  "$program" --thumbnail lib/notes.txt thumbs/n.png 128
expect "thumbnail of a FIFO" 1 "^psgallery: .*/lib/PIPE.DAT: not a regular file$" timeout 10 "$program" --thumbnail lib/PIPE.NAM thumbs/p.png 128
expect "thumbnail into a missing folder" 1 "^psgallery: nowhere/t.png: No such file or directory$" \
  "$program" --thumbnail lib/ANIMALS.NAM nowhere/t.png 128
expect "thumbnail size not a number" 2 "SIZE must be a number" "$program" --thumbnail lib/ANIMALS.NAM thumbs/x.png big
expect "thumbnail without its size" 2 "needs FILE, OUT.png and SIZE" "$program" --thumbnail lib/ANIMALS.NAM thumbs/x.png
[ "$(ls -A "$work/thumbs")" = out.png ] || { echo "FAILED: failed thumbnails left '$(ls -A "$work/thumbs")'"; failures=$((failures + 1)); }
expect "viewing without a display" 1 "no display" "$program" lib
[ $failures -eq 0 ] && echo "export command test passed"
exit $((failures > 0))
