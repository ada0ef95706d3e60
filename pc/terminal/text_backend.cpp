// The text backend: the text screen centred in the terminal, drawn with the
// terminal's own description (terminfo) and only what changed since the
// last frame. Input is read directly and parsed by our own key parser, so
// Esc and mouse reports are decided by our clock. The way back to the shell
// on a signal is in signals.cpp.
#include "pc/terminal/terminal.hpp"

#include "pc/backend.hpp"
#include "pc/command_line.hpp"
#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/capabilities.hpp"
#include "pc/terminal/colours.hpp"
#include "pc/terminal/input.hpp"
#include "pc/terminal/resize.hpp"
#include "pc/terminal/shown_rows.hpp"
#include "pc/terminal/signals.hpp"
#include "pc/terminal/waiting.hpp"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pc::terminal {

namespace {

// Glyphs a terminal without UTF-8 can still show.
char asciiGlyph(uint8_t ch) {
    const char32_t cp = cp437::toUnicode(ch);
    if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
    if (cp == 0x2500 || cp == 0x2550) return '-';
    if (cp == 0x2502 || cp == 0x2551) return '|';
    if (cp > 0x2500 && cp < 0x2580) return '+';
    if (cp >= 0x2580 && cp < 0x25A0) return '#';
    return cp < 0x20 ? ' ' : '?';
}

// Below this the notice shows instead of the screen.
constexpr TerminalSize smallestSize{textColumns, textRows - 1};

enum class CursorLook : int8_t { Unknown = -1, Hidden, Underline, Block };

// What the terminal can do, as strings ready to send.
struct Strings {
    std::string clear, sgr0, bold, blink, underline, reverse;
    std::string cursorHidden, cursorNormal, cursorBig, shapeUnderline, shapeBlock, shapeDefault;
    std::string enter, leave;  // alternate screen and keypad modes
    bool hasCup = false;
    bool hasRep = false;
    bool hasEch = false;
    bool erasesInColour = false;   // bce
    bool lastColumnWraps = false;  // am without xenl: the bottom-right cell would scroll
};

// ---------------------------------------------------------------- backend
extern const WaitHooks waitHooks;

class TerminalBackend final : public Backend {
public:
    bool started = false;
    ColourDepth depth = ColourDepth::Monochrome;
    bool mouse = false;
    uint32_t startMs = 0;
    // Bit 7 of an attribute is a bright background where the terminal
    // cannot blink, as on a PC switched to its no-blink mode.
    bool brightBackgrounds = false;
    Strings strings;
    std::array<std::string, 256> glyphs;  // each CP437 byte as the bytes to send

    TerminalSize size{textColumns, textRows};
    int rowsShown = textRows;
    int originX = 0;
    int originY = 0;

    // What the terminal shows: rowsShown rows of the screen, one left out.
    std::array<std::array<Cell, textColumns>, textRows> shown{};
    bool shownValid = false;
    int8_t leftOut = noRowLeftOut;
    bool noticeShown = false;
    CursorLook cursorShown = CursorLook::Unknown;
    int shownCursorRow = -1;
    int shownCursorColumn = -1;
    // The attribute whose look is set on the terminal (-1 unknown), and where
    // its cursor is (-1 unknown).
    int pen = -1;
    int atRow = -1;
    int atColumn = -1;

    InputReader input;
    std::string leaveBase, enterBase;

    void present() override {
        if (!terminalTaken()) return;
        if (!fits(size, smallestSize)) {
            showNotice();
            return;
        }
        noticeShown = false;
        const TextScreen& now = textScreen();
        leftOut = rowToLeaveOut(now, rowsShown, leftOut);
        std::string out;
        for (int row = 0; row < rowsShown; ++row) {
            const auto& cells = now.cells[static_cast<size_t>(screenRowOf(row, leftOut))];
            drawRow(row, cells, out);
        }
        shownValid = true;

        const bool inside =
            now.cursorColumn >= 0 && now.cursorColumn < textColumns && now.cursorRow >= 0 && now.cursorRow < textRows;
        CursorLook look = CursorLook::Hidden;
        const int cursorRow = inside ? shownRowOf(now.cursorRow, leftOut) : -1;
        if (now.cursorVisible && cursorRow >= 0 && (now.cursorStart & 0x20) == 0 && now.cursorStart <= now.cursorEnd) {
            // Half the character cell or more is a block; less a line.
            const int cellLines = now.adapter == Adapter::Monochrome ? 14 : 8;
            const bool block = 2 * (now.cursorEnd - now.cursorStart + 1) >= cellLines;
            look = block ? CursorLook::Block : CursorLook::Underline;
        }
        if (look != CursorLook::Hidden &&
            (!out.empty() || cursorRow != shownCursorRow || now.cursorColumn != shownCursorColumn ||
             atRow != cursorRow || atColumn != now.cursorColumn)) {
            moveTo(cursorRow, now.cursorColumn, out);
            shownCursorRow = cursorRow;
            shownCursorColumn = now.cursorColumn;
        }
        cursorLook(look, out);
        writeAll(out);
    }

