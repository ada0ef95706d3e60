#!/usr/bin/env bash
# verbomat under stress in tmux: random input bytes, 500 resizes in 10 s
# while a slowed read (the disk shim) holds the progress box, SIGSTOP and
# SIGCONT at random points. After each it still answers (or left by its own
# way out with status 0) and the terminal is as it was. Exit 77 without tmux.
# STRESS=long: 10 MB of input (default 1 MB).
program=$(realpath "${1:?usage: verbomat.sh path/to/verbomat SHIM}")
shim=$(realpath "${2:?usage: verbomat.sh path/to/verbomat path/to/shim}")
source "$(dirname "$0")/lib.sh"
echo "RANDOM seed ${STRESS_SEED:=$RANDOM}"
RANDOM=$STRESS_SEED

st_prepare verbomat
st_dir="$work/docs"
mkdir -p "$st_dir"
sentence="the cat sat on the mat and then it slept."
for i in $(seq 12); do printf '%s ' "$sentence"; done >"$st_dir/cats.txt"
printf '\nMore text follows here.\n' >>"$st_dir/cats.txt"

to_report() {
    expect 'To Begin VERBOMAT'
    press Enter
    expect 'ESC=Quit'
    press Enter
    expect 'Change Directory'
    press Down Enter
    expect 'File 001 of 001'
    press Enter
    expect 'More text follows here.'
    press Right Enter
    expect 'Human Interest'
    press Enter
}

quit_from_report() {
    press Escape
    wait_gone 'VERBOMAT Comment' 20 || fail "the report stays"
    press Escape Escape
    expect 'Quit VERBOMAT'
    press Enter
    st_leave 0
}

st_random_input_stage verbomat "$program"

st_stage "resizes while a slowed read holds the progress box"
# The preview's open of the file reads at full speed; the evaluation's
# first read takes 10 s.
st_start verbomat "$program" LD_PRELOAD="$shim" DISK_SHIM_FILE=cats.txt DISK_SHIM_DELAY_MS=10000 DISK_SHIM_SKIP=1 DISK_SHIM_TIMES=1
to_report
expect 'Please wait while evaluating document'
st_resizes 500 10
expect 'VERBOMAT Comment' 30
expect 'Flesch Reading Ease'
quit_from_report
t kill-server

st_stage "SIGSTOP and SIGCONT"
st_start verbomat "$program"
rounds=$(st_long && echo 40 || echo 8)
st_pause
to_report
for ((r = 0; r < rounds; r++)); do
    st_pause
    expect 'VERBOMAT Comment'
    press Escape
    st_pause
    wait_gone 'VERBOMAT Comment' 20 || fail "the report stays"
    kill -STOP "$st_pid"
    press Enter  # the highlighted measure again, sent while stopped
    sleep 0.$((RANDOM % 200))
    kill -CONT "$st_pid"
done
expect 'VERBOMAT Comment'
quit_from_report
st_stage
echo "verbomat survived the stress"
