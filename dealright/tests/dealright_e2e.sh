#!/usr/bin/env bash
# Drives the real dealright binary in tmux at 80x25 (or 80xROWS) through what
# of a session does not depend on the cards: title, every menu topic, a bet
# by F5, hits and stands until the hand ends, F10 in the turn and back, then
# quit with "Y". At 80x24 the coached session ends from the notice of a
# terminal made smaller, with q. Exit 77 (skipped) when tmux is missing.
set -u
binary=${1:?usage: dealright_e2e.sh path/to/dealright [ROWS]}
rows=${2:-25}
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup dealright-e2e e2e

# Columns are counted in characters, not bytes, of the UTF-8 pane.
export LC_ALL=C.UTF-8
screen() { pane; }
has() { pane | grep -qF -- "$1"; }
# cells COLUMN ROW COUNT: that part of the pane, 1-based.
cells() { local line; line=$(pane | sed -n "${2}p"); printf '%s' "${line:$(($1 - 1)):$3}"; }
# row_of TEXT: the first pane row holding the text. Rows are found, not
# numbered: at 80x24 the terminal leaves out a row of the screen.
row_of() { pane | grep -nF -m1 -- "$1" | cut -d: -f1; }
# need_in COLUMN TEXT [SECONDS]: the text must come at that column of the
# first row that holds it (5 s by default).
need_in() {
    local i row limit=$((${3:-5} * 20))
    for ((i = 0; i < limit; i++)); do
        row=$(row_of "$2")
        [ -n "$row" ] && [ "$(cells "$1" "$row" "${#2}")" = "$2" ] && return 0
        sleep 0.05
    done
    fail "no \"$2\" at column $1 after ${3:-5}s"
}
# gone TEXT: a box or message closed (5 s at most).
gone() { wait_gone "$1" 5 || fail "\"$1\" still shown after 5s"; }
# need TEXT [SECONDS]: the text must come within the time (20 s by default).
need() { wait_for "$1" "${2:-20}" || fail "no \"$1\" after ${2:-20}s"; }
keys() { t send-keys -t e2e "$@"; }
# Writes the screen to $1 once two captures 0.3 s apart agree (at most 10 s).
stable_screen() {
    local i=0
    screen > "$1"
    while sleep 0.3; screen > "$1.next"; ! cmp -s "$1" "$1.next"; do
        mv "$1.next" "$1"
        i=$((i + 1)); [ $i -ge 33 ] && fail "the screen never settled"
    done
}

# After the program: its exit code and whether the terminal is back in cooked mode.
t new-session -d -s e2e -x 80 -y "$rows" \
    "TERM=xterm-256color '$binary'; echo \"exit code \$?\"; stty -a | tr ' ' '\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\n' ' '; echo; sleep 60" \
    || fail "tmux could not start"

need " Press a Key " 10
keys Enter
need "PLAY !" 10

# Every topic of the menu, each back to the menu.
keys 1; need " Press a Key " 5; keys Space; gone " Press a Key "; need "PLAY !" 5
keys 2; need "INTRODUCTION:" 5; keys PageDown; need "BANK:" 5; keys Escape; need "PLAY !" 5
keys 3; need " Set Playing Speed " 5; keys 1; need "PLAY !" 5
keys 4; need " Use Arrows To Change Types " 5; keys Escape; need "PLAY !" 5
keys 5; need " Choose Number of Decks " 5; keys Escape; need "PLAY !" 5
keys 6; need " 1st National Bank of Vegas " 5; keys Escape; need "PLAY !" 5
keys 8; need "Chipcount" 5; keys Escape; need "PLAY !" 5
keys F1; need " Select a menu option " 5; keys Space; gone " Select a menu option "; need "PLAY !" 5
keys 9; need "Sure you want to quit (Y/N)?" 5; keys n; gone "Sure you want to quit (Y/N)?"; need "PLAY !" 5
keys 7

menu_tried=no
hands=0
while [ "$hands" -lt 1 ] || [ "$menu_tried" = no ]; do
    [ "$hands" -ge 6 ] && fail "no turn of the manual seat in six hands"
    need "F5=Max Bet" 30
    keys F5
    # The manual seat's turn, or (on a dealer natural) straight to the end.
    waited=0
    until has "Space=HIT" || has "Press a key to continue."; do
        sleep 0.2; waited=$((waited + 1)); [ "$waited" -ge 150 ] && fail "the deal did not reach the turn"
    done
    if has "Space=HIT" && ! has "Press a key to continue."; then
        if [ "$menu_tried" = no ]; then
            stable_screen "$work/before"
            keys F10
            need "PLAY !" 5
            need "Review Play" 5
            keys Enter
            gone "Review Play"
            stable_screen "$work/after"
            diff "$work/before" "$work/after" >/dev/null || { diff "$work/before" "$work/after"; fail "the turn came back changed"; }
            menu_tried=yes
        fi
        keys Space
        # The card's animation drops keys: the stand waits until it has landed.
        stable_screen "$work/hit"
        if has "Space=HIT" && ! has "Press a key to continue."; then keys Enter; fi
    fi
    need "Press a key to continue." 30
    keys Space
    hands=$((hands + 1))
done

need "F5=Max Bet" 30
keys F10
need "PLAY !" 5
keys 9
need "Sure you want to quit (Y/N)?" 5
keys Y
need "exit code" 10
has "exit code 0" || fail "exit code was not 0"
need "icanon echo" 5
has "-icanon" && fail "the terminal was left raw"
echo "PASS at 80x$rows: title, menu topics, $hands hand(s) with a bet by F5, F10 in the turn and back, quit"

# --coach (and --no-mouse) as a new user tries it: speed 1, stand on every
# hand for three deals, quit; the summary comes after the terminal is back.
t new-session -d -s coach -x 80 -y "$rows" \
    "TERM=xterm-256color '$binary' --coach --no-mouse; echo \"exit code \$?\"; sleep 60" \
    || fail "tmux could not start the coach session"
tmux_pane=coach
need " Press a Key " 10
t send-keys -t coach Enter
need "PLAY !" 10
t send-keys -t coach 3; need " Set Playing Speed " 5; t send-keys -t coach 1; need "PLAY !" 5
t send-keys -t coach 7
coached=0
seen_optimum=no
for deal in 1 2 3; do
    need "Enter=Bet O.K." 60
    # Seat 4's marker under its blue stack, and the bet in its square (the
    # row under the squares' tops) grown by the Up: each shows once the
    # betting reads its next key.
    need_in 18 "▲" 10
    squares=$(($(row_of "╔") + 1))
    bet=$(cells 10 "$squares" 8)
    t send-keys -t coach Up
    waited=0
    while [ "$(cells 10 "$squares" 8)" = "$bet" ]; do
        sleep 0.05; waited=$((waited + 1)); [ "$waited" -ge 100 ] && fail "the Up put no chip on the square"
    done
    t send-keys -t coach Enter
    waited=0
    until has "Space=HIT" || has "Press a key to continue."; do
        sleep 0.1; waited=$((waited + 1)); [ "$waited" -ge 600 ] && fail "the coached deal did not reach the turn"
    done
    if has "Space=HIT" && ! has "Press a key to continue."; then
        t send-keys -t coach Enter
        coached=$((coached + 1))
        wait_for "Optimum: " 1 && seen_optimum=yes
    fi
    need "Press a key to continue." 60
    t send-keys -t coach Space
done
need "Enter=Bet O.K." 60
if [ "$rows" -lt 25 ]; then
    # Too small a terminal: the notice, and q leaves as Quit would.
    t resize-window -t coach -x 80 -y 23
    need "To leave, press q or Esc" 5
    t send-keys -t coach q
else
    t send-keys -t coach F10; need "PLAY !" 5
    t send-keys -t coach 9; need "Sure you want to quit (Y/N)?" 5; t send-keys -t coach y
fi
need "exit code 0" 10
if [ "$coached" -gt 0 ]; then
    decisions=decisions; [ "$coached" -eq 1 ] && decisions=decision
    has "$coached $decisions, " || fail "no summary of $coached coached $decisions"
    has "followed the optimum strategy (" || fail "the summary has no score"
    has "Seat 4: " || fail "the summary has no money result"
else
    has "decisions, " && fail "a summary without a coached decision"
fi
echo "PASS: --coach: $coached decision(s) over three deals, an Optimum message seen: $seen_optimum, summary after exit"
exit 0
