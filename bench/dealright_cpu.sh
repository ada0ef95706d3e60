#!/usr/bin/env bash
# CPU used by the real dealright while it waits: at the title box and in
# manual betting, read from /proc/PID/stat over a few seconds each (goal: below
# 0.5% of a core). Usage: bench/dealright_cpu.sh path/to/dealright [seconds]
set -u
binary=${1:?usage: dealright_cpu.sh path/to/dealright [seconds]}
seconds=${2:-10}
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }
socket="dealright-cpu-$$"
t() { tmux -L "$socket" "$@"; }
trap 't kill-server >/dev/null 2>&1' EXIT
has() { t capture-pane -p -t cpu | grep -qF -- "$1"; }
wait_for() {
    local i=0
    until has "$1"; do sleep 0.2; i=$((i + 1)); [ $i -ge 300 ] && { echo "no \"$1\""; exit 1; }; done
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(ticks); sleep "$seconds"; after=$(ticks)
    awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "dealright CPU %s: %.2f%% of a core over %d s\n", what, 100 * d / hz / s, s }'
}

t new-session -d -s cpu -x 80 -y 25 "TERM=xterm-256color exec '$binary'"
pid=$(t display -p -t cpu '#{pane_pid}')
wait_for " Press a Key "
measure "at the title box"
t send-keys -t cpu Enter
wait_for "PLAY !"
t send-keys -t cpu Enter
wait_for "F5=Max Bet"
measure "in manual betting"
t send-keys -t cpu F10; wait_for "PLAY !"; t send-keys -t cpu 9; wait_for "(Y/N)"; t send-keys -t cpu Y
