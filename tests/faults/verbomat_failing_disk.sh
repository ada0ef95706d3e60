#!/usr/bin/env bash
# A failing disk under verbomat, as a user meets it: every read of one
# document fails with EIO (the disk shim, below the program). Its preview
# and its evaluation show the read-error message; the other document is
# then evaluated as ever, and verbomat leaves by Quit with the terminal as
# it was. Exit 77 without tmux.
program=$(realpath "${1:?usage: verbomat_failing_disk.sh path/to/verbomat path/to/shim}")
shim=$(realpath "${2:?usage: verbomat_failing_disk.sh path/to/verbomat path/to/shim}")
source "$(dirname "$0")/../stress/lib.sh"

st_prepare verbomat
st_dir="$work/docs"
mkdir -p "$st_dir"
sentence="the cat sat on the mat and then it slept."
for name in bad good; do
    for i in $(seq 12); do printf '%s ' "$sentence"; done >"$st_dir/$name.txt"
    printf '\nThe end of %s.\n' "$name" >>"$st_dir/$name.txt"
done
drive=$(findmnt -n -o TARGET --target "$st_dir" 2>/dev/null || echo /)
[ "${drive: -1}" = / ] || drive="$drive/"
message="$drive Drive Disk Read Error."

st_start verbomat "$program" LD_PRELOAD="$shim" DISK_SHIM_FILE=bad.txt DISK_SHIM_FAIL=1
expect 'To Begin VERBOMAT'
press Enter
expect 'ESC=Quit'
press Enter
expect 'Change Directory'
press Down Enter
expect 'File 001 of 002'
press Enter  # bad.txt
expect "$message"
press Escape
wait_gone "$message" 10 || fail "the message stays"
press Right Enter
expect 'Human Interest'
press Enter
# The evaluation reads it again, and fails again.
expect "$message"
# Back to the menu bar, past what follows the message.
for ((i = 0; i < 10; i++)); do
    pane | grep -q '^    ESC=Quit' && break
    press Escape
    sleep 0.3
done
pane | grep -q '^    ESC=Quit' || fail "no way back to the menu bar"
press Left Enter
expect 'Change Directory'
press Enter  # the menu keeps Select Document lit
expect 'File 001 of 002'
press Right Enter  # good.txt
expect 'The end of good.'
press Right Enter
expect 'Human Interest'
press Enter
expect 'Flesch Reading Ease'
expect 'VERBOMAT Comment'
press Escape
wait_gone 'VERBOMAT Comment' 10 || fail "the report stays"
press Escape Escape
expect 'Quit VERBOMAT'
press Enter
st_leave
echo "verbomat showed \"$message\" and went on"
