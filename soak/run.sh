#!/usr/bin/env bash
# Runs every soak of a build in full and prints its figures.
set -uo pipefail
build=${1:-build}
status=0
for exe in "$build"/soak/*_soak; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" || status=1
done
exit $status
