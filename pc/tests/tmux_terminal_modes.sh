#!/usr/bin/env bash
# pc_termdemo in real terminals that differ from the plain 80x25 colour one:
# 80x24 (tmux ignores the request to grow: the notice fits, and the screen
# comes when the pane is large enough), no colours, no blink, a terminal
# that cannot move the cursor, and mouse reports asked for only when wanted.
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

end_demo() {
    t send-keys -t "$tmux_pane" C-c
    wait_gone 'events:' || fail "pc_termdemo did not end on Ctrl-C"
}

# ---- 80x24: the notice fits the width, and the screen comes at 80x25
start_pane 80 24
t send-keys -t "$tmux_pane" "$demo" Enter
wait_for 'please enlarge it' || fail "no notice at 80x24"
screen=$(flat)
grep -qF 'has 80 columns and 24 rows' <<<"$screen" || fail "the notice does not say what there is"
grep -qF 'resize -s 25 80' <<<"$screen" || fail "the notice does not say how to get 80x25"
grep -qF 'Ctrl-C ends the program.' <<<"$screen" || fail "the notice is cut"
for width in 40 60; do
    t resize-window -t "$tmux_pane" -x "$width" -y 24
    wait_for "has $width columns" || fail "notice not redrawn at $width columns"
    screen=$(flat)
    grep -qF 'Ctrl-C ends the program.' <<<"$screen" || fail "the notice is cut at $width columns"
    grep -qF 'resize -s 25 80' <<<"$screen" || fail "the command is broken across lines at $width columns"
done
t resize-window -t "$tmux_pane" -x 80 -y 25
wait_for 'events:' || fail "the screen did not come at 80x25"
t send-keys -t "$tmux_pane" F1
wait_for 'KEY 3B00' || fail "no keys after the pane grew"
end_demo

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
echo "PASS"
exit 0
