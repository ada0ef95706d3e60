// dealright: a trainer for the card game 21, in a terminal.
#include "dealright/program.hpp"
#include "dealright/rules/drill.hpp"
#include "dealright/rules/rules.hpp"
#include "pc/command_line.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/terminal.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Nothing checks this text against the code: a new option also needs an entry in options and a
// branch in main, and the drill kinds are repeated in drillKind's error message. --help and
// --version have neither entry nor branch, so they are left to parseCommandLine.
constexpr pc::ProgramInfo info{"dealright",
                               DEALRIGHT_VERSION,
                               "[OPTION]...",
                               "A trainer for the card game 21 (blackjack): up to four seats against the dealer.\n",
                               "  --coach        say when a manual seat's decision leaves the optimum\n"
                               "                 strategy; at the end, print how the session went\n"
                               "  --drill KIND   deal the manual seat hands of one kind, from the shoe\n"
                               "                 itself: hard (12-16), soft (13-20), pairs, doubles or\n"
                               "                 all; a situation played wrong comes back until played\n"
                               "                 right twice in a row (implies --coach)\n"
                               "  --no-mouse     leave the mouse to the terminal (its own text selection)\n"
                               "  -h, --help     show this help and exit\n"
                               "  --version      show the version and exit\n",
                               "Keys (F10 opens the main menu anywhere in the game; PLAY ! goes back there):\n"
                               "  Main menu     1-9 choose a topic; Up/Down, Left/Right, Space, Home/End move;\n"
                               "                Enter chooses; Esc moves to Quit; F1 help\n"
                               "  Quit question Y quits; any other key or waiting goes back to the menu\n"
                               "  Betting       Left/Right choose the white, red or blue stack; Up or Space\n"
                               "                adds a chip, Down takes one back; F5 bets the most ($80, or\n"
                               "                all the chips); H card-count hint; F1 help; Enter places it\n"
                               "  Playing       Space hit; Enter stand; D double; P split a pair;\n"
                               "                H strategy hint; F1 help\n"
                               "  Split hands   Space hit; Enter stand\n"
                               "  Messages      any key closes the box early\n"
                               "  Speed, decks  a digit sets it at once; Left/Right move; Enter saves,\n"
                               "                Esc ignores changes\n"
                               "  Player types  Left/Right choose the seat, Up/Down AUTO, MAN or NONE;\n"
                               "                Enter saves, Esc ignores\n"
                               "  Bank          Left/Right choose the seat; Up turns in $10, Down buys $10;\n"
                               "                Enter or Esc back\n"
                               "  Review        Up/Down scroll, Left/Right change the seat;\n"
                               "                Space, Enter or Esc back\n"
                               "  Instructions  PgDn next page, PgUp previous; Enter or Esc back\n"
                               "  Mouse         moves act as the arrow keys; the left button adds a chip\n"
                               "                or hits, the right button places the bet or stands\n"};

// The true after --drill marks an option that takes a value, which main reads from arg.value.
constexpr pc::OptionSpec options[] = {{"--coach"}, {"--drill", true}, {"--no-mouse"}};

// Runs at exit, after the terminal is given back; a signal skips it.
void printCoachSummary() {
    // The drill lines are fetched first because they help decide whether anything is printed.
    const std::vector<std::string> drill = dealright::drillSummary(dealright::drillRecord());
    // A session without decisions stays silent unless the drill has something to report; in that
    // case the coach's lines are printed too.
    if (dealright::coachRecord().decisions == 0 && drill.empty()) return;
    for (const std::string& line : dealright::coachSummary()) std::printf("%s\n", line.c_str());
    for (const std::string& line : drill) std::printf("%s\n", line.c_str());
    // Pushes the text out before any exit handlers still to come.
    std::fflush(stdout);
}

// A kind the drill knows, or a usage error naming the argument.
dealright::DrillKind drillKind(const std::string& value) {
    if (std::optional<dealright::DrillKind> kind = dealright::drillKindNamed(value)) return *kind;
    // usageError must not return, since no value follows it. The argument is echoed with its
    // control characters escaped, so that it cannot disturb the terminal.
    pc::usageError(info,
                   "invalid kind '" + pc::escapeControls(value) + "' for --drill (hard, soft, pairs, doubles or all)");
}

}  // namespace

// Settles the options before taking the terminal, so a usage error is printed while the screen is
// still in its normal state. The coach and drill switches set here have to survive resetCoach and
// resetDrill, which startUp calls later, because playDeal reads them from the records.
int main(int argc, char** argv) {
    bool mouse = true;
    // An argument that matches no option, such as a stray word, falls through to the last branch.
    // --drill has to switch coaching on by itself, as the exit summary is registered only when
    // coachRecord().enabled is set.
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        if (arg.option == "--no-mouse") mouse = false;
        else if (arg.option == "--coach") dealright::setCoaching(true);
        else if (arg.option == "--drill") dealright::setDrill(drillKind(arg.value));
        else pc::usageError(info, "unexpected argument '" + pc::escapeControls(arg.value) + "'");
    }
    // Registered before the terminal's own exit handler, so it runs after it.
    if (dealright::coachRecord().enabled) std::atexit(printCoachSummary);
    std::string error;
    // A failed start leaves its reason in error; the program then reports it on stderr and ends
    // with status 1 before any game state is set up.
    if (!pc::terminal::start({.mouse = mouse}, &error)) {
        std::fprintf(stderr, "dealright: %s\n", error.c_str());
        return 1;
    }
    // Loops over the deals without end. The way out is from inside, as when upkeepOrGameOver calls
    // endProgram once the last seat has run out.
    dealright::runProgram();
    pc::exitProgram(0);
}
