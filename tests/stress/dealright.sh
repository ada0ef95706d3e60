#!/usr/bin/env bash
# dealright under stress in tmux: random input bytes, 500 resizes in 10 s
# while automatic players' cards and chips move, SIGSTOP and SIGCONT at
# random points. After each it still answers (or left by its own way out
# with status 0) and the terminal is as it was. Exit 77 without tmux.
# STRESS=long: 10 MB of input (default 1 MB).
program=$(realpath "${1:?usage: dealright.sh path/to/dealright}")
source "$(dirname "$0")/lib.sh"
echo "RANDOM seed ${STRESS_SEED:=$RANDOM}"
RANDOM=$STRESS_SEED

# The table with every seat on automatic: hands are dealt and played on
# their own, cards and chips moving all the time.
automatic_table() {
    expect ' Press a Key '
    press Enter
    expect 'PLAY !'
    press 4
    expect ' Use Arrows To Change Types '
    press Left Left Left Up Enter
    wait_gone ' Use Arrows To Change Types ' 20 || fail "the types box stays"
    press 7
    expect 'All Players on Automatic'
}

quit_by_menu() {
    press F10
    expect 'Review Play'
    press 9
    expect 'Sure you want to quit (Y/N)?'
    press Y
    st_leave 0
}

st_random_input_stage dealright "$program"

st_stage "resizes during the card animations"
st_start dealright "$program"
automatic_table
st_resizes 500 10
expect 'All Players on Automatic'
quit_by_menu
t kill-server

st_stage "SIGSTOP and SIGCONT"
st_start dealright "$program"
rounds=$(st_long && echo 30 || echo 4)
expect ' Press a Key '
st_pause
press Enter
expect 'PLAY !'
# The fastest speed and only the manual seat at the table: quick hands.
press 3
expect ' Set Playing Speed '
press 1
wait_gone ' Set Playing Speed ' 20 || fail "the speed box stays"
press 4
expect ' Use Arrows To Change Types '
press Up Left Up Left Up Enter
wait_gone ' Use Arrows To Change Types ' 20 || fail "the types box stays"
press 7
expect 'F5=Max Bet'
# Max bets lose the bank in time, and the game may end by its own way.
for ((r = 0; r < rounds && $(st_running && echo 1 || echo 0); r++)); do
    st_pause
    # Keys sent while the program is stopped wait in the terminal.
    kill -STOP "$st_pid"
    press F5
    sleep "0.$((RANDOM % 300))"
    kill -CONT "$st_pid"
    st_pause
    st_wait_re 'Space=HIT|Press a key to continue\.' || { st_running && fail "no hand after the bet"; }
    st_pause
    if pane | grep -qF 'Space=HIT' && ! pane | grep -qF 'Press a key to continue.'; then press Enter; fi
    st_wait_re 'Press a key to continue\.' || { st_running && fail "the hand did not end"; }
    press Space
    wait_for 'F5=Max Bet' 20 || { st_running && fail "no next bet"; }
done
if st_running; then quit_by_menu; else st_leave; fi
st_stage
echo "dealright survived the stress"
