#!/usr/bin/env bash
# Remakes the README's psgallery screenshots and the desktop icon from the
# samples: docs/psgallery-pictures.png, docs/psgallery-font.png (the 320x200
# screen at 640x480, nearest neighbour) and data/psgallery.png (the House
# picture of HOME's first cell on light grey, 128x128), and
# docs/psgallery-export-house.png, that picture as psgallery --export writes it.
#
#   tools/make_screenshots.sh [BUILD]     (default build; needs ImageMagick)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target psgallery_snapshots psgallery >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/psgallery/psgallery_snapshots" "$here/samples/clipart" "$work"

# No time stamps or other metadata, so the same screens give the same bytes.
png=(-strip -define png:exclude-chunks=date,time)
convert "$work/psgallery-pictures.ppm" -filter point -resize '640x480!' "${png[@]}" "$here/docs/psgallery-pictures.png"
convert "$work/psgallery-font.ppm" -filter point -resize '640x480!' "${png[@]}" "$here/docs/psgallery-font.png"
convert "$work/psgallery-pictures.ppm" -crop 88x52+44+21 +repage \
  -background '#AAAAAA' -gravity center -extent 96x96 \
  -filter point -resize 128x128 "${png[@]}" "$here/data/psgallery.png"
"$build/psgallery/psgallery" --export "$here/samples/clipart/HOME.NAM" "$work/HOME" >/dev/null
cp "$work/HOME/001-House.png" "$here/docs/psgallery-export-house.png"
echo "wrote docs/psgallery-pictures.png docs/psgallery-font.png data/psgallery.png docs/psgallery-export-house.png"
