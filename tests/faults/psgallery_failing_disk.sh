#!/usr/bin/env bash
# A failing disk under psgallery, as a user meets it: every read of one
# library's pictures fails with EIO (the disk shim, below the program). Its
# page shows what could be read; psgallery goes on: another library's page
# shows its pictures, and Esc leaves with status 0. Under Xvfb, keys by
# xdotool; exit 77 where those are missing.
program=$(realpath "${1:?usage: psgallery_failing_disk.sh PSGALLERY MAKE-SAMPLES SHIM}")
make_samples=$(realpath "${2:?}")
shim=$(realpath "${3:?}")
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
source "$(dirname "$0")/../xvfb_lib.sh"
xvfb_setup program_pid
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; cat "$work/program.log"; exit 1; }

mkdir "$work/library"
"$make_samples" "$work/library" || fail "cannot write the sample library"
before=$(cd "$work/library" && sha256sum ./*)
(cd "$work/library" && LD_PRELOAD="$shim" DISK_SHIM_FILE=ANIMALS.DAT DISK_SHIM_FAIL=1 exec "$program") \
    >"$work/program.log" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^psgallery$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no psgallery window"

# shot NAME: the screen now, once it has settled.
shot() {
    sleep 0.5
    import -window "$window" "$work/$1.ppm" 2>/dev/null || fail "no screenshot"
}
alive() { kill -0 "$program_pid" 2>/dev/null || fail "psgallery ended $1"; }

shot browser
xdotool key --window "$window" Return  # ANIMALS, whose pictures cannot be read
shot failing
alive "on the failing library"
cmp -s "$work/browser.ppm" "$work/failing.ppm" && fail "the failing library's page did not open"
xdotool key --window "$window" Escape
shot back
alive "leaving the failing library"
cmp -s "$work/browser.ppm" "$work/back.ppm" || fail "the browser did not come back as it was"
xdotool key --window "$window" End Return  # SHAPES, read as ever
shot shapes
alive "on the next library"
cmp -s "$work/back.ppm" "$work/shapes.ppm" && fail "the next library's page did not open"
cmp -s "$work/failing.ppm" "$work/shapes.ppm" && fail "the next library shows what the failing one did"
xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid"
status=$?
program_pid=""
[ "$status" = 0 ] || fail "exit status $status"
[ "$(cd "$work/library" && sha256sum ./*)" = "$before" ] || fail "the library changed"
echo "psgallery showed what it could read and went on"
