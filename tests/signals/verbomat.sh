#!/usr/bin/env bash
# verbomat in tmux: SIGINT, SIGTERM, SIGHUP and SIGQUIT at random points of a
# session (title and its help, menus, the picker and preview, the three
# evaluations, a terminal too small for a moment, About, Quit); after each
# the pane must be the shell's again. Exit 77 (skipped) when tmux is missing.
program=$(realpath "${1:?usage: verbomat.sh path/to/verbomat}")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
sig_name=verbomat
sig_program_text='VERBOMAT|File Spec:'
source "$(dirname "$0")/lib.sh"

docs="$sig_work/docs"
mkdir -p "$docs"
sentence="the cat sat on the mat and then it slept."
for i in $(seq 10); do printf '%s ' "$sentence"; done >"$docs/cats.txt"
printf '\nMore text follows here.\n' >>"$docs/cats.txt"
printf '"I told you so," she said. He never agreed, did he? %s\n' "$(for i in $(seq 12); do printf '%s ' "$sentence"; done)" >"$docs/people.txt"
sig_pane_dir=$docs

title() { expect 'To Begin VERBOMAT'; }
title_help() { press F1; expect 'Press ESC to continue'; }
title_help_close() { press Escape; expect_gone 'Press ESC to continue'; }
begin() { press Enter; expect 'ESC=Quit'; }
file_menu() { press Enter; expect 'Change Directory'; }
picker() { press Down Enter; expect 'File 001 of 002'; }
preview() { press Enter; expect 'More text follows here.'; }
evaluate_menu() { press Right Enter; expect 'Human Interest'; }
reading_ease() { press Enter; expect 'Flesch Reading Ease'; expect 'VERBOMAT Comment'; }
report_close() { press Escape; expect_gone 'VERBOMAT Comment'; }
human_interest() { press Down Enter; expect 'Flesch Human Interest'; }
# Too small a terminal: a notice in place of the screen, then the report again.
small_terminal() { t resize-window -t sig -x 70 -y 20; expect 'please enlarge it'; }
enlarged() { t resize-window -t sig -x 80 -y 25; expect 'Flesch Human Interest'; }
negativity() { press Escape Down Enter; expect 'Approximate Negativity'; }
about() { press Escape Escape Right Enter; expect 'About VERBOMAT'; }
about_box() { press Enter; expect 'VERBOMAT -- Version 1.1'; }
quit_box() { press Escape Escape Escape; expect 'Quit VERBOMAT'; }
quit() { press Enter; }
sig_steps=(title title_help title_help_close begin file_menu picker preview evaluate_menu reading_ease
    report_close human_interest small_terminal enlarged negativity about about_box quit_box quit)
sig_last_step_ends=1

sig_launch() { sig_run_program "$program"; }

sig_start_pane
sig_startup_round TERM "$program"
sig_second_signal_round "$program" title
sig_main
