// verbomat: a writing-style evaluator for text files, in a terminal.
#include "pc/command_line.hpp"
#include "pc/terminal/terminal.hpp"
#include "verbomat/shell/shell.hpp"

#include <cstdio>

namespace {

constexpr pc::ProgramInfo info{
    "verbomat",
    "Rates a text file for reading ease, human interest or negativity. Start it in a folder of text files.",
    "Keys:\n"
    "  Enter          leave the title screen; open a menu; run the highlighted item\n"
    "  Left, Right    move along the menu bar or to the next pull-down\n"
    "  Up, Down       move in a pull-down\n"
    "  Arrow keys     move in the document list\n"
    "  F1             help for the screen in front\n"
    "  Esc            close a pull-down, a list, a report or a message; on the menu bar: Quit\n"
    "Path entry (File, Change Directory):\n"
    "  Left, Right, Home, End move the cursor; Del and Backspace delete;\n"
    "  Ctrl-End clears the line; Enter changes; Esc leaves the directory as it was.\n"
    "  Paths may be absolute, relative to the current directory, or start with ~/\n"};

}  // namespace

int main(int argc, char** argv) {
    pc::handleCommandLine(argc, argv, info);
    if (!pc::terminal::start()) {
        std::fputs("verbomat: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    verbomat::runProgram();
}
