#!/usr/bin/env bash
# dealright's rules-only speed against an older commit, in one sitting:
# builds dealright_bench of BASE (default: where this branch left main) in a
# temporary git worktree, runs the old and the new bench in turn, ROUNDS
# times each (the order swapped every round, so drift in the machine's load
# falls on both), and prints each one's median and the median of the
# rounds' ratios new / old.
# Usage: bench/dealright_bench_compare.sh [base [rounds [hands]]]; BUILD
# names the build directory of the new bench (default build).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
new="$build/dealright/dealright_bench"
[ -x "$new" ] || { echo "not built: $new"; exit 0; }
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: $root is not a git checkout"; exit 0; }
base=${1:-$(git -C "$root" merge-base HEAD main)}
rounds=${2:-7}
hands=${3:-3000000}

scratch=$(mktemp -d)
cleanup() {
    git -C "$root" worktree remove --force "$scratch/old" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT
echo "== dealright: rules alone, $(git -C "$root" rev-parse --short "$base") against the working tree's build"
git -C "$root" worktree add --detach "$scratch/old" "$base" >/dev/null 2>&1
cmake -S "$scratch/old" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/build" --target dealright_bench -j"$(nproc)" >/dev/null
old="$scratch/build/dealright/dealright_bench"

# Hands per second of CPU time of the rules-only run (the drawn run and the
# soak kept to one hand): CPU time, not the bench's own wall clock, so the
# time the process waits for a busy machine's cores falls on neither side.
figure() {
    local TIMEFORMAT='%U %S' times
    times=$( { time "$1" 1 1 "$hands" >/dev/null; } 2>&1 )
    awk -v h="$hands" -v t="$times" 'BEGIN { split(t, c, " "); printf "%.0f", h / (c[1] + c[2]) }'
}
olds=() news=() ratios=()
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        o=$(figure "$old"); n=$(figure "$new")
    else
        n=$(figure "$new"); o=$(figure "$old")
    fi
    ratio=$(awk -v o="$o" -v n="$n" 'BEGIN { printf "%.3f", n / o }')
    echo "round $round: old $o, new $n hands per CPU second: ${ratio}x"
    olds+=("$o") news+=("$n") ratios+=("$ratio")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v o="$(median "${olds[@]}")" -v n="$(median "${news[@]}")" -v q="$(median "${ratios[@]}")" -v h="$hands" -v r="$rounds" 'BEGIN {
    printf "dealright rules alone, %d rounds of %d hands: old %.0f, new %.0f hands per CPU second (medians); ratio %.2fx (median of the rounds)\n", r, h, o, n, q }'
