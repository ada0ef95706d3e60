#!/usr/bin/env bash
# psgallery over "SSH without X": DISPLAY unset in tmux panes of the sizes
# terminals open with. At 80x24 and 120x50 the reduced picture leaves the
# last row to the highlighted entry's name and the size that shows every
# pixel; at 280x110 every pixel has its sub-cell. Each run browses the
# samples, opens a library, pages, goes back and quits with Esc; the status
# is 0 and the shell's terminal modes are back. Without colours (vt100,
# NO_COLOR) no colour sequence is sent and no padding shows; below 80x24 the
# notice ends with q or Esc; an unknown terminal type is refused.
# Usage: terminal_tmux.sh PSGALLERY SAMPLES_DIR
set -u
program=$(realpath "${1:?usage: terminal_tmux.sh PSGALLERY SAMPLES_DIR}")
samples=$(realpath "${2:?usage: terminal_tmux.sh PSGALLERY SAMPLES_DIR}")
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup psgallery_blocks gallery

cp -r "$samples" "$work/clipart"

# start COLUMNS ROWS [VAR=VALUE...]: a fresh pane with a shell in the
# samples; the one before goes once the new one is up.
runs=0
start() {
    local columns=$1 rows=$2 before=$tmux_pane
    shift 2
    runs=$((runs + 1))
    tmux_pane=gallery$runs
    t new-session -d -s "$tmux_pane" -x "$columns" -y "$rows" \
        "env -i PATH=$PATH HOME=$work HISTFILE=/dev/null TERM=xterm-256color LANG=C.UTF-8 $* PS1='gallery\$ ' bash --norc --noprofile -i" \
        || fail "tmux did not start"
    [ "$runs" -gt 1 ] && t kill-session -t "$before" >/dev/null 2>&1
    t set-option -t "$tmux_pane" status off >/dev/null
    wait_for 'gallery$' || fail "no shell prompt"
    t send-keys -t "$tmux_pane" "cd $work/clipart" Enter
}

# snapshot: the pane with its colours; changed: until it differs from one.
snapshot() { t capture-pane -e -p -t "$tmux_pane"; }
changed() {
    local before=$1 i
    for ((i = 0; i < 100; i++)); do
        [ "$(snapshot)" != "$before" ] && return 0
        sleep 0.05
    done
    return 1
}

# browse COLUMNS ROWS [VAR=VALUE...]: the whole session; the caption row
# is checked where the picture is reduced.
browse() {
    local columns=$1 rows=$2 reduced
    shift 2
    start "$columns" "$rows" "$@"
    reduced=$([ "$columns" -lt 267 ] && echo yes)
    t send-keys -t "$tmux_pane" "stty -g > $work/stty.before; $program; echo EXIT=\$?" Enter
    wait_for '▀' 10 || fail "$columns x $rows: no block characters"
    if [ -n "$reduced" ]; then
        wait_for 'GALLERY  hires PS' || fail "$columns x $rows: no caption for the highlighted entry"
        pane | tail -1 | grep -q 'every pixel at [0-9]*x[0-9]*$' || fail "$columns x $rows: no size for every pixel"
    else
        pane | grep -q 'every pixel' && fail "$columns x $rows: a caption row though every pixel shows"
    fi
    local browser
    browser=$(snapshot)
    t send-keys -t "$tmux_pane" Down
    changed "$browser" || fail "$columns x $rows: Down did not move the highlight"
    [ -z "$reduced" ] || wait_for 'HOME  old PS' || fail "$columns x $rows: the caption did not follow the highlight"
    browser=$(snapshot)
    t send-keys -t "$tmux_pane" Enter
    changed "$browser" || fail "$columns x $rows: the library did not open"
    [ -z "$reduced" ] || wait_gone 'HOME  old PS' || fail "$columns x $rows: the browser's caption stayed on a picture page"
    sleep 0.3
    local page
    page=$(snapshot)
    t send-keys -t "$tmux_pane" PgDn
    changed "$page" || fail "$columns x $rows: PgDn did not page"
    sleep 0.3
    page=$(snapshot)
    t send-keys -t "$tmux_pane" Escape
    changed "$page" || fail "$columns x $rows: Esc did not go back to the browser"
    t send-keys -t "$tmux_pane" Escape
    wait_for 'EXIT=0' 10 || fail "$columns x $rows: psgallery did not end with status 0"
    t send-keys -t "$tmux_pane" "stty -g > $work/stty.after" Enter
    sleep 0.3
    [ "$(cat "$work/stty.after")" = "$(cat "$work/stty.before")" ] || fail "$columns x $rows: the terminal modes were not restored"
    pane | grep -q '▀' && fail "$columns x $rows: the picture stayed on the shell's screen"
    echo "ok: $columns x $rows $*"
}

browse 80 24
browse 120 50
browse 280 110
browse 80 24 PSGALLERY_BLOCKS=half

# Without colours: the glyphs alone, no colour sequence, no padding as text.
for setting in TERM=vt100 NO_COLOR=1; do
    start 80 24 "$setting"
    t send-keys -t "$tmux_pane" "$program; echo EXIT=\$?" Enter
    wait_for 'GALLERY  hires PS' || fail "$setting: no picture"
    pane | grep -qF '$<' && fail "$setting: terminfo padding on the screen"
    snapshot | grep -q $'\e\\[[0-9;]*m' && fail "$setting: colours or attributes on the screen"
    t send-keys -t "$tmux_pane" Escape
    wait_for 'EXIT=0' 10 || fail "$setting: psgallery did not end with status 0"
    echo "ok: $setting in black and white"
done

# Below 80x24: the notice, and q or Esc end the program.
for key in q Escape; do
    start 79 24
    t send-keys -t "$tmux_pane" "$program; echo EXIT=\$?" Enter
    wait_for '80 columns and 24 rows' || fail "no notice at 79 x 24"
    t send-keys -t "$tmux_pane" "$key"
    wait_for 'EXIT=0' 10 || fail "$key at the notice did not end psgallery with status 0"
    echo "ok: $key ends psgallery at the notice"
done

# A terminal type without a description: one line on stderr, status 1.
start 80 24
t send-keys -t "$tmux_pane" "TERM=no-such-terminal $program 2>$work/error.txt; echo EXIT=\$?" Enter
wait_for 'EXIT=1' 10 || fail "an unknown terminal type was not refused"
[ "$(wc -l <"$work/error.txt")" -eq 1 ] || fail "the refusal is not one line: $(cat "$work/error.txt")"
grep -q "'no-such-terminal'" "$work/error.txt" || fail "the refusal does not name the terminal type: $(cat "$work/error.txt")"
echo "ok: $(cat "$work/error.txt")"
