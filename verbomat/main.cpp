// verbomat: a writing-style evaluator for text files, in a terminal.
#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/terminal/terminal.hpp"
#include "verbomat/shell/shell.hpp"

#include <cstdio>
#include <string>

namespace {

constexpr pc::ProgramInfo info{
    "verbomat",
    VERBOMAT_VERSION,
    "[OPTION]... [FILE|DIR]",
    "Rates a text file for reading ease, human interest or negativity.\n"
    "Starts in DIR, or with FILE selected and previewed, or in the current folder.\n",
    "  --no-mouse     do not ask the terminal for mouse reports (verbomat never\n"
    "                reads the mouse)\n"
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

constexpr pc::OptionSpec options[] = {{"--no-mouse", false}};

// The start for an operand: a directory to start in, or a document (which
// need not exist: opening it gives the message a pick would) in a directory
// that must.
bool startPointFor(const std::string& operand, verbomat::StartPoint& start) {
    const std::string path = pc::dos::normalisePath(operand, pc::dos::currentDirectory());
    uint8_t attr = 0;
    const bool exists = pc::dos::attributesOf(path, attr);
    pc::dos::takeError();
    if (exists && (attr & pc::dos::attrDirectory) != 0) {
        start.directory = path.ends_with('/') ? path : path + "/";
        return true;
    }
    start.directory = pc::dos::directoryOf(path);
    start.document = pc::dos::nameOf(path);
    const bool folder = pc::dos::attributesOf(start.directory, attr) && (attr & pc::dos::attrDirectory) != 0;
    pc::dos::takeError();
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    std::string operand;
    bool haveOperand = false;
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        if (!arg.option.empty()) continue;  // --no-mouse: the mouse is never asked for
        if (haveOperand) pc::usageError(info, "unexpected argument '" + pc::escapeControls(arg.value) + "'");
        operand = arg.value;
        haveOperand = true;
    }
    verbomat::StartPoint start;
    if (haveOperand && !startPointFor(operand, start)) {
        std::fprintf(stderr, "verbomat: cannot start in '%s': no such directory\n",
                     pc::escapeControls(operand).c_str());
        return 1;
    }
    std::string error;
    if (!pc::terminal::start({.mouse = false}, &error)) {
        std::fprintf(stderr, "verbomat: %s\n", error.c_str());
        return 1;
    }
    verbomat::runProgram(start);
}
