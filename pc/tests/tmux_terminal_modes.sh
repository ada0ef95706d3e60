#!/usr/bin/env bash
# pc_termdemo in real terminals that differ from the plain 80x25 colour one:
# 80x24 (the screen with one row left out), smaller (the notice fits, q, Esc
# and Ctrl-C leave from it, the screen comes when the pane is large enough),
# no colours, no blink, a terminal that cannot move the cursor, an unknown
# type, vt100's padding, and mouse reports asked for only when wanted.
set -u
demo=${1:?usage: tmux_terminal_modes.sh path/to/pc_termdemo}
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup pc_terminal_modes modes

panes=0
start_pane() {  # WIDTH HEIGHT [VAR=VALUE...]: a fresh shell in a pane of that size
    local width=$1 height=$2 old=$tmux_pane
    shift 2
    tmux_pane=modes$((++panes))
    t new-session -d -s "$tmux_pane" -x "$width" -y "$height" \
        "env -i PATH=$PATH HOME=$work TERM=xterm-256color $* PS1='modes\$ ' bash --norc --noprofile -i" \
        || fail "tmux did not start"
    [ "$old" != "$tmux_pane" ] && t kill-session -t "=$old" >/dev/null 2>&1
    t set-option -t "$tmux_pane" status off >/dev/null
    t set-option -t "$tmux_pane" window-size manual >/dev/null 2>&1
    wait_for 'modes$' || fail "no shell prompt"
}

