#!/usr/bin/env bash
# psgallery figures: headless drawing and scanning times (Google Benchmark),
# and the CPU the real window uses while it waits for a key (under Xvfb,
# from /proc/PID/stat; goal below 0.5% of a core).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bench="$build/psgallery/psgallery_bench"
program="$build/psgallery/psgallery"
samples="$build/psgallery/tests/psgallery_make_samples"

echo "== psgallery: drawing and scanning (headless)"
if [ -x "$bench" ]; then "$bench" --benchmark_min_time=0.2; else echo "not built: $bench"; fi

echo "== psgallery: --export of the largest sample library, the real program (20 runs)"
if [ -x "$program" ]; then
  out=$(mktemp -d)
  start=$(date +%s%N)
  for _ in $(seq 20); do "$program" --export "$root/samples/clipart/LETTERS.POG" "$out/LETTERS" --force >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$(ls "$out/LETTERS" | wc -l)" \
    'BEGIN { printf "LETTERS.POG: %d PNG files, %.1f ms a run, process start included\n", n, ns / 20 / 1e6 }'
  rm -rf "$out"
fi

echo "== psgallery: CPU while the window waits for a key"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 0; }
done
[ -x "$program" ] && [ -x "$samples" ] || { echo "not built: $program"; exit 0; }
source "$(dirname "$0")/../tests/xvfb_lib.sh"
xvfb_setup program_pid
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$samples" "$work"
(cd "$work" && exec "$program") >/dev/null 2>&1 &
program_pid=$!
for _ in $(seq 100); do xdotool search --onlyvisible --name '^psgallery$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
seconds=10
ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU in the browser: %.2f%% of a core over %d s (%d ticks; goal below 0.5%%)\n", 100 * t / hz / s, s, t }'
