#!/usr/bin/env bash
# Runs every fuzzer of a build for FUZZ_SECONDS each: first over its kept
# regression inputs, then fuzzing from its seed corpus. Prints executions per
# second and findings; fails when anything was found.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
# Absolute, as a target may change its working directory while it runs.
mkdir -p "$build/fuzz-work"
work=$(cd "$build/fuzz-work" && pwd)
status=0
# A sanitizer report of any kind is a finding.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
printf '%-32s %10s %12s %9s\n' target runs exec/s findings
for exe in "$build"/fuzz/*_fuzz; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  corpus="$work/$name/corpus"
  artifacts="$work/$name/artifacts/"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null
  log="$work/$name/log"
  # Kept regression inputs must all run clean.
  if [ -d "$here/regressions/$name" ] && ls "$here/regressions/$name"/* >/dev/null 2>&1; then
    if ! "$exe" -runs=0 "$here/regressions/$name"/* >"$log.regressions" 2>&1; then
      echo "$name: a kept regression input fails again; see $log.regressions"
      status=1
    fi
  fi
  # A target's dictionary of the tokens its input is made of, when it has one.
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  runs=${runs:-0}
  time_s=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1)
  time_s=${time_s:-$seconds}
  [ "$time_s" -gt 0 ] || time_s=1
  findings=$(find "$artifacts" -type f | wc -l)
  printf '%-32s %10s %12s %9s\n' "$name" "$runs" "$((runs / time_s))" "$findings"
  if [ "$findings" -gt 0 ] || { [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ]; }; then
    echo "$name: findings in $artifacts (log $log)"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
