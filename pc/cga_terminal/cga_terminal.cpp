// The backend keeps what the terminal shows (the picture, its cells or
// image rows) and sends only what changed; a resize or a return from a
// stop draws everything again.
#include "pc/cga_terminal/cga_terminal.hpp"

#define NCURSES_NOMACROS
#include <curses.h>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/backend.hpp"
#include "pc/cga_terminal/images.hpp"
#include "pc/cga_terminal/probe.hpp"
#include "pc/command_line.hpp"
#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/capabilities.hpp"
#include "pc/terminal/colours.hpp"
#include "pc/terminal/input.hpp"
#include "pc/terminal/resize.hpp"
#include "pc/terminal/signals.hpp"
#include "pc/terminal/waiting.hpp"

namespace pc::cga_terminal {

namespace {

using namespace pc::terminal;

// A terminal that never answers costs no more than this at start.
constexpr int32_t probeTimeout_ms = 600;

// Terminals that know it show a frame at once instead of line by line.
constexpr const char* frameBegin = "\x1b[?2026h";
constexpr const char* frameEnd = "\x1b[?2026l";

enum class Drawing : uint8_t { Blocks, Sixel, Kitty };

// Takes 0-based column and row, while the sequence is 1-based with the row first: cursorTo(0, 24)
// gives 25;1.
std::string cursorTo(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// Declared ahead because the class uses both, while their definitions need theBackend, an object
// of the finished class.
extern const WaitHooks waitHooks;
void restoreAtExit();

// Connects the emulated screen, keys and mouse to the terminal. present compares the CGA screen
// with the shown fields and sends the difference in the chosen drawing. The hooks lead back in:
// post passes decoded input to the program, and fullRedraw measures again and drops what is known
// of the terminal. start must fill in the settings before the first measure, since the layout
// depends on them.
class CgaTerminalBackend final : public Backend {
public:
    Drawing drawing = Drawing::Blocks;
    // Empty leaves the choice to bestBlockLayout at each measure, so a resize may switch between
    // half blocks and quadrants.
    std::optional<BlockKind> askedBlocks;
    BlockColours colours = BlockColours::Table256;
    bool mouse = false;
    uint32_t startMs = 0;
    std::string clear = "\x1b[H\x1b[2J";
    bool erasesInColour = false;  // terminfo's bce
    TerminalGeometry geometry;
    int probedCellWidth = 0;  // what the terminal answered at start
    int probedCellHeight = 0;

    // What the terminal shows.
    bool shownValid = false;
    // Keeps repeated calls of present from sending the notice again; fullRedraw resets it, since a
    // new size changes the text or ends the need for it.
    bool noticeShown = false;
    bool everShown = false;  // a picture of the program's has been drawn
    CgaScreen shownScreen;
    std::string shownCaption;
    std::vector<BlockCell> shownCells;
    // The sampled pixels of the last sixel picture, for finding changed rows. The Kitty drawing
    // sends whole images and does not use it.
    std::vector<uint8_t> shownImage;
    std::array<uint8_t, 4> shownColours{};
    BlockLayout blocks;
    ImageLayout image;

    InputReader input;
    int lastX = -1;  // the pointer's cell at the last report
    int lastY = -1;
    // Movement is computed in fractions but posted in whole steps; the remainder waits here, so
    // slow movement is not lost to rounding.
    double restX = 0.0;  // mickeys not yet posted
    double restY = 0.0;

    bool drawn() const { return drawing == Drawing::Blocks ? blocks.drawn : image.drawn; }
    bool monochrome() const { return drawing == Drawing::Blocks && colours == BlockColours::None; }
    int captionRow() const { return drawing == Drawing::Blocks ? blocks.captionRow : image.captionRow; }

    // The plain line under a reduced picture: the screen's caption, and at
    // the right, where it fits, the size that would show every pixel.
    std::string captionLine() const {
        const int width = geometry.columns - 1;  // the last cell would wrap
        if (captionRow() < 0 || width <= 0) return {};
        // The caption is cut while it is still in code page 437, where one byte is one column.
        // Conversion to UTF-8 has to come last, after which byte counts no longer match columns.
        std::string caption = cgaScreen().caption.substr(0, static_cast<size_t>(width));
        const int fullColumns = drawing == Drawing::Blocks ? blocks.fullColumns : image.fullColumns;
        const int fullRows = drawing == Drawing::Blocks ? blocks.fullRows : image.fullRows;
        const std::string hint = "every pixel at " + std::to_string(fullColumns) + "x" + std::to_string(fullRows);
        // At least three blanks keep caption and hint apart. With a width of 79, a caption of 10
        // and a hint of 22 characters, 47 blanks push the hint to the right edge. If it does not
        // fit, the caption is padded to the full width, which wipes a longer earlier line.
        const int gap = caption.empty() ? 0 : 3;
        if (static_cast<int>(caption.size() + hint.size()) + gap <= width)
            caption += std::string(static_cast<size_t>(width) - caption.size() - hint.size(), ' ') + hint;
        else caption.resize(static_cast<size_t>(width), ' ');
        return cp437::textToUtf8(caption);
    }

    // Returns early when the terminal is not held, when it is too small, or when neither picture
    // nor caption line changed. Otherwise the whole frame is gathered in one string and written at
    // once, and the shown fields are then brought up to date.
    void present() override {
        if (!terminalTaken()) return;
        if (!drawn()) {
            showNotice();
            return;
        }
        const CgaScreen& cga = cgaScreen();
        // The first frame is the program's first picture, not the blank
        // screen before it.
        if (!everShown && cga.videoMode != 4 && cga.videoMode != 5) return;
        const bool same = shownValid && cga.videoMode == shownScreen.videoMode && cga.palette == shownScreen.palette &&
                          cga.memory == shownScreen.memory;
        const std::string line = captionLine();
        if (same && line == shownCaption) return;
        shownScreen = cga;
        std::string out = frameBegin;
        if (!shownValid) {
            // The reset comes before the clear, because a terminal that erases in the current
            // colour would otherwise fill the screen with the last one used.
            if (!monochrome()) out += "\x1b[0m";
            if (drawing == Drawing::Kitty) out += kittyDeleteAll;
            out += clear;
        }
        // When only the caption line changed, the picture is left alone.
        if (!same) {
            Picture picture = pictureOfScreen();
            if (monochrome()) picture = twoLevelPicture(picture);
            switch (drawing) {
            case Drawing::Blocks: drawBlocks(picture, out); break;
            case Drawing::Sixel: drawSixel(picture, out); break;
            case Drawing::Kitty: drawKitty(picture, out); break;
            }
        }
        // Written after the picture, since drawBlocks may clear the whole terminal again on a full
        // draw and would take the line with it.
        if (captionRow() >= 0 && (line != shownCaption || !shownValid)) out += cursorTo(0, captionRow()) + line;
        out += frameEnd;
        writeAll(out);
        shownValid = true;
        everShown = true;
        shownCaption = line;
    }

    void drawBlocks(const Picture& picture, std::string& out) {
        std::vector<BlockCell> cells = blockCells(reducedPixels(picture, blocks.gridWidth, blocks.gridHeight),
                                                  picture.colours, blocks, monochrome());
        if (!shownValid) {
            // An empty list differs in size from the new cells, which makes writeBlockCells send
            // all of them.
            shownCells.clear();
            // Cleared in the background colour, the screen's commonest.
            if (erasesInColour && !monochrome()) {
                clearInColour(picture.colours[0], colours, clear, out);
                // The list now says what the coloured clear left on the terminal, so only cells
                // that differ from plain background are sent.
                shownCells.assign(cells.size(), BlockCell{U' ', picture.colours[0], picture.colours[0]});
            }
        }
        writeBlockCells(cells, shownCells, blocks, colours, out);
        shownCells = std::move(cells);
    }

    // Sends the bands of cell rows whose pixels changed, each from the top
    // of its first cell row.
    void drawSixel(const Picture& picture, std::string& out) {
        std::vector<uint8_t> pixels = reducedPixels(picture, image.width, image.height);
        // New colours change how every pixel looks even where its value is the same, so they force
        // a full draw. So does an unknown cell height, as pixel lines then cannot be matched to
        // terminal rows.
        const bool all = !shownValid || shownImage.size() != pixels.size() || shownColours != picture.colours ||
                         geometry.cellHeight <= 0;
        // Without a cell height the whole image counts as one row, sent from its origin.
        const int cellHeight = geometry.cellHeight > 0 ? geometry.cellHeight : image.height;
        const auto width = static_cast<size_t>(image.width);
        // Compares one cell row of pixels with the last image. It may run only when all is false,
        // which ensures that both images have the same size.
        auto rowChanged = [&](int cellRow) {
            const size_t from = static_cast<size_t>(cellRow * cellHeight) * width;
            const size_t to = std::min(pixels.size(), static_cast<size_t>((cellRow + 1) * cellHeight) * width);
            return !std::equal(pixels.begin() + static_cast<ptrdiff_t>(from),
                               pixels.begin() + static_cast<ptrdiff_t>(to),
                               shownImage.begin() + static_cast<ptrdiff_t>(from));
        };
        // Rounded up so that a partly filled last row counts: 200 lines in cells of 16 make 13
        // rows.
        const int cellRows = (image.height + cellHeight - 1) / cellHeight;
        for (int row = 0; row < cellRows;) {
            if (!all && !rowChanged(row)) {
                ++row;
                continue;
            }
            // Neighbouring changed rows are joined into one band, which needs one cursor move and
            // one sixel image.
            int end = row + 1;
            while (end < cellRows && (all || rowChanged(end))) ++end;
            const int fromPixel = row * cellHeight;
            // Whole sixel rows of six pixels, the extra ones the picture's own.
            int toPixel = std::min(image.height, end * cellHeight);
            toPixel = std::min(image.height, fromPixel + (toPixel - fromPixel + 5) / 6 * 6);
            out += cursorTo(image.originColumn, image.originRow + row);
            encodeSixel(pixels, image.width, fromPixel, toPixel, picture.colours, out);
            row = end;
        }
        shownImage = std::move(pixels);
        shownColours = picture.colours;
    }

    void drawKitty(const Picture& picture, std::string& out) {
        const std::vector<uint8_t> pixels = reducedPixels(picture, image.width, image.height);
        // The old image goes first and the new one is sent whole, both inside the same frame.
        out += kittyDeleteAll;
        out += cursorTo(image.originColumn, image.originRow);
        encodeKitty(pixels, image.width, image.height, picture.colours, 1, out);
    }

    void showNotice() {
        if (noticeShown) return;
        noticeShown = true;
        // The notice replaces the picture, so the next one must begin with a clear and be drawn in
        // full.
        shownValid = false;
        shownCaption.clear();
        const std::vector<std::string> lines =
            smallTerminalNotice({geometry.columns, geometry.rows}, {minimumColumns, minimumRows});
        std::string out = frameBegin;
        if (!monochrome()) out += "\x1b[0m";
        if (drawing == Drawing::Kitty) out += kittyDeleteAll;
        out += clear;
        for (size_t i = 0; i < lines.size(); ++i) out += cursorTo(0, static_cast<int>(i)) + lines[i];
        out += frameEnd;
        writeAll(out);
    }

    void pump(int32_t timeout_ms, bool) override { pumpTerminal(input, timeout_ms, waitHooks); }

    uint32_t millis() override { return millisSince(startMs); }

    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        bellTone(input, frequency_hz, duration_ms, waitHooks);
    }

    [[noreturn]] void exit(int code) override { endProgram(restoreAtExit, code); }

    // Undoes what start switched on, with fixed sequences where terminfo has none. Images are
    // deleted and colours reset before the switch back to the normal screen. The result depends on
    // mouse, drawing and colours, so those must be set before it is called.
    std::string leaveSequence() const {
        std::string out = mouse ? mouseReportsOff : "";
        if (drawing == Drawing::Kitty) out += kittyDeleteAll;
        if (!monochrome()) out += "\x1b[0m";
        const std::string normal = capability("cnorm");
        out += normal.empty() ? "\x1b[?25h" : normal;
        const std::string rmcup = capability("rmcup");
        out += rmcup.empty() ? "\x1b[?1049l" : rmcup;
        return out;
    }

    void restore() {
        // Makes a second call harmless: restore is registered with atexit and is also handed to
        // the functions that end the program.
        if (!terminalTaken()) return;
        writeAll(leaveSequence());
        setTerminalTaken(false);
        applyShellModes();
    }

    // If the size cannot be read, the previous columns and rows stay in force.
    void measure() {
        TerminalSize size;
        if (currentTerminalSize(size)) {
            geometry.columns = size.columns;
            geometry.rows = size.rows;
        }
        // Each measure starts from the probed cell size, so a value from an earlier window size
        // does not linger when the window reports no pixels.
        geometry.cellWidth = probedCellWidth;
        geometry.cellHeight = probedCellHeight;
        winsize ws{};
        // Many terminals report 0 pixels here. Requiring at least one pixel per cell rejects that
        // and keeps the divisions from giving 0. A window 1280 pixels wide with 160 columns gives
        // cells 8 wide.
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel >= ws.ws_col &&
            ws.ws_ypixel >= ws.ws_row) {
            geometry.cellWidth = ws.ws_xpixel / ws.ws_col;
            geometry.cellHeight = ws.ws_ypixel / ws.ws_row;
        }
        switch (drawing) {
        case Drawing::Blocks:
            blocks = askedBlocks ? blockLayout(*askedBlocks, geometry) : bestBlockLayout(geometry);
            break;
        case Drawing::Sixel: image = imageLayout(ImageProtocol::Sixel, geometry); break;
        case Drawing::Kitty: image = imageLayout(ImageProtocol::Kitty, geometry); break;
        }
    }