    void pump(int32_t timeout_ms, bool) override { pumpTerminal(input, timeout_ms, waitHooks); }

    uint32_t millis() override { return millisSince(startMs); }

    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        bellTone(input, frequency_hz, duration_ms, waitHooks);
    }

    [[noreturn]] void exit(int code) override { endProgram(restoreAtExit, code); }

    static void restoreAtExit();

    // The normal way back to the shell's screen and modes.
    void restore() {
        if (!terminalTaken()) return;
        std::string out = mouse ? mouseReportsOff : "";
        out += strings.shapeDefault + strings.cursorNormal + strings.sgr0 + strings.leave;
        writeAll(out);
        setTerminalTaken(false);
        applyShellModes();
    }

    void fullRedraw() {
        TerminalSize now;
        if (currentTerminalSize(now)) size = now;
        rowsShown = std::min(size.rows, textRows);
        setTextRowsShown(static_cast<int16_t>(rowsShown));
        originX = std::max(0, (size.columns - textColumns) / 2);
        originY = std::max(0, (size.rows - rowsShown) / 2);
        // Cleared in light grey on black where the terminal erases in the
        // colour set, so a larger terminal's margins are the screen's black.
        std::string out;
        pen = -1;
        if (strings.erasesInColour && fits(size, smallestSize)) {
            setPen(0x07, out);
        } else {
            out += strings.sgr0;
        }
        out += strings.clear;
        atRow = -1;
        atColumn = -1;
        writeAll(out);
        shownValid = false;
        leftOut = noRowLeftOut;
        noticeShown = false;
        cursorShown = CursorLook::Unknown;
        shownCursorRow = -1;
        present();
    }

private:
    // The cheapest way to put the cursor on a cell of the screen.
    void moveTo(int row, int column, std::string& out) {
        if (row == atRow && column == atColumn) return;
        const int y = originY + row;
        const int x = originX + column;
        std::string move = capabilityWith("cup", y, x);
        if (row == atRow && atColumn >= 0 && column > atColumn) {
            const std::string forward =
                column - atColumn == 1 ? capability("cuf1") : capabilityWith("cuf", column - atColumn);
            if (!forward.empty() && forward.size() < move.size()) move = forward;
        }
        out += move;
        atRow = row;
        atColumn = column;
    }

    Look lookFor(uint8_t attr) const { return lookOf(attr, depth, !brightBackgrounds); }

    // Sets the look of an attribute, sending only what differs from the
    // look already set.
    void setPen(uint8_t attr, std::string& out) {
        if (pen == attr) return;
        const Look want = lookFor(attr);
        const bool known = pen >= 0;
        const Look have = known ? lookFor(static_cast<uint8_t>(pen)) : Look{};
        const bool colour = depth != ColourDepth::Monochrome;
        bool fresh = !known || (have.bold && !want.bold) || (have.blink && !want.blink) ||
                     (have.underline && !want.underline) || (have.reverse && !want.reverse);
        if (fresh) out += strings.sgr0;
        if (want.bold && (fresh || !have.bold)) out += strings.bold;
        if (want.blink && (fresh || !have.blink)) out += strings.blink;
        if (want.underline && (fresh || !have.underline)) out += strings.underline;
        if (want.reverse && (fresh || !have.reverse)) out += strings.reverse;
        if (colour && (fresh || have.foreground != want.foreground)) out += capabilityWith("setaf", want.foreground);
        if (colour && (fresh || have.background != want.background)) out += capabilityWith("setab", want.background);
        pen = attr;
    }

    const std::string& glyphOf(Cell cell) const {
        static const std::string blank = " ";
        return lookFor(cell.attr).invisible ? blank : glyphs[cell.ch];
    }

