#!/usr/bin/env bash
# psgallery started from a tmux pane, its window under Xvfb: SIGINT, SIGTERM,
# SIGHUP and SIGQUIT at random points of a session (the browser, a picture
# library paged, the mouse, a character set); after each the process must
# be gone, its window closed and the pane the shell's again, in cooked mode.
# Every signal ends it with 128 + the signal's number; SIGINT and SIGTERM
# close the window first.
# Usage: psgallery.sh PSGALLERY MAKE_SAMPLES. Exit 77 (skipped) when tmux,
# Xvfb, xdotool or ImageMagick (import, convert) is missing.
program=$(realpath "${1:?usage: psgallery.sh PSGALLERY MAKE_SAMPLES}")
make_samples=$(realpath "${2:?usage: psgallery.sh PSGALLERY MAKE_SAMPLES}")
for tool in tmux Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
sig_name=psgallery
source "$(dirname "$0")/lib.sh"

# A display of our own: Xvfb picks a free number and tells it on a pipe. It
# must not reset when its last client leaves: a program starting then fails.
xvfb_pid=""
stop_xvfb() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; }
sig_cleanup_hooks+=(stop_xvfb)
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$sig_work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t "$sig_timeout" -u "$display_fd" display || { cat "$sig_work/xvfb.log"; sig_fail "Xvfb did not start"; }
exec {display_fd}<&-
export DISPLAY=":$display"
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    kill -0 "$xvfb_pid" 2>/dev/null || sig_fail "Xvfb ended"
    sleep 0.05
done

library="$sig_work/library"
mkdir "$library"
"$make_samples" "$library" >/dev/null || sig_fail "cannot write the sample library"
sig_pane_dir=$library

window=""
window_of() { xdotool search --pid "$sig_pid" --onlyvisible --name '^psgallery$' 2>/dev/null | head -1; }
key() { xdotool key --window "$window" "$@" 2>/dev/null; }

# shows X Y RRGGBB [X Y RRGGBB ...]: waits until the window shows these CGA
# pixels (the 320x200 screen fills the largest 4:3 rectangle of the window).
shows() {
    [ "$sig_nowait" = 1 ] && return 0
    local points=("$@") end=$((SECONDS + sig_timeout)) format="" want="" got="" i WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
    local w=${WIDTH:-0} h=$((${WIDTH:-0} * 3 / 4))
    [ "$h" -gt "${HEIGHT:-0}" ] && h=${HEIGHT:-0} w=$((${HEIGHT:-0} * 4 / 3))
    local ox=$(((${WIDTH:-0} - w) / 2)) oy=$(((${HEIGHT:-0} - h) / 2))
    for ((i = 0; i < ${#points[@]}; i += 3)); do
        format+="%[hex:p{$((ox + points[i] * w / 320 + w / 640)),$((oy + points[i + 1] * h / 200 + h / 400))}] "
        want+="${points[i + 2]} "
    done
    while :; do
        import -window "$window" "$sig_work/shot.ppm" 2>/dev/null &&
            got=$(convert "$sig_work/shot.ppm" -depth 8 -format "$format" info: 2>/dev/null) &&
            [ "${got^^}" = "$want" ] && return 0
        [ "$SECONDS" -ge "$end" ] && sig_fail "step $sig_step: the window shows $got, not $want"
        sleep 0.05
    done
}
red=AA0000 white=AAAAAA black=000000

shown() {
    local end=$((SECONDS + sig_timeout))
    until window=$(window_of) && [ -n "$window" ]; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "no psgallery window"
        sleep 0.05
    done
    shows 141 60 $white 3 165 $red
}
open_animals() { key Return; shows 50 29 $black 35 195 $red; }
page_right() { key Right Down; shows 35 195 $red; }
beeps() { key Home Home; shows 35 195 $red; }  # keys that move nothing beep
back() { key Escape; shows 141 60 $white 100 150 $black; }
keypad_down() { key KP_Down; shows 141 60 $black 141 68 $white; }
open_font() { key Return; shows 100 150 $white; }
font_back() { key space; shows 141 68 $white 100 150 $black; }
# 48 window pixels down are 13 CGA pixels, 26 mickeys: one Down.
mouse_down() { xdotool mousemove_relative 0 48 2>/dev/null; shows 141 68 $black 141 76 $white; }
click_open() { xdotool click 1 2>/dev/null; shows 310 142 $red 300 5 $red; }
back_again() { key Escape; shows 141 76 $white 100 150 $black; }
quit() { key Escape; }  # Esc in the browser ends psgallery
sig_steps=(shown open_animals page_right beeps back keypad_down open_font font_back mouse_down click_open
    back_again quit)
sig_last_step_ends=1

# The pointer back in the middle of the screen, where the window will be.
sig_launch() {
    xdotool mousemove 512 384 2>/dev/null
    sig_run_program "$program"
}

# SIGINT and SIGTERM once the window is up close it and exit with 128 + n;
# before that, and for SIGHUP and SIGQUIT, the signal's default action ends
# the process, which gives the same status.
sig_status_for() { echo $((128 + $(sig_number "$1"))); }

sig_after_round() {
    local end=$((SECONDS + sig_timeout))
    while xdotool search --name '^psgallery$' >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$end" ] && sig_fail "SIG$1: the window is still open"
        sleep 0.05
    done
}

sig_start_pane "DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
sig_main
