#!/usr/bin/env bash
# Figures of the terminal backend, measured on pc_termdemo in tmux at 80x25:
#   - CPU used while it waits 10 s for a key (goal: below 0.5% of one core),
#   - bytes written to the terminal for one changed cell and for a full-screen
#     change (recorded through script(1)),
#   - start-up time from exec to the first frame,
#   - time until a lone Esc is known to be the Esc key;
# then, in one run beside dialog, dealright's and verbomat's first frame
# and one-highlight move (bench/terminal_wire.py).
# Usage: bench/terminal_bench.sh [path/to/pc_termdemo]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:-$here/build/pc/tests/pc_termdemo}
[ -x "$demo" ] || { echo "no pc_termdemo at $demo (build the target pc_termdemo first)"; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed"; exit 1; }
command -v script >/dev/null || { echo "script (util-linux) is needed"; exit 1; }

unset TMUX
socket="pc_termbench_$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
work=$(mktemp -d)
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

wait_file() {  # waits up to 10 s for a non-empty file
    local i
    for ((i = 0; i < 200; i++)); do [ -s "$1" ] && return 0; sleep 0.05; done
    return 1
}
settle() {  # waits until the file stops growing for 0.3 s, prints its size
    local last=-1 same=0 size
    while ((same < 6)); do
        size=$(stat -c %s "$1" 2>/dev/null || echo 0)
        if [ "$size" = "$last" ]; then same=$((same + 1)); else same=0; last=$size; fi
        sleep 0.05
    done
    echo "$last"
}
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# ---- idle CPU and start-up time
t new-session -d -s bench -x 80 -y 25 \
    "sh -c 'date +%s%N > $work/t0; echo \$\$ > $work/pid; exec env TERM=xterm-256color PC_TERMDEMO_BENCH=1 PC_TERMDEMO_FIRST_FRAME=$work/t1 PC_TERMDEMO_KEY_TIMES=$work/keys $demo'"
wait_file "$work/t1" || { echo "pc_termdemo did not start"; exit 1; }
pid=$(cat "$work/pid")
t0=$(cat "$work/t0")
t1=$(awk '{print $2}' "$work/t1")
sleep 1
ns0=$(cpu_ns "$pid"); k0=$(ticks "$pid")
sleep 10
ns1=$(cpu_ns "$pid"); k1=$(ticks "$pid")
hz=$(getconf CLK_TCK)

# Time from sending a key to the program holding its key word: a lone Esc
# is only known for one once the escape delay has passed.
latency() {  # key, word: prints ms (best of five)
    local best="" i before line after
    for ((i = 0; i < 5; i++)); do
        : > "$work/keys"
        before=$(date +%s%N)
        t send-keys -t bench "$1"
        for ((j = 0; j < 200; j++)); do grep -q "^$2 " "$work/keys" && break; sleep 0.01; done
        line=$(grep "^$2 " "$work/keys" | head -1)
        after=${line#* }
        [ -n "$after" ] || { echo "?"; return; }
        ms=$(( (after - before) / 1000 ))
        if [ -z "$best" ] || ((ms < best)); then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}
esc_ms=$(latency Escape 011B)
a_ms=$(latency a 1E61)
t kill-server >/dev/null 2>&1

awk -v a="$t0" -v b="$t1" 'BEGIN { printf "start-up to first frame:        %.1f ms\n", (b - a) / 1e6 }'
awk -v a="$ns0" -v b="$ns1" -v k="$((k1 - k0))" -v hz="$hz" 'BEGIN {
    printf "CPU while waiting 10 s:         %.4f%% of one core (%.2f ms on CPU; %d clock ticks)  goal < 0.5%%\n",
           (b - a) / 1e7 / 10, (b - a) / 1e6, k }'

echo "Esc key answered after:         $esc_ms ms (a letter: $a_ms ms; goal for Esc < 50 ms)"

# ---- bytes written for one cell and for a full screen
t new-session -d -s bytes -x 80 -y 25 \
    "script -q -f -c 'sh -c \"echo \\\$\\\$ > $work/pid2; exec env TERM=xterm-256color PC_TERMDEMO_BENCH=1 $demo\"' $work/typescript"
wait_file "$work/typescript" || { echo "script did not start"; exit 1; }
sleep 0.3
first=$(settle "$work/typescript")
t send-keys -t bytes 1
one=$(settle "$work/typescript")
t send-keys -t bytes 1
back=$(settle "$work/typescript")
t send-keys -t bytes t
text=$(settle "$work/typescript")
t send-keys -t bytes f
full=$(settle "$work/typescript")
t send-keys -t bytes f
full2=$(settle "$work/typescript")
# script(1) outlives a hang-up of its pane: end the program itself.
kill -TERM "$(cat "$work/pid2")" 2>/dev/null
echo "first frame (glyph chart):      $first bytes (with the typescript header)"
echo "one changed cell:               $((one - first)) bytes (and $((back - one)) changing it back)"
echo "full-screen change of text:     $((text - back)) bytes (every cell a new letter, one colour)"
echo "full-screen change:             $((full - text)) bytes (every cell new text and colours; $((full2 - full)) for the next)"

# ---- the real programs beside dialog, on a pseudo-terminal
if command -v dialog >/dev/null && command -v python3 >/dev/null; then
    python3 "$here/bench/terminal_wire.py" "$(dirname "$(dirname "$(dirname "$demo")")")"
else
    echo "dialog and python3 are needed for the programs' figures (scripts/install-deps test)"
fi
