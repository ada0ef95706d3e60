// psgallery: a viewer for PS clip-art libraries and character sets.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cga_terminal/cga_terminal.hpp"
#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/pc.hpp"
#include "pc/window/window.hpp"
#include "psgallery/browser.hpp"
#include "psgallery/export/export_library.hpp"
#include "psgallery/export/thumbnail.hpp"
#include "psgallery/formats/library_file.hpp"

namespace {

constexpr pc::ProgramInfo info{
    "psgallery",
    PSGALLERY_VERSION,
    "[--terminal] [--no-mouse] [DIRECTORY | LIBRARY | FONT]\n--export FILE [DIRECTORY] [--force]\n"
    "--thumbnail FILE OUT.png SIZE",
    "Views PS clip-art libraries and character sets in a window, or in the\n"
    "terminal where no window can open: started in DIRECTORY, or showing\n"
    "LIBRARY or FONT at once. With --export, writes a\n"
    "library's pictures as PNG files, or a character set as a BDF font and a\n"
    "PNG sheet, into DIRECTORY (a new folder named after the library by\n"
    "default). With --thumbnail, writes OUT.png, a preview of FILE's library\n"
    "(its first nine pictures) or character set (a sample of its characters)\n"
    "at most SIZE pixels a side (up to 1024). Neither needs a display.\n",
    "  --export FILE  export the library or character set FILE belongs to\n"
    "                 (its listed, data or name file)\n"
    "  --force        replace files that are in the way when exporting\n"
    "  --thumbnail FILE OUT.png SIZE\n"
    "                 write a preview of FILE's library or character set\n"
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
    "chooses them).\n"
    "\n"
    "Exit status: 0 done, 1 cannot start, not all exported or no thumbnail\n"
    "written, 2 usage error, 128+n after signal n.\n"};

// true marks an option whose value comes with it, as --export's FILE. The three words after
// --thumbnail arrive as plain operands and are counted in readCommandLine.
constexpr pc::OptionSpec options[] = {
    {"--export", true}, {"--force", false}, {"--thumbnail", false}, {"--terminal", false}, {"--no-mouse", false}};

// What the arguments asked for, not yet checked against the disk. For --thumbnail the operands are
// FILE, OUT.png and SIZE in that order.
struct CommandLine {
    bool exporting = false;
    bool thumbnail = false;
    bool force = false;
    bool terminal = false;  // draw in the terminal even where a window could open
    bool mouse = true;
    std::string file;                   // --export FILE
    std::vector<std::string> operands;  // DIRECTORY, LIBRARY or FONT; export's DIRECTORY
};

// The loop only collects; rules between options are checked after it, so their order on the
// command line doesn't matter.
CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    for (const pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        if (arg.option == "--export") {
            if (line.exporting) pc::usageError(info, "--export given twice");
            line.exporting = true;
            line.file = arg.value;
        } else if (arg.option == "--thumbnail") {
            line.thumbnail = true;
        } else if (arg.option == "--force") {
            line.force = true;
        } else if (arg.option == "--terminal") {
            line.terminal = true;
        } else if (arg.option == "--no-mouse") {
            line.mouse = false;
        } else {
            line.operands.push_back(arg.value);
        }
    }
    // Handled before the general checks and returned from here, because the limit of one operand
    // below would refuse its three.
    if (line.thumbnail) {
        if (line.exporting) pc::usageError(info, "--thumbnail and --export go apart");
        if (line.force) pc::usageError(info, "--force goes with --export");
        if (line.operands.size() < 3) pc::usageError(info, "--thumbnail needs FILE, OUT.png and SIZE");
        if (line.operands.size() > 3)
            pc::usageError(info, "unexpected argument '" + pc::escapeControls(line.operands[3]) + "'");
        return line;
    }
    if (line.operands.size() > 1)
        pc::usageError(info, "unexpected argument '" + pc::escapeControls(line.operands[1]) + "'");
    // Asked only after the loop, since --force may stand before --export.
    if (line.force && !line.exporting) pc::usageError(info, "--force goes with --export");
    return line;
}

// SIZE of --thumbnail: a whole number of pixels from 1 on; a larger one
// than the cap gives the cap.
int thumbnailSize(const std::string& text) {
    long value = 0;
    // Nine digits at most keep the value under a billion, which a long holds on any platform.
    bool digits = !text.empty() && text.size() <= 9;
    for (const char c : text) {
        // Once a character is no digit the flag stays false and the value stops growing, so 12a4
        // is refused rather than read as 12 or 124.
        digits = digits && c >= '0' && c <= '9';
        if (digits) value = value * 10 + (c - '0');
    }
    if (!digits || value < 1)
        pc::usageError(info, "SIZE must be a number of pixels, not '" + pc::escapeControls(text) + "'");
    // With a cap of 1024, 5000 gives 1024 and 300 stays 300. The cap is applied as a long, before
    // the cast to int.
    return static_cast<int>(std::min<long>(value, psgallery::maxThumbnailSize));
}

