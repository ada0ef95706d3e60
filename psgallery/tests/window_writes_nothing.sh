#!/usr/bin/env bash
# Viewing writes nothing, anywhere: psgallery's window under Xvfb, traced
# with strace, browses the samples, opens a library, pages and quits without
# a beep. No call of the program creates, renames, links or removes a file
# (no sound server's files, no GPU shader cache), and its private HOME and
# TMPDIR stay empty. Usage: window_writes_nothing.sh PSGALLERY SAMPLES_DIR
# Exit 77 (skipped) when Xvfb, xdotool or strace are missing.
set -u
program=$(realpath "$1")
samples=$(realpath "$2")
for tool in Xvfb xdotool strace; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/../../tests/xvfb_lib.sh"
xvfb_setup trace_pid

cp -r "$samples" "$work/clipart"
mkdir "$work/home" "$work/tmp"
# The X and D-Bus client libraries keep allocations to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
calls=open,openat,openat2,creat,mkdir,mkdirat,mknod,mknodat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,truncate
(cd "$work/clipart" && exec env -u SDL_AUDIODRIVER -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$work/home" TMPDIR="$work/tmp" \
  strace -f -qq -o "$work/trace.txt" -e trace="$calls" "$program") >"$work/program.log" 2>&1 &
trace_pid=$!

find_window psgallery || { echo "FAIL: no psgallery window"; cat "$work/program.log"; exit 1; }
# Down to HOME, open it, page on (it has a second page), back, quit: keys
# that all move something, so nothing beeps.
for key in Down Return Next Escape Escape; do
  sleep 0.4
  xdotool key --window "$window" "$key" 2>/dev/null
done
for _ in $(seq 50); do
  kill -0 "$trace_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$trace_pid" 2>/dev/null; then echo "FAIL: psgallery did not end"; exit 1; fi
wait "$trace_pid"
status=$?
trace_pid=""
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$work/program.log"; exit 1; }

failures=0
# Opening is reading unless it may create or truncate; every other call
# traced changes the file system.
written=$(grep -E 'O_CREAT|O_TRUNC|O_WRONLY|O_RDWR|creat\(|mkdir|mknod|rename|link\(|linkat\(|symlink|unlink|rmdir|truncate\(' "$work/trace.txt" |
  grep -vE '= -1 E|/dev/(tty|pts|null|dri|snd|shm/)|/proc/')
if [ -n "$written" ]; then echo "FAIL: the session writes:"; echo "$written"; failures=$((failures + 1)); fi
left=$(find "$work/home" "$work/tmp" -mindepth 1)
if [ -n "$left" ]; then echo "FAIL: files left in HOME or TMPDIR:"; echo "$left"; failures=$((failures + 1)); fi
[ "$(grep -c . "$work/trace.txt")" -gt 10 ] || { echo "FAIL: nothing traced"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "ok: a viewing session creates, changes and removes no file"
exit "$failures"
