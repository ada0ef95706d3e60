#!/usr/bin/env bash
# Directory search figures: findFirst/findNext over 10,000 entries beside
# plain readdir in the same run (goal: 20 ms or less). BUILD names the build
# directory (default build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bench="$build/pc/pc_dos_bench"
echo "== pc: directory search over 10,000 entries"
if [ -x "$bench" ]; then "$bench" --benchmark_min_time=0.2; else echo "not built: $bench"; fi