    // The layout must be measured before present uses it. The pointer's last cell is forgotten
    // too, as cells before and after a resize do not compare.
    void fullRedraw() {
        measure();
        shownValid = false;
        noticeShown = false;
        lastX = -1;
        lastY = -1;
        present();
    }

    // CGA pixels per cell of the pointer's movement, across and down.
    void pixelsPerCell(double& across, double& down) const {
        // An empty picture gives 0, so the pointer stands still there and nothing is divided by
        // zero.
        if (drawing == Drawing::Blocks) {
            across = blocks.columns > 0 ? static_cast<double>(cgaWidth) / blocks.columns : 0.0;
            down = blocks.rows > 0 ? static_cast<double>(cgaHeight) / blocks.rows : 0.0;
            return;
        }
        const int cellWidth = imageCellWidth(geometry);
        const int cellHeight = imageCellHeight(geometry);
        across = image.width > 0 ? static_cast<double>(cgaWidth) * cellWidth / image.width : 0.0;
        down = image.height > 0 ? static_cast<double>(cgaHeight) * cellHeight / image.height : 0.0;
    }

    // Hands the gathered events to the program and empties the list; returns whether anything was
    // posted.
    bool post() {
        std::vector<InputEvent>& events = input.events;
        // While the notice asks for a larger terminal the program is not
        // seen, so it is not steered blind either; q and Esc end it there.
        if (!drawn()) {
            for (const InputEvent& e : events)
                if (e.kind == InputEvent::Kind::Key &&
                    (e.keyWord == pc::key::Esc || (e.keyWord & 0xFF) == 'q' || (e.keyWord & 0xFF) == 'Q'))
                    pc::exitProgram(0);
            events.clear();
        }
        bool any = false;
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::Key) {
                postKey(e.keyWord);
                any = true;
                continue;
            }
            if (!mouse) continue;
            double across = 0.0;
            double down = 0.0;
            pixelsPerCell(across, down);
            // The first report after a start or redraw has no earlier cell to measure from; it
            // just sets the position.
            if (lastX >= 0) {
                restX += (e.x - lastX) * across * mickeysPerPixel;
                restY += (e.y - lastY) * down * mickeysPerPixel;
            }
            lastX = e.x;
            lastY = e.y;
            // The clamp keeps the value within int16_t, and the cast cuts towards zero. From 10.6,
            // 10 is posted and 0.6 stays for the next report; an excess over 32767 is carried on
            // likewise.
            const auto dx = static_cast<int16_t>(std::clamp(restX, -32767.0, 32767.0));
            const auto dy = static_cast<int16_t>(std::clamp(restY, -32767.0, 32767.0));
            restX -= dx;
            restY -= dy;
            // Posted even when both movements are 0, since the buttons may have changed.
            postMouse(static_cast<uint8_t>(e.buttons & (leftButton | rightButton)), dx, dy);
            any = true;
        }
        events.clear();
        return any;
    }
};

