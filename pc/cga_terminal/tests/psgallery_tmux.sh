#!/usr/bin/env bash
# psgallery over "SSH without X": DISPLAY unset in a tmux pane large enough
# for block characters. Browses the samples, opens a library, pages, goes
# back and quits with Esc; the status is 0 and the shell's terminal modes
# are back. Usage: psgallery_tmux.sh PSGALLERY SAMPLES_DIR
set -u
program=$(realpath "${1:?usage: psgallery_tmux.sh PSGALLERY SAMPLES_DIR}")
samples=$(realpath "${2:?usage: psgallery_tmux.sh PSGALLERY SAMPLES_DIR}")
source "$(dirname "$0")/../../../tests/tmux_lib.sh"
tmux_setup psgallery_blocks gallery

cp -r "$samples" "$work/clipart"
t new-session -d -s gallery -x 280 -y 110 \
    "env -i PATH=$PATH HOME=$work TERM=xterm-256color LANG=C.UTF-8 PS1='gallery\$ ' bash --norc --noprofile -i" \
    || fail "tmux did not start"
t set-option -t gallery status off >/dev/null
wait_for 'gallery$' || fail "no shell prompt"
stty_before=$(t send-keys -t gallery "stty -g > $work/stty.before" Enter; sleep 0.3; cat "$work/stty.before")

t send-keys -t gallery "cd $work/clipart && $program; echo EXIT=\$?" Enter
# The browser in quadrants (the pane has no pixel size to offer).
wait_for '▀' 10 || fail "no block characters"

# snapshot: the pane with its colours; changed: until it differs from one.
snapshot() { t capture-pane -e -p -t gallery; }
changed() {
    local before=$1 i
    for ((i = 0; i < 100; i++)); do
        [ "$(snapshot)" != "$before" ] && return 0
        sleep 0.05
    done
    return 1
}

browser=$(snapshot)
t send-keys -t gallery Right Down Enter   # the files column, HOME, open it
changed "$browser" || fail "the library did not open"
sleep 0.3
page1=$(snapshot)
t send-keys -t gallery PgDn
changed "$page1" || fail "PgDn did not page"
sleep 0.3
page2=$(snapshot)
t send-keys -t gallery Escape
changed "$page2" || fail "Esc did not go back to the browser"
t send-keys -t gallery Escape
wait_for 'EXIT=0' 10 || fail "psgallery did not end with status 0"

t send-keys -t gallery "stty -g > $work/stty.after" Enter
sleep 0.3
[ "$(cat "$work/stty.after")" = "$stty_before" ] || fail "the terminal modes were not restored"
pane | grep -q '▀' && fail "the picture stayed on the shell's screen"
echo "ok"