// A file's failure on the command line: "psgallery: FILE: reason", status 1.
[[noreturn]] void fileError(const std::string& file, const std::string& reason) {
    // The file name is escaped because it comes from the user and could hold control characters;
    // reason is printed as it is, so callers pass fixed words or strerror text.
    std::fprintf(stderr, "psgallery: %s: %s\n", pc::escapeControls(file).c_str(), reason.c_str());
    std::exit(1);
}

// The library or character set a file names; refusals end here.
psgallery::LibraryChoice chosenLibrary(const std::string& file) {
    using Problem = psgallery::LibraryChoice::Problem;
    const psgallery::LibraryChoice choice = psgallery::libraryOfFile(file);
    // fileError doesn't return, so the cases that call it need no break. An ambiguous name is
    // reported as a usage error instead, because the user can settle it by naming one of the two
    // libraries.
    switch (choice.problem) {
    case Problem::None: break;
    case Problem::Ambiguous:
        pc::usageError(info, "'" + pc::escapeControls(file) + "' names the pictures of both '" +
                                 pc::escapeControls(choice.listedName) + "' and '" +
                                 pc::escapeControls(choice.otherName) + "': give the one you mean");
    case Problem::Missing: fileError(file, std::strerror(ENOENT));
    case Problem::Directory: fileError(file, std::strerror(EISDIR));
    case Problem::NotRegular: fileError(file, "not a regular file");
    case Problem::NotPs: fileError(file, "not a PS library or font");
    case Problem::PngImage: fileError(file, "a PNG image, not a hires PS library");
    case Problem::NoPictures: fileError(file, "no picture file of its name beside it");
    }
    return choice;
}

// What was written on stdout must have reached it.
int checkedOutput(int status) { return pc::closeStdout(info.name) ? status : 1; }

// The window where a display is, else the terminal psgallery runs in.
void startScreen(bool terminal, bool mouse) {
    // Holds the window's reason for failing, then is used again for the terminal's.
    std::string error;
    if (!terminal && pc::window::start("psgallery", &error)) return;
    // Without a terminal at both ends there is nothing to fall back on, so the window's error is
    // the one reported. With --terminal this test is skipped, and a failure comes from the
    // terminal's own start.
    if (!terminal && (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)) {
        std::fprintf(stderr, "psgallery: %s\n", error.c_str());
        std::exit(1);
    }
    pc::cga_terminal::Options screen;
    screen.mouse = mouse;
    // An unset or empty variable leaves blocks at its default; only a value with text in it is
    // looked up and can be refused.
    if (const char* blocks = std::getenv("PSGALLERY_BLOCKS"); blocks != nullptr && *blocks != '\0') {
        screen.blocks = pc::cga_terminal::blockKindNamed(blocks);
        if (!screen.blocks)
            pc::usageError(
                info, "PSGALLERY_BLOCKS must be half, quadrants or sextants, not '" + pc::escapeControls(blocks) + "'");
    }
    if (!pc::cga_terminal::start(screen, &error)) {
        std::fprintf(stderr, "psgallery: cannot draw in the terminal: %s\n", error.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv);
    // Thumbnails and exports return before startScreen is reached, which is why they work without
    // a display.
    if (line.thumbnail) {
        // Read before the library is looked up, so a bad SIZE is reported first, even if FILE is
        // missing as well.
        const int size = thumbnailSize(line.operands[2]);
        return checkedOutput(psgallery::writeThumbnail(chosenLibrary(line.operands[0]), line.operands[1], size));
    }
    if (line.exporting) {
        const psgallery::LibraryChoice choice = chosenLibrary(line.file);
        // An empty string tells exportLibrary that no directory was given.
        return checkedOutput(
            psgallery::exportLibrary(choice, line.operands.empty() ? std::string() : line.operands[0], line.force));
    }
    // With no operand both stay as they are here, an empty path and a default Selection, and
    // runProgram gets them like that.
    std::string startDirectory;
    psgallery::Selection startFile;
    if (!line.operands.empty()) {
        const std::string& operand = line.operands[0];
        uint8_t attr = 0;
        const std::string full = pc::dos::normalisePath(operand, pc::dos::currentDirectory());
        // The attribute byte counts only if the lookup succeeded. A path that can't be looked up
        // goes to chosenLibrary, which reports what is wrong with it.
        if (pc::dos::attributesOf(full, attr) && (attr & pc::dos::attrDirectory) != 0) {
            // A directory is passed on with a closing slash: /clips becomes /clips/, while the
            // root already ends in one.
            startDirectory = full.back() == '/' ? full : full + "/";
        } else {
            // Given the operand as typed, not the full path, so messages show the user's own
            // words.
            const psgallery::LibraryChoice choice = chosenLibrary(operand);
            startDirectory = choice.directory;
            startFile = psgallery::Selection{choice.listedName, choice.type};
        }
        // Drops any error the lookups left behind, so it isn't taken for the failure of a later
        // call.
        pc::dos::takeError();
    }
    // Started only after the operand has been checked, so a refusal goes to stderr before any
    // window or terminal drawing begins.
    startScreen(line.terminal, line.mouse);
    // Should this return, main ends without a return statement, which gives status 0.
    psgallery::runProgram(startDirectory, startFile);
}