// The one backend object. The exit function and the hooks take no argument for it, so they reach
// it by this name.
CgaTerminalBackend theBackend;

void restoreAtExit() { theBackend.restore(); }

const WaitHooks waitHooks{[] { return theBackend.post(); }, [] { theBackend.fullRedraw(); },
                          [] { endAsHangUp(restoreAtExit); }};

// Monochrome is settled first, so a colour claim in COLORTERM cannot override it. NO_COLOR counts
// only when it is not empty. Direct colour rests on COLORTERM alone, the rest on terminfo's number
// of colours.
BlockColours blockColoursOfTerminal() {
    const char* noColour = std::getenv("NO_COLOR");
    const int colours = tigetnum("colors");
    if (depthFor(colours, noColour != nullptr && *noColour != '\0') == ColourDepth::Monochrome)
        return BlockColours::None;
    const char* colourTerm = std::getenv("COLORTERM");
    if (colourTerm != nullptr && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0))
        return BlockColours::Direct;
    if (colours >= 256) return BlockColours::Table256;
    return colours >= 16 ? BlockColours::Ansi16 : BlockColours::Ansi8;
}

}  // namespace

std::optional<BlockKind> blockKindNamed(const std::string& name) {
    if (name == "half") return BlockKind::Half;
    if (name == "quadrants") return BlockKind::Quadrants;
    if (name == "sextants") return BlockKind::Sextants;
    return std::nullopt;
}

