#!/usr/bin/env bash
# Bytes psgallery writes to the terminal per screen change (kitty, sixel and
# each kind of block) and its CPU use while it waits: cga_terminal_bench.py
# on the build's psgallery and the samples.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${BUILD:-$here/build}/psgallery/psgallery}
[ -x "$program" ] || { echo "no psgallery at $program (build it first)"; exit 1; }
exec python3 "$here/bench/cga_terminal_bench.py" "$program" "$here/samples/clipart"
