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

find_window psgallery || fail "no psgallery window"

# shot NAME [same|differs OTHER]: the screen once two captures a tenth of a
# second apart agree, and, when asked, once it is the same as or differs from
# the capture OTHER; it fails after ten seconds.
shot() {
    local name=$1 want=${2:-} other=${3:-} _
    for _ in $(seq 100); do
        sleep 0.1
        import -window "$window" "$work/$name.next.ppm" 2>/dev/null || continue
        if [ -f "$work/$name.ppm" ] && cmp -s "$work/$name.ppm" "$work/$name.next.ppm"; then
            case "$want" in
                same) cmp -s "$work/$other.ppm" "$work/$name.ppm" && return 0 ;;
                differs) cmp -s "$work/$other.ppm" "$work/$name.ppm" || return 0 ;;
                *) return 0 ;;
            esac
        fi
        mv "$work/$name.next.ppm" "$work/$name.ppm"
    done
    fail "the screen never settled for $name${want:+ ($want from $other)}"
}
alive() { kill -0 "$program_pid" 2>/dev/null || fail "psgallery ended $1"; }

shot browser
xdotool key --window "$window" Return  # ANIMALS, whose pictures cannot be read
shot failing differs browser
alive "on the failing library"
xdotool key --window "$window" Escape
shot back same browser
alive "leaving the failing library"
xdotool key --window "$window" End Return  # SHAPES, read as ever
shot shapes differs back
alive "on the next library"
cmp -s "$work/failing.ppm" "$work/shapes.ppm" && fail "the next library shows what the failing one did"
xdotool key --window "$window" Escape
shot last differs shapes
xdotool key --window "$window" Escape
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid"
status=$?
program_pid=""
[ "$status" = 0 ] || fail "exit status $status"
[ "$(cd "$work/library" && sha256sum ./*)" = "$before" ] || fail "the library changed"
echo "psgallery showed what it could read and went on"
