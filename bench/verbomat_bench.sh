#!/usr/bin/env bash
# verbomat figures: sampling and scoring a document and listing a directory
# of 10,000 files (headless, Google Benchmark), and the CPU the real program
# uses while it waits at the menu bar in tmux (from /proc/PID/stat; goal below
# 0.5% of a core). Usage: bench/verbomat_bench.sh [seconds]; BUILD names the
# build directory (default build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bench="$build/verbomat/verbomat_bench"
program="$build/verbomat/verbomat"
seconds=${1:-10}

echo "== verbomat: sampling, scoring and listing (headless)"
if [ -x "$bench" ]; then "$bench" --benchmark_min_time=0.2; else echo "not built: $bench"; fi

echo "== verbomat: CPU while the menu bar waits for a key"
command -v tmux >/dev/null 2>&1 || { echo "skipped: tmux is not installed"; exit 0; }
[ -x "$program" ] || { echo "not built: $program"; exit 0; }
socket="verbomat-cpu-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
work=$(mktemp -d)
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
printf 'One short text. It has a few words.\n' >"$work/note.txt"
has() { t capture-pane -p -t cpu | grep -qF -- "$1"; }
wait_for() {
    local i=0
    until has "$1"; do sleep 0.1; i=$((i + 1)); [ $i -ge 100 ] && { echo "no \"$1\" on the screen"; exit 1; }; done
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

t new-session -d -s cpu -x 80 -y 25 -c "$work" "TERM=xterm-256color exec '$program'"
pid=$(t display -p -t cpu '#{pane_pid}')
wait_for "To Begin VERBOMAT"
t send-keys -t cpu Enter
wait_for "File Spec:"
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "verbomat CPU at the menu bar: %.2f%% of a core over %d s (goal below 0.5%%)\n", 100 * d / hz / s, s }'
t send-keys -t cpu Escape
wait_for "Quit VERBOMAT"
t send-keys -t cpu Enter
