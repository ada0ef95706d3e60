#!/usr/bin/env bash
# dealright in tmux: SIGINT, SIGTERM, SIGHUP and SIGQUIT at random points of a
# session (title, menu topics, settings, a hand bet by F5 and played to its
# end, the menu in the game and back, Quit answered "Y"); after each the pane
# must be the shell's again. Exit 77 (skipped) when tmux is missing.
program=$(realpath "${1:?usage: dealright.sh path/to/dealright}")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
sig_name=dealright
sig_program_text='PLAY !|F10=Menu|Press a Key'
sig_max_delay_ms=800  # long enough to land inside the shuffle and the deal
source "$(dirname "$0")/lib.sh"

title() { expect ' Press a Key '; }
menu() { press Enter; expect 'PLAY !'; }
help_pages() { press 2; expect 'INTRODUCTION:'; }
next_page() { press PageDown; expect 'BANK:'; }
pages_back() { press Escape; expect_gone 'BANK:'; }
speed() { press 3; expect ' Set Playing Speed '; }
fastest() { press 1; expect_gone ' Set Playing Speed '; }
types() { press 4; expect ' Use Arrows To Change Types '; }
# Seats 1 to 3 empty, so that a hand is quick: only the manual seat bets.
manual_only() { press Up Left Up Left Up Enter; expect_gone ' Use Arrows To Change Types '; }
bank() { press 6; expect ' 1st National Bank of Vegas '; }
bank_back() { press Escape; expect_gone ' 1st National Bank of Vegas '; }
play() { press 7; expect 'F5=Max Bet'; }
game_menu() { press F10; expect 'Review Play'; }
back_to_game() { press Enter; expect_gone 'Review Play'; }
# The deal runs to the manual seat's turn, or on a dealer natural to the end.
bet() { press F5; expect_re 'Space=HIT|Press a key to continue\.'; }
stand() {
    if has 'Space=HIT' && ! has 'Press a key to continue.'; then press Enter; fi
    expect_re 'Press a key to continue\.|F5=Max Bet'
}
quit_question() { press F10; expect 'Review Play'; press 9; expect 'Sure you want to quit (Y/N)?'; }
quit() { press Y; }
sig_steps=(title menu help_pages next_page pages_back speed fastest types manual_only bank bank_back
    play game_menu back_to_game bet stand quit_question quit)
sig_last_step_ends=1

sig_launch() { sig_run_program "$program"; }

sig_start_pane
sig_startup_round TERM "$program"
sig_second_signal_round "$program" title
sig_main
