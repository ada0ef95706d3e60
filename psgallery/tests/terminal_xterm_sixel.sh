#!/usr/bin/env bash
# psgallery --terminal in a real sixel terminal (xterm -ti vt340 under
# Xvfb): the screenshot holds the browser at 4:3, red and black where the
# screen has them. Usage: terminal_xterm_sixel.sh PSGALLERY SAMPLES_DIR
# Exit 77 (skipped) when Xvfb, xterm or ImageMagick are missing.
set -u
program=$(realpath "$1")
samples=$(realpath "$2")
for tool in Xvfb xterm import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/../../tests/xvfb_lib.sh"
xvfb_setup xterm_pid
cp -r "$samples" "$work/clipart"

[ -n "${KEEP_SHOT:-}" ] && trap 'cp "$work/shot.png" "$KEEP_SHOT"; xvfb_cleanup' EXIT
xterm -ti vt340 -bg black -fg grey -geometry 120x50+0+0 -xrm 'XTerm*internalBorder: 0' \
  -e sh -c "cd '$work/clipart' && exec '$program' --terminal" >"$work/xterm.log" 2>&1 &
xterm_pid=$!

# The non-black part of the screenshot: the picture (its edges are drawn).
shot="$work/shot.png"
box=""
for _ in $(seq 60); do
  sleep 0.25
  import -window root "$shot" 2>/dev/null || continue
  box=$(convert "$shot" -fuzz 5% -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h _ _ <<<"$box"
  [ -n "$w" ] && [ "$w" -gt 300 ] && break
done
read -r w h x0 y0 <<<"$box"
x0=${x0#+}; y0=${y0#+}
[ -n "$w" ] && [ "$w" -gt 300 ] || { echo "FAIL: no picture in the xterm"; cat "$work/xterm.log"; exit 1; }
# 4:3 within a few per cent (the trimmed box may miss a dark edge).
ratio=$((w * 300 / h))
[ "$ratio" -ge 370 ] && [ "$ratio" -le 440 ] || { echo "FAIL: the picture is $w x $h, not 4:3"; exit 1; }

failures=0
# check X Y RRGGBB: a CGA point of the browser, mapped into the box.
check() {
  local px=$((x0 + $1 * w / 320)) py=$((y0 + $2 * h / 200)) got
  got=$(convert "$shot" -format "%[hex:p{$px,$py}]" info:)
  got=${got:0:6}
  # Sixel gives colours in per cent: AA comes back as AB.
  local i d
  for i in 0 2 4; do
    d=$((16#${got:i:2} - 16#${3:i:2}))
    if [ "${d#-}" -gt 8 ]; then echo "FAIL: CGA $1,$2 shows $got, not $3"; failures=$((failures + 1)); return; fi
  done
}
check 64 12 AA0000
check 304 172 AA0000
check 8 4 000000
check 216 112 000000
# Cyan lines and grey text are there too.
for colour in 00AAAA AAAAAA; do
  count=$(convert "$shot" -fuzz 3% -fill black +opaque "#$colour" -fuzz 3% -fill white -opaque "#$colour" -format '%[fx:mean*w*h]' info:)
  [ "${count%.*}" -gt 200 ] || { echo "FAIL: no #$colour on the screen"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo ok
exit "$failures"
