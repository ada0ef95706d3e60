#!/usr/bin/env bash
# What every program answers alike on its command line: --version as GNU
# programs print it, long options abbreviated, usage errors in getopt's
# words with a pointer to --help, and a write error on stdout as a failure.
#   tests/command_line/command_line.sh PROGRAM...
set -uo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for exe in "$@"; do
  p=$(basename "$exe")
  "$exe" --vers >"$tmp/out" 2>"$tmp/err" || fail "$p --vers gave $?"
  mapfile -t lines <"$tmp/out"
  [ "${#lines[@]}" -eq 3 ] || fail "$p --version printed ${#lines[@]} lines"
  [[ "${lines[0]-}" =~ ^$p\ [0-9]+(\.[0-9]+)+$ ]] || fail "$p --version line: '${lines[0]-}'"
  [ "${lines[1]-}" = "Copyright (c) 2026 the dealright, verbomat and psgallery authors" ] ||
    fail "$p copyright line: '${lines[1]-}'"
  [[ "${lines[2]-}" == "License: MIT <"*">." ]] || fail "$p licence line: '${lines[2]-}'"
  wide=$(awk 'length($0) > 80' "$tmp/out")
  [ -z "$wide" ] || fail "$p --version is wider than 80 columns: $wide"
  [ -s "$tmp/err" ] && fail "$p --version wrote on stderr: $(cat "$tmp/err")"

  for option in --help --version; do
    "$exe" "$option" >/dev/full 2>"$tmp/err"; rc=$?
    [ "$rc" -eq 1 ] || fail "$p $option >/dev/full gave $rc"
    [ "$(cat "$tmp/err")" = "$p: write error: No space left on device" ] ||
      fail "$p $option >/dev/full said '$(cat "$tmp/err")'"
  done

  "$exe" --no-such-option >/dev/null 2>"$tmp/err"; rc=$?
  [ "$rc" -eq 2 ] || fail "$p --no-such-option gave $rc"
  [ "$(cat "$tmp/err")" = "$p: unrecognized option '--no-such-option'
Try '$p --help' for more information." ] || fail "$p --no-such-option said '$(cat "$tmp/err")'"
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: $*"
