#!/usr/bin/env bash
# The real psgallery in a window under Xvfb: keys sent with xdotool, the
# window's pixels read back with ImageMagick. Usage: window_test.sh PSGALLERY MAKE_SAMPLES
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -u
program=$(realpath "$1")
make_samples=$(realpath "$2")
window_repeats=$(realpath "$3")
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/../../tests/xvfb_lib.sh"
xvfb_setup program_pid

# wait_for_exit: up to 5 s for the program to end; status is its exit status
# (empty while it runs on), and program_pid is cleared once it has ended.
wait_for_exit() {
  status=""
  for _ in $(seq 50); do
    if ! kill -0 "$program_pid" 2>/dev/null; then wait "$program_pid"; status=$?; program_pid=""; return; fi
    sleep 0.1
  done
}
# find_window: the window of program_pid, once it shows.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$program_pid" --onlyvisible --name '^psgallery$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
}


export SDL_AUDIODRIVER=dummy
# The X and D-Bus client libraries keep allocations to the end; the leak
# check of our own code is the headless tests'.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkdir "$work/library"
"$make_samples" "$work/library" || { echo "cannot write the sample library"; exit 1; }
# The first run beeps through the real sound library (on a machine that may
# have no sound card): stderr must stay quiet.
(cd "$work/library" && SDL_AUDIODRIVER= exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

find_window
[ -n "$window" ] || { echo "no psgallery window"; cat "$work/program.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"

# The 320x200 screen fills the largest 4:3 rectangle of the window.
screen_w=$WIDTH
screen_h=$((WIDTH * 3 / 4))
if [ "$screen_h" -gt "$HEIGHT" ]; then screen_h=$HEIGHT; screen_w=$((HEIGHT * 4 / 3)); fi
origin_x=$((X + (WIDTH - screen_w) / 2))
origin_y=$((Y + (HEIGHT - screen_h) / 2))

failures=0
# colours_at NAME X1 Y1 RRGGBB [X Y RRGGBB ...]: CGA pixels, retried until
# the window shows them (drawing follows the keys a moment later).
colours_at() {
  local name=$1; shift
  local points=("$@") format="" i px py
  for ((i = 0; i < ${#points[@]}; i += 3)); do
    px=$((origin_x + points[i] * screen_w / 320 + screen_w / 640))
    py=$((origin_y + points[i + 1] * screen_h / 200 + screen_h / 400))
    format+="%[hex:p{$px,$py}] "
  done
  local want="" got=""
  for ((i = 2; i < ${#points[@]}; i += 3)); do want+="${points[i]} "; done
  for n in $(seq 60); do
    # The first key sent to a window just shown is now and then lost under
    # Xvfb: resend=KEY sends it again while the screen has not changed.
    [ -n "${resend:-}" ] && [ $((n % 8)) -eq 0 ] && xdotool key --window "$window" "$resend"
    import -window root "$work/shot.ppm" 2>/dev/null
    got=$(convert "$work/shot.ppm" -depth 8 -format "$format" info: 2>/dev/null)
    if [ "${got^^}" = "$want" ]; then echo "ok: $name"; return 0; fi
    sleep 0.2
  done
  echo "FAILED: $name: pixels $got, wanted $want"
  failures=$((failures + 1))
}

red=AA0000; white=AAAAAA; black=000000; cyan=00AAAA
# Browser: title and help panels red, the highlight on the first file, the
# list below it black, a shadow in cyan.
colours_at browser 61 10 $red 3 165 $red 141 60 $white 141 70 $black 100 150 $black 318 198 $cyan
xdotool key --window "$window" Return
# ANIMALS: five pictures, ink black on white, cells 5..8 cleared, the KEYS
# box and the header bar red.
colours_at "picture page" 50 29 $black 54 61 $white 260 110 $black 260 170 $black 35 195 $red 300 5 $red
# Keys without meaning beep (the tone takes its time) and change nothing.
xdotool key --window "$window" Right Home
colours_at "picture page after beeps" 50 29 $black 260 110 $black
xdotool key --window "$window" Escape
colours_at "browser again" 141 60 $white 3 165 $red
# The keypad without Num Lock gives the arrows: the highlight moves down.
xdotool key --window "$window" KP_Down
colours_at "keypad down" 141 60 $black 141 68 $white
# With Num Lock the keypad gives its digits, which psgallery reads as the
# same arrows (typed through the server, so the lock state applies).
xdotool windowfocus "$window" 2>/dev/null
xdotool key Num_Lock KP_2
colours_at "keypad with Num Lock" 141 68 $black 141 76 $white
xdotool key Num_Lock KP_8
colours_at "keypad without Num Lock" 141 69 $white 141 78 $black
# The mouse: 48 window pixels down are 13 CGA pixels, 26 mickeys: one Down;
# the left button is Enter, on SHAPES (twelve pictures: cell 8 filled).
xdotool mousemove_relative 0 48
colours_at "mouse down" 141 68 $black 141 76 $white
xdotool click 1
colours_at "mouse click opens SHAPES" 310 142 $red 300 5 $red
xdotool key --window "$window" Escape
colours_at "browser after SHAPES" 141 76 $white
xdotool key --window "$window" Escape 2>/dev/null

wait_for_exit
if [ -z "$status" ]; then echo "FAILED: psgallery did not end after Esc"; exit 1; fi
[ "$status" -eq 0 ] || { echo "FAILED: exit status $status"; failures=$((failures + 1)); }
if [ -s "$work/program.log" ]; then echo "FAILED: stderr after beeps:"; cat "$work/program.log"; failures=$((failures + 1))
else echo "ok: beeps leave stderr quiet"; fi

# Closing (here SIGTERM, which arrives as the same quit event as the window's
# close button) leaves through the browser's own Esc, from a picture page too.
(cd "$work/library" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
find_window
# The keypad's Enter selects as Enter does.
xdotool key --window "$window" KP_Enter
colours_at "picture page before closing" 50 29 $black 35 195 $red 300 5 $red
# A button held down while the window closes must not keep the program
# waiting for its release.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) mousedown 1
sleep 0.5
kill -TERM "$program_pid"
wait_for_exit
if [ "$status" = "143" ]; then echo "ok: SIGTERM closed the window, exit status 143"
else echo "FAILED: SIGTERM gave status '${status:-still running}'"; failures=$((failures + 1)); fi
xdotool mouseup 1 2>/dev/null

# A held key's repeats are dropped while earlier keys still wait, so holding
# Right on a page of beeps builds no backlog of tones.
if repeats=$("$window_repeats" 2>&1); then echo "ok: held key: $repeats"
else echo "FAILED: held key: $repeats"; failures=$((failures + 1)); fi

# psgallery FILE shows it at once, from another directory; Esc gives the
# browser of its directory with it highlighted; psgallery DIR starts there.
for operand in library/SHAPES.POG library; do
  (cd "$work" && exec "$program" "$operand") >"$work/program.log" 2>&1 &
  program_pid=$!
  find_window
  if [ "$operand" = library ]; then
    colours_at "psgallery DIR: its browser" 141 60 $white 141 76 $black 3 165 $red
  else
    colours_at "psgallery FILE: its pictures at once" 310 142 $red 300 5 $red
    sleep 0.3
    xdotool key --window "$window" Escape
    resend=Escape colours_at "psgallery FILE, Esc: its directory, it highlighted" 141 60 $black 141 76 $white 3 165 $red
  fi
  xdotool key --window "$window" Escape
  wait_for_exit
  if [ -z "$status" ]; then xdotool key --window "$window" Escape; wait_for_exit; fi
  [ "$status" = "0" ] && echo "ok: psgallery $operand ends with 0" ||
    { echo "FAILED: psgallery $operand ended with '${status:-still running}'"; failures=$((failures + 1)); }
done

# Ctrl-C (SIGINT): status 130. Job control keeps SIGINT from being ignored
# in the background job. On a display of its own: the server hands a new
# client the window ids of one that left, so a late key sent to an earlier
# window could reach this one.
first_xvfb=$xvfb_pid
first_display=$DISPLAY
mkdir "$work/sigint"
start_xvfb "$work/sigint" || exit 1
set -m
(cd "$work/library" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
set +m
find_window
colours_at "browser before Ctrl-C" 141 60 $white 3 165 $red
kill -INT "$program_pid"
wait_for_exit
if [ "$status" = "130" ]; then echo "ok: SIGINT, exit status 130"
else echo "FAILED: SIGINT gave status '${status:-still running}'"; failures=$((failures + 1)); fi
kill "$xvfb_pid" 2>/dev/null
xvfb_pid=$first_xvfb
export DISPLAY=$first_display

# Without a display: one plain line on stderr and status 1.
(cd "$work/library" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program") >/dev/null 2>"$work/error.txt"
status=$?
lines=$(wc -l <"$work/error.txt")
if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ]; then
  echo "FAILED: without a display: status $status, stderr:"; cat "$work/error.txt"
  failures=$((failures + 1))
else
  echo "ok: without a display: $(cat "$work/error.txt")"
fi
# A display that cannot be opened is named.
(cd "$work/library" && DISPLAY=:987 timeout 10 "$program") >/dev/null 2>"$work/error.txt"
status=$?
if [ "$status" -ne 1 ] || [ "$(cat "$work/error.txt")" != "psgallery: cannot open display :987" ]; then
  echo "FAILED: a display that cannot be opened: status $status, stderr:"; cat "$work/error.txt"
  failures=$((failures + 1))
else
  echo "ok: $(cat "$work/error.txt")"
fi
[ $failures -eq 0 ] && echo "window test passed"
exit $((failures > 0))
