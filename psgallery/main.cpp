// psgallery: a viewer for PS clip-art libraries and character sets.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/cga_terminal/cga_terminal.hpp"
#include "pc/command_line.hpp"
#include "pc/pc.hpp"
#include "pc/window/window.hpp"
#include "psgallery/browser.hpp"

namespace {

// The window where a display is, else the terminal psgallery runs in.
void startScreen(const pc::ProgramInfo& info, bool terminal, bool mouse) {
    std::string error;
    if (!terminal && pc::window::start("psgallery", &error)) return;
    if (!terminal && (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)) {
        std::fprintf(stderr, "psgallery: cannot open a window: %s\n", error.c_str());
        std::exit(1);
    }
    pc::cga_terminal::Options options;
    options.mouse = mouse;
    if (const char* blocks = std::getenv("PSGALLERY_BLOCKS"); blocks != nullptr && *blocks != '\0') {
        options.blocks = pc::cga_terminal::blockKindNamed(blocks);
        if (!options.blocks)
            pc::usageError(info, "PSGALLERY_BLOCKS must be half, quadrants or sextants, not '" +
                                     pc::escapeControls(blocks) + "'");
    }
    if (!pc::cga_terminal::start(options, &error)) {
        std::fprintf(stderr, "psgallery: cannot draw in the terminal: %s\n", error.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr pc::ProgramInfo info{
        "psgallery",
        PSGALLERY_VERSION,
        "[OPTION]...",
        "Views PS clip-art libraries and character sets in a window, or in the\n"
        "terminal where no window can open.\n",
        "  --terminal     draw in the terminal even where a window could open\n"
        "  --no-mouse     in the terminal, leave the mouse to the terminal\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
        "Keys:\n"
        "  Arrows, PgUp, PgDn, Home, End  move the highlight or page the pictures\n"
        "  Enter                          open a directory or a file\n"
        "  Esc                            back to the browser; in the browser, quit\n"
        "  Mouse     move for arrows, left button Enter, right button Esc\n"
        "\nIn a terminal: kitty graphics or sixel where it answers that it has them,\n"
        "else block characters (PSGALLERY_BLOCKS=half, quadrants or sextants\n"
        "chooses them).\n"};
    constexpr pc::OptionSpec options[] = {{"--terminal", false}, {"--no-mouse", false}};
    bool terminal = false;
    bool mouse = true;
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        if (arg.option == "--terminal") terminal = true;
        else if (arg.option == "--no-mouse") mouse = false;
        else pc::usageError(info, "unexpected argument '" + pc::escapeControls(arg.value) + "'");
    }
    startScreen(info, terminal, mouse);
    psgallery::runProgram();
}