    // Sends the cells of one row of the picture that differ from what the
    // terminal shows. A short stretch of unchanged cells between two changed
    // ones is written again when that is cheaper than moving over it.
    void drawRow(int row, const std::array<Cell, textColumns>& cells, std::string& out) {
        auto& was = shown[static_cast<size_t>(row)];
        const bool cornerWraps =
            strings.lastColumnWraps && originY + row == size.rows - 1 && originX + textColumns == size.columns;
        const int end = cornerWraps ? textColumns - 1 : textColumns;
        int column = 0;
        while (column < end) {
            if (shownValid && cells[static_cast<size_t>(column)] == was[static_cast<size_t>(column)]) {
                ++column;
                continue;
            }
            if (atRow == row && atColumn >= 0 && atColumn < column && column - atColumn <= 3) {
                // Rewriting up to three cells of the same look costs less than a move.
                bool cheap = true;
                for (int c = atColumn; c < column; ++c)
                    cheap = cheap && cells[static_cast<size_t>(c)].attr == pen &&
                            glyphOf(cells[static_cast<size_t>(c)]).size() == 1;
                if (cheap)
                    for (int c = atColumn; c < column; ++c) out += glyphOf(cells[static_cast<size_t>(c)]);
                if (cheap) atColumn = column;
            }
            moveTo(row, column, out);
            // The run of cells alike from here, sent once and repeated; its
            // end is the last of them that changed.
            const Cell cell = cells[static_cast<size_t>(column)];
            int same = 1;
            while (column + same < end && cells[static_cast<size_t>(column + same)] == cell) ++same;
            while (shownValid && same > 1 && was[static_cast<size_t>(column + same - 1)] == cell) --same;
            setPen(cell.attr, out);
            const std::string& glyph = glyphOf(cell);
            out += glyph;
            if (same > 1) {
                // Terminals repeat a plain ASCII character reliably; some drop
                // the repeat of any other.
                const bool ascii = glyph.size() == 1 && static_cast<uint8_t>(glyph[0]) < 0x80;
                const std::string repeat = strings.hasRep && ascii ? repeatLast(same - 1) : std::string();
                if (!repeat.empty() && repeat.size() < glyph.size() * static_cast<size_t>(same - 1)) {
                    out += repeat;
                } else {
                    for (int i = 1; i < same; ++i) out += glyph;
                }
            }
            for (int i = 0; i < same; ++i) was[static_cast<size_t>(column + i)] = cell;
            column += same;
            atColumn = column;
            // At the right margin the terminal's cursor is in no reliable place.
            if (originX + column >= size.columns) atRow = atColumn = -1;
        }
    }

    // Repeats the character just written `count` more times: terminfo's rep
    // writes a character and repeats it; the repeat is what follows a probe
    // character in its expansion.
    std::string repeatLast(int count) const {
        const std::string filled = capabilityWith("rep", 'x', count + 1);
        if (filled.size() < 2 || filled[0] != 'x') return {};
        return filled.substr(1);
    }

    void cursorLook(CursorLook look, std::string& out) {
        if (look == cursorShown) return;
        switch (look) {
        case CursorLook::Hidden: out += strings.cursorHidden; break;
        case CursorLook::Underline: out += strings.cursorNormal + strings.shapeUnderline; break;
        case CursorLook::Block:
            out += strings.cursorNormal + (strings.shapeBlock.empty() ? strings.cursorBig : strings.shapeBlock);
            break;
        case CursorLook::Unknown: break;
        }
        cursorShown = look;
    }

    void showNotice() {
        if (noticeShown) return;
        noticeShown = true;
        shownValid = false;
        std::string out = strings.sgr0 + strings.clear;
        pen = -1;
        const std::vector<std::string> lines = smallTerminalNotice(size, smallestSize);
        size_t width = 0;
        for (const std::string& line : lines) width = std::max(width, line.size());
        const int top = std::max(0, (size.rows - static_cast<int>(lines.size())) / 2);
        const int left = std::max(0, (size.columns - static_cast<int>(width)) / 2);
        for (size_t i = 0; i < lines.size(); ++i) {
            out += capabilityWith("cup", top + static_cast<int>(i), left);
            out += lines[i].substr(0, static_cast<size_t>(std::max(size.columns - left, 0)));
        }
        atRow = atColumn = -1;
        cursorLook(CursorLook::Hidden, out);
        writeAll(out);
    }

public:
    bool post() {
        std::vector<InputEvent>& events = input.events;
        if (!fits(size, smallestSize)) {
            // While the notice asks for a larger terminal the program is not
            // seen, so it is not steered blind either; q and Esc end it by
            // its own way out.
            for (const InputEvent& e : events) {
                const uint8_t ch = static_cast<uint8_t>(e.keyWord & 0xFF);
                if (e.kind == InputEvent::Kind::Key && (e.keyWord == key::Esc || ch == 'q' || ch == 'Q')) {
                    events.clear();
                    exitProgram(0);
                }
            }
            events.clear();
        }
        bool any = false;
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::Key) {
                postKey(e.keyWord);
                any = true;
            } else if (mouse) {
                const int row = screenRowOf(e.y - originY, leftOut);
                postMouseAt(e.buttons, static_cast<int16_t>(e.x - originX), static_cast<int16_t>(row));
                any = true;
            }
        }
        events.clear();
        return any;
    }
};