flat() { pane | tr '\n' ' ' | tr -s ' '; }  # the pane as one line: wrapping aside
wait_flat() {  # TEXT: as wait_for, on the pane as one line
    local i
    for ((i = 0; i < 200; i++)); do
        flat | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

end_demo() {
    t send-keys -t "$tmux_pane" C-c
    wait_gone 'events:' || fail "pc_termdemo did not end on Ctrl-C"
}

# ---- 80x24: the screen shows, one row left out (the empty row 25)
start_pane 80 24
t send-keys -t "$tmux_pane" "$demo; echo status=\$?" Enter
wait_for 'events:' || fail "no screen at 80x24"
pane | grep -qF 'please enlarge it' && fail "a notice at 80x24"
pane | head -1 | grep -qF 'pc_termdemo: keys' || fail "row 1 left out at 80x24"
t send-keys -t "$tmux_pane" F1
wait_for 'KEY 3B00' || fail "no keys at 80x24"
# ---- smaller: the notice fits the width, says how to leave, and q leaves
for width in 79 40 60; do
    t resize-window -t "$tmux_pane" -x "$width" -y 24
    wait_flat "has $width columns" || fail "notice not redrawn at $width columns"
    screen=$(flat)
    grep -qF 'at least 80 columns and 24 rows' <<<"$screen" || fail "the notice does not say what is needed"
    grep -qF 'To leave, press q or Esc (or Ctrl-C).' <<<"$screen" || fail "the notice is cut at $width columns"
done
t resize-window -t "$tmux_pane" -x 80 -y 25
wait_for 'events:' || fail "the screen did not come at 80x25"
t resize-window -t "$tmux_pane" -x 60 -y 20
wait_flat 'has 60 columns' || fail "no notice at 60x20"
t send-keys -t "$tmux_pane" q
wait_for 'status=0' || fail "q did not end the program from the notice with status 0"
t send-keys -t "$tmux_pane" "clear; $demo; echo status=\$?" Enter
wait_flat 'has 60 columns' || fail "no notice at start at 60x20"
t send-keys -t "$tmux_pane" Escape
wait_for 'status=0' || fail "Esc did not end the program from the notice with status 0"
t send-keys -t "$tmux_pane" "clear; $demo" Enter
wait_flat 'has 60 columns' || fail "no notice at start at 60x20"
t send-keys -t "$tmux_pane" C-c
wait_gone 'has 60' || fail "Ctrl-C did not end the program from the notice"
t send-keys -t "$tmux_pane" "echo status=\$?" Enter
wait_for 'status=130' || fail "Ctrl-C did not end the program from the notice with status 130"

# ---- no colours: every shown character stays visible, white on grey too
start_pane 80 25 NO_COLOR=1
t send-keys -t "$tmux_pane" "$demo" Enter
wait_for 'events:' || fail "pc_termdemo did not start under NO_COLOR"
screen=$(pane)
grep -qF 'adapter: monochrome' <<<"$screen" || fail "NO_COLOR did not give the monochrome look"
grep -qF 'white on grey' <<<"$screen" || fail "white on grey vanished without colours"
grep -qF 'yellow on red' <<<"$screen" || fail "yellow on red vanished without colours"
end_demo

# ---- a terminal without blink: bit 7 is a bright background (light red)
tic -x -o "$work/terminfo" /dev/stdin <<<"$(infocmp -x xterm-256color | sed -e 's/^xterm-256color|[^,]*,/xterm-noblink|xterm without blink,/' -e 's/\bblink=[^,]*,//')" \
    || fail "could not make a terminal description without blink"
start_pane 80 25 TERMINFO="$work/terminfo"
t send-keys -t "$tmux_pane" "TERM=xterm-noblink $demo" Enter
wait_for 'events:' || fail "pc_termdemo did not start without blink"
line=$(t capture-pane -e -p -t "$tmux_pane" | grep -F 'yellow on red')
grep -qF $'\e[48;5;203m' <<<"$line" || fail "no bright background without blink: $(printf %q "$line")"
end_demo
start_pane 80 25
t send-keys -t "$tmux_pane" "$demo" Enter
wait_for 'events:' || fail "pc_termdemo did not start"
line=$(t capture-pane -e -p -t "$tmux_pane" | grep -F 'yellow on red')
grep -qE $'\e\\[([0-9;]*;)?5[;m]' <<<"$line" || fail "no blink where the terminal has it: $(printf %q "$line")"

# ---- mouse reports: asked for by default, not with --no-mouse
[ "$(t display-message -p -t "$tmux_pane" '#{mouse_any_flag}')" = 1 ] || fail "mouse reports not asked for"
end_demo
t send-keys -t "$tmux_pane" "$demo --no-mouse" Enter
wait_for 'events:' || fail "pc_termdemo --no-mouse did not start"
[ "$(t display-message -p -t "$tmux_pane" '#{mouse_any_flag}')" = 0 ] || fail "mouse reports asked for with --no-mouse"
end_demo

# ---- a terminal that cannot move the cursor: one line on stderr, status 1
t send-keys -t "$tmux_pane" "clear; TERM=dumb $demo 2>$work/err; echo status=\$?" Enter
wait_for 'status=' || fail "pc_termdemo did not end under TERM=dumb"
pane | grep -qF 'status=1' || fail "TERM=dumb did not exit with status 1"
[ "$(wc -l <"$work/err")" = 1 ] || fail "TERM=dumb: not one line on stderr: $(cat "$work/err")"
grep -qF "the terminal 'dumb' cannot move the cursor" "$work/err" || fail "TERM=dumb: $(cat "$work/err")"

# ---- an unknown terminal type is refused as dumb is, not drawn as xterm
t send-keys -t "$tmux_pane" "clear; TERM=no-such-terminal $demo 2>$work/err; echo status=\$?" Enter
wait_for 'status=' || fail "pc_termdemo did not end under an unknown TERM"
pane | grep -qF 'status=1' || fail "an unknown TERM did not exit with status 1"
[ "$(wc -l <"$work/err")" = 1 ] || fail "unknown TERM: not one line on stderr: $(cat "$work/err")"
grep -qF "'no-such-terminal'" "$work/err" || fail "unknown TERM not named: $(cat "$work/err")"

# ---- vt100: its padding ($<2>) is never written out as text
t send-keys -t "$tmux_pane" "clear; TERM=vt100 script -q -c '$demo' $work/vt100.out" Enter
wait_for 'events:' || fail "pc_termdemo did not start as a vt100"
t send-keys -t "$tmux_pane" Q
wait_for 'modes$' || fail "pc_termdemo did not end as a vt100"
grep -qF '$<' "$work/vt100.out" && fail "terminfo padding written as text under vt100"
echo "PASS"
exit 0
