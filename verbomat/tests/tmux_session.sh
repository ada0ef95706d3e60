#!/usr/bin/env bash
# A session of the real verbomat in tmux at 80x25 (or 80xROWS): the title screen and its
# help, the menu bar, Select Document and the preview, the three evaluations
# with their reports read back from the pane, Change Directory to a missing
# path, Quit with exit code 0 and the shell back in cooked mode; then started
# on a file and in a directory. At 80x24 the last one ends from the notice of
# a terminal made smaller, with Esc.
set -u
program=${1:?usage: tmux_session.sh path/to/verbomat [ROWS]}
rows=${2:-25}
source "$(dirname "$0")/../../tests/tmux_lib.sh"
tmux_setup verbomat vm

press() { t send-keys -t vm "$@"; }

mkdir -p "$work/docs"
sentence="the cat sat on the mat and then it slept."
for i in $(seq 10); do printf '%s ' "$sentence"; done >"$work/docs/cats.txt"
printf '\nMore text follows here.\n' >>"$work/docs/cats.txt"
{
    printf '"I told you so," she said to my brother. He never agreed with her, did he? '
    printf 'We know that you and I are friends. Mother said no. '
    for i in $(seq 9); do printf '%s ' "$sentence"; done
    printf '\n'
} >"$work/docs/people.txt"
printf 'not for the list\n' >"$work/docs/tool.exe"

t new-session -d -s vm -x 80 -y "$rows" -c "$work/docs" \
    "env -i PATH=$PATH HOME=$work HISTFILE=/dev/null TERM=xterm-256color PS1='vm\$ ' bash --norc --noprofile -i" \
    || fail "tmux did not start"
t set-option -t vm status off >/dev/null
wait_for 'vm$' || fail "no shell prompt"

press "$program; echo exit=\$?" Enter
wait_for 'A Writing Style Evaluator' || fail "no title screen"
wait_for 'To Begin VERBOMAT' || fail "the title page is incomplete"

press F1
wait_for 'Press ESC to continue' || fail "F1 on the title screen shows no help"
wait_for 'VERBOMAT evaluates ASCII files without provision' || fail "help topic 0 missing"
press Escape
wait_gone 'Press ESC to continue' || fail "Esc did not close the help"
press Enter
wait_for "File Spec: $work/docs/*.*" || fail "no main screen"
wait_for 'ESC=Quit' || fail "no Esc legend"

press F1
wait_for 'Execute a selected menu option' || fail "F1 on the menu bar shows no help"
wait_for 'ESC=Main Menu' || fail "the help did not set its legend"
press Escape
wait_for 'ESC=Quit' || fail "Esc did not close the menu help"

# Select Document: the picker lists the text files, not the program.
press Enter
wait_for 'Change Directory' || fail "the File menu did not open"
press Down Enter
wait_for 'Select Document ─' || fail "no picker"
wait_for 'File 001 of 002' || fail "the picker counter is wrong"
screen=$(t capture-pane -p -t vm)
grep -qF 'tool.exe' <<<"$screen" && fail "an excluded file is listed"
press F1
wait_for 'Select a menu option' || fail "F1 in the picker shows no help"
press Escape
wait_gone 'Select a menu option' || fail "the picker help did not close"
press Enter
wait_for "Evaluation Sample of $work/docs/cats.txt" || fail "no preview"
wait_for 'More text follows here.' || fail "the preview lacks the second line"
wait_for "File Spec: $work/docs/cats.txt" || fail "the file spec was not updated"

# The three evaluations.
press Right Enter
wait_for 'Human Interest' || fail "the Evaluate menu did not open"
press Enter
wait_for 'cats.txt Flesch Reading Ease' || fail "no Reading Ease report"
wait_for 'VERBOMAT Comment' || fail "the report has no comment heading"
screen=$(t capture-pane -p -t vm)
grep -qF 'Easy...Pulp Magazine Level' <<<"$screen" || fail "wrong rating or category"
grep -qF 'The selected sample contained 10 sentences and 110 syllables,' <<<"$screen" || fail "wrong comment"
grep -qF '█████████████████████████████████████████████' <<<"$screen" || fail "no score bar"
sed -n "6,7p" <<<"$screen" | sed "s/^/report: /"
press F1
wait_for 'VERBOMAT reads and evaluates the first 100 words' || fail "F1 on the report shows no help"
press Escape
wait_gone 'VERBOMAT reads and evaluates' || fail "the report help did not close"
press Escape
wait_gone 'VERBOMAT Comment' || fail "Esc did not close the report"