TerminalBackend theBackend;

void TerminalBackend::restoreAtExit() { theBackend.restore(); }

const WaitHooks waitHooks{[] { return theBackend.post(); }, [] { theBackend.fullRedraw(); },
                          [] { endAsHangUp(TerminalBackend::restoreAtExit); }};

void loadStrings(Strings& s) {
    s.clear = capability("clear");
    s.sgr0 = capability("sgr0");
    s.bold = capability("bold");
    s.blink = capability("blink");
    s.underline = capability("smul");
    s.reverse = capability("rev");
    s.cursorHidden = capability("civis");
    s.cursorNormal = capability("cnorm");
    s.cursorBig = capability("cvvis");
    if (!capability("Ss").empty()) {
        s.shapeUnderline = capabilityWith("Ss", 3);
        s.shapeBlock = capabilityWith("Ss", 1);
        s.shapeDefault = capabilityWith("Ss", 0);
    }
    s.enter = capability("smcup") + capability("smkx");
    s.leave = capability("rmkx") + capability("rmcup");
    s.hasCup = !capability("cup").empty();
    s.hasRep = !capability("rep").empty();
    s.erasesInColour = capabilityFlag("bce");
    s.lastColumnWraps = capabilityFlag("am") && !capabilityFlag("xenl");
}

}  // namespace

bool start(const Options& options, std::string* error) {
    auto refuse = [error](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return refuse("standard input and output must be a terminal");
    TerminalBackend& t = theBackend;
    if (t.started) return true;
    const HeldSignals held;
    const bool utf8 = chooseUtf8Locale();
    std::string unknown;
    if (!loadTerminalDescription(&unknown)) return refuse(unknown);
    loadStrings(t.strings);
    if (!t.strings.hasCup || t.strings.clear.empty()) {
        const char* name = std::getenv("TERM");
        return refuse("the terminal '" + escapeControls(name != nullptr ? name : "") +
                      "' cannot move the cursor; run it in a terminal such as xterm");
    }
    termios shellModes{};
    if (tcgetattr(STDIN_FILENO, &shellModes) != 0) return refuse("cannot read the terminal's modes");
    setTerminalModes(shellModes, shellModes);
    if (!installSignalHandlers()) return refuse("cannot make a pipe");

    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<uint8_t>(ch);
        t.glyphs[static_cast<size_t>(ch)] = utf8 ? std::string(cp437::toUtf8(byte)) : std::string(1, asciiGlyph(byte));
    }

    const char* noColour = std::getenv("NO_COLOR");
    const bool noColourSet = noColour != nullptr && noColour[0] != 0;
    const bool canColour = !capability("setaf").empty() && !capability("setab").empty();
    t.depth = canColour ? depthFor(capabilityNumber("colors"), noColourSet) : ColourDepth::Monochrome;
    t.brightBackgrounds = t.strings.blink.empty();
    textScreen().adapter = t.depth == ColourDepth::Monochrome ? Adapter::Monochrome : Adapter::Colour;
    t.mouse = options.mouse && !capability("kmous").empty();

    const termios modes = programModesOf(shellModes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    setTerminalModes(shellModes, modes);

    t.leaveBase = "\x18";  // cancels a sequence cut off half-way
    if (t.mouse) t.leaveBase += mouseReportsOff;
    t.leaveBase += t.strings.shapeDefault + t.strings.cursorNormal + t.strings.sgr0 + t.strings.leave;
    t.enterBase = t.strings.enter;
    if (t.mouse) t.enterBase += mouseReportsOn;
    setLeaveAndEnter(t.leaveBase, t.enterBase);

    t.input.parser.escapeDelay = escapeDelayFrom(std::getenv("ESCDELAY"));
    t.startMs = monotonicMs();
    t.started = true;
    setTerminalTaken(true);
    writeAll(t.enterBase);
    std::atexit(TerminalBackend::restoreAtExit);
    setBackend(&t);
    if (t.mouse) setMousePresent(true);
    t.fullRedraw();
    return true;
}

}  // namespace pc::terminal
