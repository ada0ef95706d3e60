// psgallery: a viewer for PS clip-art libraries and character sets.
#include <cstdio>
#include <string>
#include <vector>

#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/pc.hpp"
#include "pc/window/window.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/formats/library_file.hpp"

namespace {

constexpr pc::ProgramInfo info{
    "psgallery",
    PSGALLERY_VERSION,
    "[DIRECTORY | LIBRARY | FONT]\n--export FILE [DIRECTORY] [--force]",
    "Views PS clip-art libraries and character sets in a window: started in\n"
    "DIRECTORY, or showing LIBRARY or FONT at once. With --export, writes a\n"
    "library's pictures as PNG files, or a character set as a BDF font and a\n"
    "PNG sheet, into DIRECTORY (a new folder named after the library by\n"
    "default); no display is needed.\n",
    "  --export FILE  export the library or character set FILE belongs to\n"
    "                 (its listed, data or name file)\n"
    "  --force        replace files that are in the way when exporting\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    "Keys:\n"
    "  Arrows, PgUp, PgDn, Home, End  move the highlight or page the pictures\n"
    "  Enter                          open a directory or a file\n"
    "  Esc                            back to the browser; in the browser, quit\n"
    "  Mouse     move for arrows, left button Enter, right button Esc\n"
    "\n"
    "Exit status: 0 done, 1 cannot start or not all exported, 2 usage error,\n"
    "128+n after signal n.\n"};

constexpr pc::OptionSpec options[] = {{"--export", true}, {"--force", false}};

struct CommandLine {
    bool exporting = false;
    bool force = false;
    std::string file;                   // --export FILE
    std::vector<std::string> operands;  // DIRECTORY, LIBRARY or FONT; export's DIRECTORY
};

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        if (arg.option == "--export") {
            if (line.exporting) pc::usageError(info, "--export given twice");
            line.exporting = true;
            line.file = arg.value;
        } else if (arg.option == "--force") {
            line.force = true;
        } else {
            line.operands.push_back(arg.value);
        }
    }
    if (line.operands.size() > 1)
        pc::usageError(info, "unexpected argument '" + pc::escapeControls(line.operands[1]) + "'");
    if (line.force && !line.exporting) pc::usageError(info, "--force goes with --export");
    return line;
}

// The library or character set a file names; usage errors end here.
psgallery::LibraryChoice chosenLibrary(const std::string& file) {
    using Problem = psgallery::LibraryChoice::Problem;
    const psgallery::LibraryChoice choice = psgallery::libraryOfFile(file);
    const std::string name = "'" + pc::escapeControls(file) + "'";
    switch (choice.problem) {
    case Problem::None: break;
    case Problem::NotPs: pc::usageError(info, name + " is not a PS library or character set");
    case Problem::Ambiguous:
        pc::usageError(info, name + " names the pictures of both '" + pc::escapeControls(choice.listedName) +
                                 "' and '" + pc::escapeControls(choice.otherName) + "': give the one you mean");
    case Problem::Missing:
        std::fprintf(stderr, "psgallery: %s: no such library or character set\n", name.c_str());
        std::exit(1);
    case Problem::PngImage:
        std::fprintf(stderr, "psgallery: %s is a PNG image, not a hires PS library\n", name.c_str());
        std::exit(1);
    }
    return choice;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exporting) {
        const psgallery::LibraryChoice choice = chosenLibrary(line.file);
        return psgallery::exportLibrary(choice, line.operands.empty() ? std::string() : line.operands[0], line.force);
    }
    std::string startDirectory;
    psgallery::Selection startFile;
    if (!line.operands.empty()) {
        const std::string& operand = line.operands[0];
        uint8_t attr = 0;
        const std::string full = pc::dos::normalisePath(operand, pc::dos::currentDirectory());
        if (pc::dos::attributesOf(full, attr) && (attr & pc::dos::attrDirectory) != 0) {
            startDirectory = full.back() == '/' ? full : full + "/";
        } else {
            const psgallery::LibraryChoice choice = chosenLibrary(operand);
            startDirectory = choice.directory;
            startFile = psgallery::Selection{choice.listedName, choice.type};
        }
        pc::dos::takeError();
    }
    std::string error;
    if (!pc::window::start("psgallery", &error)) {
        std::fprintf(stderr, "psgallery: %s\n", error.c_str());
        return 1;
    }
    psgallery::runProgram(startDirectory, startFile);
}