press Down Enter
wait_for 'cats.txt Flesch Human Interest' || fail "no Human Interest report"
wait_for 'Dull...Scientific Level' || fail "wrong Human Interest rating"
press Escape
wait_gone 'VERBOMAT Comment' || fail "Esc did not close the second report"
press Down Enter
wait_for 'cats.txt Approximate Negativity' || fail "no Negativity report"
wait_for 'Affirmative...Optimistic' || fail "wrong Negativity rating"
wait_for 'This is at or above the 65 %' || fail "wrong Negativity advice"
press Escape
wait_gone 'VERBOMAT Comment' || fail "Esc did not close the third report"

# About, then Change Directory to a path that is not there.
press Escape
wait_for 'ESC=Quit' || fail "Esc did not close the Evaluate menu"
press Right Enter
wait_for 'About VERBOMAT' || fail "the About menu did not open"
press Enter
wait_for 'VERBOMAT -- Version 1.1' || fail "no About box"
press Escape
wait_gone 'Version 1.1' || fail "the About box did not close"
press Left Left
wait_for 'ESC=Main Menu' || fail "no pull-down after moving left"
wait_for 'Change Directory' || fail "the File menu did not open from About"
press Up Enter
wait_for 'Enter directory path and press' || fail "no Change Directory dialog"
press F1
wait_for 'Delete entire line' || fail "F1 in the path editor shows no help"
press Escape
wait_gone 'Delete entire line' || fail "the path help did not close"
press C-End
press -l "$work/missing/path"
wait_for "$work/missing/path" || fail "the typed path is not shown"
press Enter
wait_for 'Invalid Path.' || fail "a missing path did not give Invalid Path."
wait_for 'ESC=Continue' || fail "the message line has no Continue legend"
press Escape
wait_gone 'Invalid Path.' || fail "Esc did not acknowledge the message"
wait_for "$work/docs/░" || fail "the field did not revert to the current directory"
press Escape
wait_gone 'Enter directory path' || fail "Esc did not close the dialog"

# Quit from the menu bar.
press Escape
wait_for 'ESC=Quit' || fail "Esc did not close the File menu"
press Escape
wait_for 'Quit VERBOMAT' || fail "Esc on the menu bar did not open Quit"
press Enter
wait_for 'exit=0' || fail "verbomat did not end with exit code 0"

t send-keys -t vm "clear; stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo|isig)' | tr '\n' ' '; echo; echo done-\$((6*7))" Enter
wait_for 'done-42' || fail "the shell did not answer after the program ended"
screen=$(t capture-pane -p -t vm)
for mode in icanon echo isig; do
    grep -qE -- "(^| )$mode( |$)" <<<"$screen" || fail "terminal mode $mode was not restored"
done
# Started on a file: selected and previewed after the title screen, as if
# picked; then started in a directory whose two long names stay apart.
cp "$work/docs/cats.txt" "$work/docs/changelog.Debian"
printf 'packed bytes\n' >"$work/docs/changelog.Debian.gz"
t send-keys -t vm "clear; cd /; $program $work/docs/cats.txt; echo exit=\$?" Enter
wait_for 'To Begin VERBOMAT' || fail "verbomat FILE shows no title screen"
press Enter
wait_for "Evaluation Sample of $work/docs/cats.txt" || fail "verbomat FILE did not preview the file"
wait_for "File Spec: $work/docs/cats.txt" || fail "verbomat FILE did not select the file"
press Escape
wait_for 'Quit VERBOMAT' || fail "Esc did not open Quit"
press Enter
wait_for 'exit=0' || fail "verbomat FILE did not end with exit code 0"
t send-keys -t vm "clear; $program $work/docs; echo exit=\$?" Enter
wait_for 'To Begin VERBOMAT' || fail "verbomat DIR shows no title screen"
press Enter Enter Down Enter
wait_for 'change~.Debian change~bian.gz' || fail "the two long names look alike"
press Right Right Enter
wait_for "File Spec: $work/docs/changelog.Debian.gz" || fail "the name picked is not the one opened"
if [ "$rows" -lt 25 ]; then
    t resize-window -t vm -x 70 -y "$rows"
    wait_for 'To leave, press q or' || fail "no notice at 70 columns"
    press Escape
else
    press Escape
    wait_for 'Quit VERBOMAT' || fail "Esc did not open Quit"
    press Enter
fi
wait_for 'exit=0' || fail "verbomat DIR did not end with exit code 0"

echo "verbomat tmux session at 80x$rows: passed"
