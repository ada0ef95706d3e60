#!/usr/bin/env bash
# The desktop's view of the programs, checked with the freedesktop tools:
# desktop entries, AppStream metadata, the rendered icons, psgallery's MIME
# types in a private data folder (as xdg-mime and file managers see them)
# and its thumbnailer, run the way a file manager runs it.
#   tests/desktop_test.sh SOURCE PSGALLERY ICONS
set -uo pipefail
source=$1 psgallery=$2 icons=$3
data=$source/data samples=$source/samples/clipart
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# png_size FILE: "WIDTH HEIGHT" from a PNG's header, nothing for another file.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  local b
  read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((b[0] << 24) + (b[1] << 16) + (b[2] << 8) + b[3])) $(((b[4] << 24) + (b[5] << 16) + (b[6] << 8) + b[7]))"
}
for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/install-deps package)"; exit 77; }
done

for entry in "$data"/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
done
grep -q '^Categories=Utility;TextTools;$' "$data/verbomat.desktop" || fail "verbomat is not a text tool"
grep -q '^MimeType=text/plain;$' "$data/verbomat.desktop" || fail "verbomat does not open text"

for program in dealright verbomat psgallery; do
  metainfo=$data/invalid.pc_programs.$program.metainfo.xml
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
  problems=$(grep -E '^[EW]:' <<<"$out")
  [ -z "$problems" ] || fail "appstreamcli validate $program: $problems"
  grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" ||
    fail "$program's metainfo names no desktop entry"
  for size in 16 32 48 64 128 256; do
    png=$icons/${size}x$size/$program.png
    [ "$(png_size "$png")" = "$size $size" ] || fail "$png is not a PNG of $size x $size pixels"
  done
done

# The MIME types: every glob must be one no other type claims.
mime=$data/psgallery-mime.xml
globs=$(sed -n 's/.*<glob pattern="\([^"]*\)".*/\1/p' "$mime")
[ -n "$globs" ] || fail "no globs in $mime"
for glob in $globs; do
  other=$(grep -i -F ":$glob" /usr/share/mime/globs2 | grep -v ':application/x-psgallery-' || true)
  [ -z "$other" ] || fail "$glob is claimed already: $other"
done
mkdir -p "$tmp/xdg/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime" "$tmp/xdg/mime/packages/"
update-mime-database "$tmp/xdg/mime" 2>"$tmp/update.log" || fail "update-mime-database: $(cat "$tmp/update.log")"
typeof() { XDG_DATA_HOME="$tmp/xdg" XDG_DATA_DIRS="$tmp/xdg" xdg-mime query filetype "$1" 2>/dev/null; }

# A real PNG image, a shapefile's header and a library named .DAT: none is ours.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$tmp/image.png"
printf '\x00\x00\x27\x0a\0\0\0\0' >"$tmp/roads.shp"
cp "$samples/GALLERY.PNG" "$tmp/GALLERY.PNG"
declare -A expected=(
  ["$samples/LETTERS.POG"]=application/x-psgallery-new-ps
  ["$samples/SIGNS.SHP"]=application/x-psgallery-pmaster
  ["$samples/SANS.PFN"]=application/x-psgallery-old-psfnt
  ["$samples/SERIF.PNF"]=application/x-psgallery-new-psfnt
  ["$tmp/image.png"]=image/png
  ["$tmp/GALLERY.PNG"]=image/png
)
for file in "${!expected[@]}"; do
  got=$(typeof "$file")
  [ "$got" = "${expected[$file]}" ] || fail "xdg-mime: $file is '$got', not ${expected[$file]}"
done
for file in "$tmp/roads.shp" "$samples/HOME.DAT" "$samples/HOME.NAM" "$samples/SIGNS.SDR"; do
  got=$(typeof "$file")
  [[ "$got" != application/x-psgallery-* ]] || fail "xdg-mime: $file is claimed as $got"
done
types=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime" | sort)
for listing in "$data/psgallery.desktop" "$data/psgallery.thumbnailer"; do
  listed=$(sed -n 's/^MimeType=//p' "$listing" | tr ';' '\n' | sed '/^$/d' | sort)
  [ "$listed" = "$types" ] || fail "$listing lists '$listed', the MIME file defines '$types'"
done
echo "ok: desktop entries, metainfo, icons and MIME types"

# The thumbnailer's Exec line as a file manager runs it: %i the file, %o the
# PNG to write, %s the largest side, each one argument.
exec_line=$(sed -n 's/^Exec=//p' "$data/psgallery.thumbnailer")
for file in LETTERS.POG SIGNS.SHP SANS.PFN SERIF.PNF; do
  out="$tmp/thumb-$file.png"
  read -r -a words <<<"$exec_line"
  command=()
  for word in "${words[@]}"; do
    case "$word" in
      psgallery) command+=("$psgallery") ;;
      %i) command+=("$samples/$file") ;;
      %o) command+=("$out") ;;
      %s) command+=(128) ;;
      *) command+=("$word") ;;
    esac
  done
  (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY "${command[@]}" </dev/null) >"$tmp/thumb.log" 2>&1 ||
    fail "thumbnailer on $file: $(cat "$tmp/thumb.log")"
  read -r width height <<<"$(png_size "$out")"
  [ -n "$width" ] || fail "thumbnailer on $file: no PNG written"
  [ "$width" -ge 1 ] && [ "$width" -le 128 ] && [ "$height" -ge 1 ] && [ "$height" -le 128 ] ||
    fail "thumbnailer on $file: ${width}x$height for size 128"
done
echo "ok: the thumbnailer"
