#!/usr/bin/env bash
# Runs pc_termdemo in a real terminal (tmux, 80x25), sends keys, reads the
# key words back from the pane, then ends the program with SIGTERM and checks
# that the shell in the pane is back in cooked mode.
set -u
demo=${1:?usage: tmux_termdemo.sh path/to/pc_termdemo}
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup pc_termdemo demo

t new-session -d -s demo -x 80 -y 25 "env -i PATH=$PATH HOME=$work TERM=xterm-256color PS1='demo\$ ' bash --norc --noprofile -i" \
    || fail "tmux did not start"
t set-option -t demo status off >/dev/null
wait_for 'demo$' || fail "no shell prompt"

t send-keys -t demo "sh -c 'echo \$\$ > $work/demo.pid; exec $demo'" Enter
wait_for 'events:' || fail "pc_termdemo did not draw its screen"
demo_pid=$(cat "$work/demo.pid")

# Each key, and the word that must appear in the log.
keys=(F1 F10 Up PgDn Escape C-End a Enter)
words=("KEY 3B00" "KEY 4400" "KEY 4800" "KEY 5100" "KEY 011B" "KEY 7500" "KEY 1E61" "KEY 1C0D")
for i in "${!keys[@]}"; do
    t send-keys -t demo "${keys[$i]}"
    wait_for "${words[$i]}" || fail "key ${keys[$i]} did not give ${words[$i]}"
done

# The glyphs: a few of the symbols and the box and block characters.
screen=$(t capture-pane -p -t demo)
for glyph in '☺' '♥' '♪' '►' '↑' '⌂' '╬' '█' '░' 'α'; do
    grep -qF -- "$glyph" <<<"$screen" || fail "glyph $glyph is missing"
done
grep -qF 'adapter: colour' <<<"$screen" || fail "adapter should be colour under xterm-256color"

# Mouse reports (SGR) become button bits, a pointer cell and mickeys.
mouse() { t send-keys -t demo -H $(printf '%s' "$1" | od -An -tx1); }
mouse $'\e[<0;21;11M'
wait_for "MOUSE 1 20,10 -152,-32" || fail "mouse press not reported"
mouse $'\e[<0;21;11m'
wait_for "MOUSE 0 20,10 +0,+0" || fail "mouse release not reported"

# A larger terminal shows the screen centred and counts cells from its corner;
# a smaller one shows a notice until it is large enough again.
t resize-window -t demo -x 90 -y 27
wait_for "     pc_termdemo:" || fail "screen not centred after a resize"
mouse $'\e[<0;36;7M'
wait_for "MOUSE 1 30,5 +80,-80" || fail "mouse cell not relative to the centred screen"
t resize-window -t demo -x 60 -y 20
wait_for "please enlarge it" || fail "no notice in a small terminal"
t send-keys -t demo z  # not for a program that cannot be seen
t resize-window -t demo -x 80 -y 25
wait_for "events:" || fail "screen not back after enlarging"
t send-keys -t demo y
wait_for "KEY 1579" || fail "key after enlarging not reported"
t capture-pane -p -t demo | grep -qF "KEY 2C7A" && fail "a key typed under the notice reached the program"

kill -TERM "$demo_pid"
for ((i = 0; i < 100; i++)); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$demo_pid" 2>/dev/null && fail "pc_termdemo did not end on SIGTERM"

# Back at the prompt on the normal screen, with echo and line editing on.
t send-keys -t demo "clear; stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo|isig)' | tr '\n' ' '; echo; echo done-\$((6*7))" Enter
wait_for 'done-42' || fail "the shell did not answer after the program ended"
screen=$(t capture-pane -p -t demo)
grep -q 'isig icanon echo' <<<"$screen" || fail "terminal not in cooked mode"
grep -qF 'events:' <<<"$screen" && fail "still on the program's screen"

# Ctrl-Z gives the shell back in cooked mode, fg redraws, Ctrl-C ends.
t send-keys -t demo "clear; $demo" Enter
wait_for 'events:' || fail "pc_termdemo did not start a second time"
t send-keys -t demo C-z
wait_for 'Stopped' || fail "Ctrl-Z did not suspend"
t send-keys -t demo "stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo; echo stop-\$((6*7))" Enter
wait_for 'stop-42' || fail "no shell while suspended"
t capture-pane -p -t demo | grep -q 'icanon echo' || fail "terminal not in cooked mode while suspended"
t send-keys -t demo "fg" Enter
wait_for 'events:' || fail "no redraw after fg"
t send-keys -t demo F2
wait_for "KEY 3C00" || fail "no keys after fg"
t send-keys -t demo C-c
t send-keys -t demo "clear; stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo; echo end-\$((6*7))" Enter
wait_for 'end-42' || fail "no shell after Ctrl-C"
screen=$(t capture-pane -p -t demo)
grep -q 'icanon echo' <<<"$screen" || fail "terminal not in cooked mode after Ctrl-C"
grep -qF 'events:' <<<"$screen" && fail "still on the program's screen after Ctrl-C"
echo "PASS"
exit 0
