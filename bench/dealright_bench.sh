#!/usr/bin/env bash
# dealright figures: hands per second of four automatic seats by the rules
# alone (goal: a million) and drawn at speed 1 in virtual time, and a
# 100,000-hand soak with money checks (headless, dealright_bench), then the CPU the real program uses while it waits at the
# title box and in manual betting, in tmux, from /proc/PID/stat (goal below
# 0.5% of a core). Usage: bench/dealright_bench.sh [seconds]; BUILD names the
# build directory (default build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bench="$build/dealright/dealright_bench"
program="$build/dealright/dealright"
seconds=${1:-10}

echo "== dealright: hands per second, rules alone and drawn, and the soak (headless)"
if [ -x "$bench" ]; then "$bench"; else echo "not built: $bench"; fi

echo "== dealright: CPU while it waits for a key"
command -v tmux >/dev/null 2>&1 || { echo "skipped: tmux is not installed"; exit 0; }
[ -x "$program" ] || { echo "not built: $program"; exit 0; }
socket="dealright-cpu-$$"
t() { tmux -L "$socket" "$@"; }
trap 't kill-server >/dev/null 2>&1' EXIT
has() { t capture-pane -p -t cpu | grep -qF -- "$1"; }
wait_for() {
    local i=0
    until has "$1"; do sleep 0.2; i=$((i + 1)); [ $i -ge 300 ] && { echo "no \"$1\" on the screen"; exit 1; }; done
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(ticks); sleep "$seconds"; after=$(ticks)
    awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "dealright CPU %s: %.2f%% of a core over %d s (clock ticks of %.0f ms)\n", what, 100 * d / hz / s, s, 1000 / hz }'
}

t new-session -d -s cpu -x 80 -y 25 "TERM=xterm-256color exec '$program'"
pid=$(t display -p -t cpu '#{pane_pid}')
wait_for " Press a Key "
measure "at the title box"
t send-keys -t cpu Enter
wait_for "PLAY !"
t send-keys -t cpu Enter
wait_for "F5=Max Bet"
measure "in manual betting"
t send-keys -t cpu F10; wait_for "PLAY !"; t send-keys -t cpu 9; wait_for "(Y/N)"; t send-keys -t cpu Y
