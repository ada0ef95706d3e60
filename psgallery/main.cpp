// psgallery: a viewer for PS clip-art libraries and character sets.
#include <cstdio>
#include <string>

#include "pc/command_line.hpp"
#include "pc/pc.hpp"
#include "pc/window/window.hpp"
#include "psgallery/browser.hpp"

int main(int argc, char** argv) {
    constexpr pc::ProgramInfo info{
        "psgallery",
        PSGALLERY_VERSION,
        "[OPTION]...",
        "Views PS clip-art libraries and character sets in a window.\n",
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
        "Keys:\n"
        "  Arrows, PgUp, PgDn, Home, End  move the highlight or page the pictures\n"
        "  Enter                          open a directory or a file\n"
        "  Esc                            back to the browser; in the browser, quit\n"
        "  Mouse     move for arrows, left button Enter, right button Esc\n"};
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info))
        pc::usageError(info, "unexpected argument '" + pc::escapeControls(arg.value) + "'");
    std::string error;
    if (!pc::window::start("psgallery", &error)) {
        std::fprintf(stderr, "psgallery: %s\n", error.c_str());
        return 1;
    }
    psgallery::runProgram();
}
