#!/usr/bin/env bash
# dealright --drill pairs in tmux as a new user tries it: speed 1, three
# deals with a bet of one chip, standing in the turn; the review shows each
# hand of the manual seat beginning with a pair; then quit, and after the
# terminal is back the summary has the coach's line and one for the pairs
# drilled. Exit 77 (skipped) when tmux is missing.
set -u
export LC_ALL=C.UTF-8  # the review's card labels cut by characters
binary=${1:?usage: dealright_drill_e2e.sh path/to/dealright}
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup dealright-drill drill

has() { pane | grep -qF -- "$1"; }
need() { wait_for "$1" "${2:-20}" || fail "no \"$1\" after ${2:-20}s"; }
keys() { t send-keys -t drill "$@"; }

t new-session -d -s drill -x 80 -y 25 \
    "TERM=xterm-256color '$binary' --drill pairs --no-mouse; echo \"exit code \$?\"; sleep 60" \
    || fail "tmux could not start"
need " Press a Key " 10
keys Enter
need "PLAY !" 10
keys 3; need " Set Playing Speed " 5; keys 1; need "PLAY !" 5
keys 7
turns=0
for deal in 1 2 3; do
    need "Enter=Bet O.K." 60
    sleep 0.3
    keys Up; sleep 0.4; keys Enter
    waited=0
    until has "Space=HIT" || has "Press a key to continue."; do
        sleep 0.1; waited=$((waited + 1)); [ "$waited" -ge 600 ] && fail "deal $deal did not reach the turn"
    done
    if has "Space=HIT" && ! has "Press a key to continue."; then
        keys Enter
        turns=$((turns + 1))
    fi
    need "Press a key to continue." 60
    keys Space
done
need "Enter=Bet O.K." 60
# The review, turned to seat 4: a hand's row holds the dealer's cards from
# column 7 and the seat's from column 23, in the order dealt.
keys F10; need "PLAY !" 5
keys 8; need "Chipcount" 5
keys Left; sleep 0.3; keys Left; sleep 0.3; keys Left
need "Plyr # 4" 5
for hand in 1 2 3; do
    row=$(pane | grep -E "^$hand  ") || fail "no row for hand $hand in the review"
    read -r first second _ <<<"${row:22:16}"
    [ -n "$second" ] && [ "${first%?}" = "${second%?}" ] ||
        fail "hand $hand began with $first $second, not a pair"
done
keys Escape; need "PLAY !" 5
keys 9; need "Sure you want to quit (Y/N)?" 5; keys y
need "exit code 0" 10
if [ "$turns" -gt 0 ]; then
    has "followed the optimum strategy (" || fail "no coach's line in the summary"
    if [ "$turns" -eq 1 ]; then hands="1 hand"; else hands="$turns hands"; fi
    has "Drill pairs: $hands, " || fail "no \"Drill pairs: $hands\" line"
    pane | grep -E "^Drill pairs: $hands, [0-9]+ decisions?, [0-9]+ followed \([0-9]+%\)$" >/dev/null ||
        fail "the drill's line is not decisions, followed and a percentage"
fi
[ "$turns" -lt 3 ] && { has "Dealt as they came: $((3 - turns)) hand" || fail "the dealer naturals are not counted apart"; }
echo "PASS: --drill pairs: $turns drilled turn(s) in three deals, the summary's drill line after exit"
exit 0
