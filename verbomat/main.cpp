// verbomat: a writing-style evaluator for text files, in a terminal.
#include "pc/command_line.hpp"
#include "pc/terminal/terminal.hpp"
#include "verbomat/shell/shell.hpp"

#include <cstdio>
#include <string>

namespace {

constexpr pc::ProgramInfo info{
    "verbomat",
    VERBOMAT_VERSION,
    "[OPTION]...",
    "Rates a text file for reading ease, human interest or negativity.\n"
    "Start it in a folder of text files.\n",
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    "Keys (any other key beeps):\n"
    "  Enter         title screen: begin; menu bar: open the menu;\n"
    "                in a menu: run the item\n"
    "  Left, Right   menu bar and open menus: the next menu to the left or right\n"
    "  Up, Down      File and Evaluate menus: move the highlight\n"
    "  Arrow keys    document list: move through the names\n"
    "  Enter         document list: open the document and show its first lines\n"
    "  F1            help for the screen in front\n"
    "  Esc           close a menu, list, report, box, help or message;\n"
    "                stop an evaluation;\n"
    "                on the menu bar: open Quit (Enter there ends verbomat)\n"
    "Path entry (File, Change Directory):\n"
    "  Left, Right, Home, End   move the cursor\n"
    "  Backspace, Del           delete left of / at the cursor\n"
    "  Ctrl-End                 delete the whole line\n"
    "  Enter                    change to the path: absolute, relative, or ~/...\n"
    "  Esc                      keep the current directory\n"};

}  // namespace

int main(int argc, char** argv) {
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info))
        pc::usageError(info, "unexpected argument '" + pc::escapeControls(arg.value) + "'");
    std::string error;
    if (!pc::terminal::start({.mouse = false}, &error)) {
        std::fprintf(stderr, "verbomat: %s\n", error.c_str());
        return 1;
    }
    verbomat::runProgram();
}