// Takes over the terminal in a fixed order: check it, save the shell's modes, set the program's,
// probe, choose the drawing, enter the full screen, then install the backend and draw. On failure
// it returns false and, where error is not null, stores the reason there.
bool start(const Options& options, std::string* error) {
    auto refuse = [error](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return refuse("standard input and output must be a terminal");
    CgaTerminalBackend& t = theBackend;
    // A second call while the terminal is held succeeds at once and changes nothing, its options
    // included.
    if (terminalTaken()) return true;
    const HeldSignals held;
    chooseUtf8Locale();
    // A terminal of a type without a description, or one that cannot
    // place its cursor, cannot show the screen.
    static std::string why;
    const char* term = std::getenv("TERM");
    const std::string type = "'" + escapeControls(term != nullptr ? term : "") + "'";
    if (!loadTerminalDescription(nullptr)) {
        why = "the terminal type " + type + " has no terminfo description; run it in a terminal such as xterm";
        return refuse(why.c_str());
    }
    if (capability("cup").empty()) {
        why = "the terminal " + type + " cannot move the cursor; run it in a terminal such as xterm";
        return refuse(why.c_str());
    }

    termios shellModes{};
    if (tcgetattr(STDIN_FILENO, &shellModes) != 0) return refuse("cannot read the terminal's modes");
    // Both stored sets are the shell's until the program's modes have been applied below.
    setTerminalModes(shellModes, shellModes);
    if (!installSignalHandlers()) return refuse("cannot make a pipe");

    // The program's modes before the probe, so its replies do not show.
    const termios modes = programModesOf(shellModes);
    // TCSADRAIN lets output already written go out under the old modes first.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    setTerminalModes(shellModes, modes);
    setTerminalTaken(true);

    const ProbeAnswers answers = probeTerminal(probeTimeout_ms);
    t.askedBlocks = options.blocks;
    // Block characters asked for by name win over any image protocol; otherwise Kitty comes before
    // sixel, and blocks remain when the terminal answered for neither.
    t.drawing = options.blocks  ? Drawing::Blocks
                : answers.kitty ? Drawing::Kitty
                : answers.sixel ? Drawing::Sixel
                                : Drawing::Blocks;
    t.probedCellWidth = answers.cellWidth;
    t.probedCellHeight = answers.cellHeight;
    t.colours = blockColoursOfTerminal();
    t.mouse = options.mouse;
    const std::string clear = capability("clear");
    if (!clear.empty()) t.clear = clear;
    t.erasesInColour = capabilityFlag("bce");

    const std::string smcup = capability("smcup");
    const std::string civis = capability("civis");
    // Goes to the alternate screen and hides the cursor, with the common xterm sequences where
    // terminfo has none.
    std::string enter = (smcup.empty() ? std::string("\x1b[?1049h") : smcup) + (civis.empty() ? "\x1b[?25l" : civis);
    if (t.mouse) enter += mouseReportsOn;
    // A sequence cut off half-way is cancelled before the way back.
    setLeaveAndEnter("\x18" + t.leaveSequence(), enter);
    writeAll(enter);

    t.input.parser.escapeDelay = escapeDelayFrom(std::getenv("ESCDELAY"));
    const uint32_t now = monotonicMs();
    // Bytes that arrived during the probe but were not answers are treated as typed input, so keys
    // pressed early are kept. The escape delay must be set in the parser before this.
    for (const char c : answers.other) feed(t.input.parser, static_cast<uint8_t>(c), now, t.input.events);
    t.startMs = now;
    std::atexit(restoreAtExit);
    resetMachine();
    setMousePresent(t.mouse);
    setBackend(&t);
    // Comes last, as it needs the drawing, the probed cell size and a freshly reset machine. Until
    // the program sets video mode 4 or 5, present sends no picture.
    t.fullRedraw();
    return true;
}

}  // namespace pc::cga_terminal
