// The ncursesw text backend: ncurses draws the text screen centred in the
// terminal (terminfo, cell updates); input is read directly and parsed by
// our own key parser, so Esc and mouse reports are decided by our clock.
// The way back to the shell on a signal is in signals.cpp.
#include "pc/terminal/terminal.hpp"

#include "pc/backend.hpp"
#include "pc/command_line.hpp"
#include "pc/cp437.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/capabilities.hpp"
#include "pc/terminal/colours.hpp"
#include "pc/terminal/input.hpp"
#include "pc/terminal/resize.hpp"
#include "pc/terminal/signals.hpp"
#include "pc/terminal/waiting.hpp"

#define NCURSES_NOMACROS
#include <curses.h>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pc::terminal {

namespace {


// Glyphs a terminal without UTF-8 can still show.
wchar_t asciiGlyph(uint8_t ch) {
    const char32_t cp = cp437::toUnicode(ch);
    if (cp < 0x80) return static_cast<wchar_t>(cp);
    if (cp == 0x2500 || cp == 0x2550) return L'-';
    if (cp == 0x2502 || cp == 0x2551) return L'|';
    if (cp > 0x2500 && cp < 0x2580) return L'+';
    if (cp >= 0x2580 && cp < 0x25A0) return L'#';
    return L'?';
}

constexpr TerminalSize screenSize{textColumns, textRows};

enum class CursorLook : int8_t { Unknown = -1, Hidden, Underline, Block };

// ---------------------------------------------------------------- backend
extern const WaitHooks waitHooks;

class TerminalBackend final : public Backend {
public:
    SCREEN* screen = nullptr;
    ColourDepth depth = ColourDepth::Monochrome;
    bool utf8 = true;
    bool mouse = false;
    uint32_t startMs = 0;
    // Bit 7 of an attribute is a bright background where the terminal
    // cannot blink, as on a PC switched to its no-blink mode.
    bool brightBackgrounds = false;
    std::array<std::array<int16_t, 16>, 16> pairOf{};  // [foreground][background]
    std::string cursorHidden, cursorNormal, cursorBig, shapeUnderline, shapeBlock;

    TextScreen shown;
    bool shownValid = false;
    bool noticeShown = false;
    CursorLook cursorShown = CursorLook::Unknown;
    int originX = 0;
    int originY = 0;

    InputReader input;

    // A terminal too small at start is asked to grow; the old size is given
    // back on the way out once it is known to obey.
    SizeRequest sizeRequest;
    bool giveBackSize = false;
    std::string leaveBase, enterBase;

    void present() override {
        if (!terminalTaken()) return;
        if (COLS < textColumns || LINES < textRows) {
            showNotice();
            return;
        }
        noticeShown = false;
        const TextScreen& now = textScreen();
        bool changed = !shownValid;
        for (int row = 0; row < textRows; ++row) {
            for (int column = 0; column < textColumns; ++column) {
                const Cell cell = now.cells[row][column];
                if (shownValid && cell == shown.cells[row][column]) continue;
                drawCell(column, row, cell);
                shown.cells[row][column] = cell;
                changed = true;
            }
        }
        shownValid = true;

        const bool inside = now.cursorColumn >= 0 && now.cursorColumn < textColumns && now.cursorRow >= 0 &&
                            now.cursorRow < textRows;
        CursorLook look = CursorLook::Hidden;
        if (now.cursorVisible && inside && (now.cursorStart & 0x20) == 0 && now.cursorStart <= now.cursorEnd) {
            // Half the character cell or more is a block; less a line.
            const int cellLines = now.adapter == Adapter::Monochrome ? 14 : 8;
            const bool block = 2 * (now.cursorEnd - now.cursorStart + 1) >= cellLines;
            look = block ? CursorLook::Block : CursorLook::Underline;
        }
        const bool moved = now.cursorColumn != shown.cursorColumn || now.cursorRow != shown.cursorRow;
        if (look != CursorLook::Hidden) {
            // Drawing moved the window's cursor: put it back every time.
            leaveok(stdscr, FALSE);
            wmove(stdscr, originY + now.cursorRow, originX + now.cursorColumn);
            changed |= moved || look != cursorShown;
        } else {
            leaveok(stdscr, TRUE);
        }
        shown.cursorColumn = now.cursorColumn;
        shown.cursorRow = now.cursorRow;
        if (changed) wrefresh(stdscr);
        showCursor(look);
    }

    void pump(int32_t timeout_ms, bool) override { pumpTerminal(input, timeout_ms, waitHooks); }

    uint32_t millis() override { return monotonicMs() - startMs; }

    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        bellTone(input, frequency_hz, duration_ms, waitHooks);
    }

    [[noreturn]] void exit(int code) override {
        restore();
        std::exit(code);
    }

    // The normal way back to the shell's screen and modes.
    void restore() {
        if (!terminalTaken()) return;
        std::string out = mouse ? mouseReportsOff : "";
        if (!shapeUnderline.empty()) out += "\x1b[0 q";
        out += cursorNormal;
        writeAll(out.data(), out.size());
        endwin();
        if (giveBackSize) writeAll(windowSizeSequence(sizeRequest.before));
        setTerminalTaken(false);
        applyShellModes();
    }

    // What a signal writes on the way out, and back in after a stop.
    void setWayBack() {
        std::string leave = leaveBase;
        std::string enter = enterBase;
        if (giveBackSize) {
            leave += windowSizeSequence(sizeRequest.before);
            enter += windowSizeSequence(*sizeRequest.to);
        }
        setLeaveAndEnter(leave, enter);
    }

    void fullRedraw() {
        int rows = LINES;
        int columns = COLS;
        TerminalSize size;
        if (currentTerminalSize(size)) {
            rows = size.rows;
            columns = size.columns;
        }
        if (rows != LINES || columns != COLS) resize_term(rows, columns);
        if (!giveBackSize && sizeRequest.to && TerminalSize{columns, rows} == *sizeRequest.to) {
            giveBackSize = true;
            setWayBack();
        }
        originX = std::max(0, (COLS - textColumns) / 2);
        originY = std::max(0, (LINES - textRows) / 2);
        werase(stdscr);
        clearok(curscr, TRUE);
        shownValid = false;
        noticeShown = false;
        cursorShown = CursorLook::Unknown;
        present();
    }

private:
    void drawCell(int column, int row, Cell cell) {
        const Look look = lookOf(cell.attr, depth, !brightBackgrounds);
        wchar_t glyph[2] = {L' ', 0};
        if (!look.invisible) glyph[0] = utf8 ? static_cast<wchar_t>(cp437::toUnicode(cell.ch)) : asciiGlyph(cell.ch);
        attr_t attrs = A_NORMAL;
        if (look.bold) attrs |= A_BOLD;
        if (look.blink) attrs |= A_BLINK;
        if (look.underline) attrs |= A_UNDERLINE;
        if (look.reverse) attrs |= A_REVERSE;
        const int background = brightBackgrounds ? cell.attr >> 4 : (cell.attr >> 4) & 7;
        const int16_t pair = depth == ColourDepth::Monochrome ? 0 : pairOf[cell.attr & 0x0F][background];
        cchar_t cc{};
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvwadd_wch(stdscr, originY + row, originX + column, &cc);
    }

    void showNotice() {
        if (noticeShown) return;
        noticeShown = true;
        shownValid = false;
        werase(stdscr);
        const std::vector<std::string> lines = smallTerminalNotice({COLS, LINES}, screenSize);
        size_t width = 0;
        for (const std::string& line : lines) width = std::max(width, line.size());
        const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
        const int left = std::max(0, (COLS - static_cast<int>(width)) / 2);
        for (size_t i = 0; i < lines.size(); ++i) mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS);
        leaveok(stdscr, TRUE);
        wrefresh(stdscr);
        showCursor(CursorLook::Hidden);
    }

    void showCursor(CursorLook look) {
        if (look == cursorShown) return;
        std::string out;
        switch (look) {
        case CursorLook::Hidden: out = cursorHidden; break;
        case CursorLook::Underline: out = cursorNormal + shapeUnderline; break;
        case CursorLook::Block:
            out = cursorNormal + (shapeBlock.empty() ? cursorBig : shapeBlock);
            break;
        case CursorLook::Unknown: break;
        }
        writeAll(out.data(), out.size());
        cursorShown = look;
    }

public:
    bool post() {
        // While the notice asks for a larger terminal the program is not
        // seen, so it is not steered blind either.
        std::vector<InputEvent>& events = input.events;
        if (COLS < textColumns || LINES < textRows) events.clear();
        bool any = false;
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::Key) {
                postKey(e.keyWord);
                any = true;
            } else if (mouse) {
                postMouseAt(e.buttons, static_cast<int16_t>(e.x - originX), static_cast<int16_t>(e.y - originY));
                any = true;
            }
        }
        events.clear();
        return any;
    }
};

TerminalBackend theBackend;

void restoreAtExit() { theBackend.restore(); }

const WaitHooks waitHooks{[] { return theBackend.post(); }, [] { theBackend.fullRedraw(); },
                          [] { endAsHangUp(restoreAtExit); }};

// Colour pairs for every foreground 0..15 on background 0..7. Pair 0 is
// made the commonest one (light grey on black) when the terminal has just
// enough pairs.
bool setUpColours(TerminalBackend& t, int backgrounds) {
    const int foregrounds = t.depth == ColourDepth::Eight ? 8 : 16;
    const int needed = foregrounds * backgrounds;
    if (COLOR_PAIRS < needed) return false;
    const int commonKey = 7;  // light grey on black
    const bool usePairZero = COLOR_PAIRS == needed;
    if (usePairZero) {
        assume_default_colors(terminalColour(7, t.depth), terminalColour(0, t.depth));
    }
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 16; ++bg) {
            // Without pairs of their own, bright backgrounds fold onto dark ones.
            const int b = bg % backgrounds;
            const int key = (fg % foregrounds) + foregrounds * b;
            int pair = key + 1;
            if (usePairZero) pair = key < commonKey ? key + 1 : key == commonKey ? 0 : key;
            t.pairOf[fg][bg] = static_cast<int16_t>(pair);
            if (pair != 0 && bg == b) {
                init_pair(static_cast<short>(pair), terminalColour(static_cast<uint8_t>(fg), t.depth),
                          terminalColour(static_cast<uint8_t>(b), t.depth));
            }
        }
    }
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(t.pairOf[7][0])));
    return true;
}

}  // namespace

bool start(const Options& options, std::string* error) {
    std::string cannotMove;
    auto refuse = [error](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return refuse("standard input and output must be a terminal");
    TerminalBackend& t = theBackend;
    if (t.screen != nullptr) return true;
    const HeldSignals held;
    t.utf8 = chooseUtf8Locale();
    termios shellModes{};
    if (tcgetattr(STDIN_FILENO, &shellModes) != 0) return refuse("cannot read the terminal's modes");
    setTerminalModes(shellModes, shellModes);
    if (!installSignalHandlers()) return refuse("cannot make a pipe");
    // Long enough for a terminal that obeys to have its new size before the
    // first frame, short enough not to be noticed where it does not.
    t.sizeRequest = askForSize(screenSize, 150);

    if (!terminalCanMoveCursor()) {
        const char* name = std::getenv("TERM");
        cannotMove = "the terminal '" + escapeControls(name != nullptr ? name : "") +
                     "' cannot move the cursor; run it in a terminal such as xterm";
        return refuse(cannotMove.c_str());
    }

    t.screen = newterm(nullptr, stdout, stdin);
    // A terminal type without a description: most terminals speak xterm.
    if (t.screen == nullptr) t.screen = newterm("xterm", stdout, stdin);
    if (t.screen == nullptr) return refuse("cannot drive this terminal");
    set_term(t.screen);
    setTerminalTaken(true);
    nonl();
    cbreak();
    noecho();
    typeahead(-1);  // never skip drawing because keys are waiting
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // application keys: keypad digits in their own sequences

    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    modes = programModesOf(modes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    setTerminalModes(shellModes, modes);
    def_prog_mode();

    const char* noColour = std::getenv("NO_COLOR");
    const bool noColourSet = noColour != nullptr && noColour[0] != 0;
    t.depth = ColourDepth::Monochrome;
    if (!noColourSet && has_colors() && start_color() == OK) t.depth = depthFor(COLORS, false);
    t.brightBackgrounds = capability("blink").empty();
    if (t.depth != ColourDepth::Monochrome) {
        const int backgrounds = t.brightBackgrounds && t.depth != ColourDepth::Eight ? 16 : 8;
        if (!setUpColours(t, backgrounds) && !(backgrounds == 16 && setUpColours(t, 8))) {
            t.depth = ColourDepth::Eight;
            if (!setUpColours(t, 8)) t.depth = ColourDepth::Monochrome;
        }
    }
    textScreen().adapter = t.depth == ColourDepth::Monochrome ? Adapter::Monochrome : Adapter::Colour;

    t.cursorHidden = capability("civis");
    t.cursorNormal = capability("cnorm");
    t.cursorBig = capability("cvvis");
    const std::string style = capability("Ss");
    if (!style.empty()) {
        t.shapeUnderline = capabilityWith("Ss", 3);
        t.shapeBlock = capabilityWith("Ss", 1);
    }
    t.mouse = options.mouse && !capability("kmous").empty();

    t.leaveBase = "\x18";  // cancels a sequence cut off half-way
    if (t.mouse) t.leaveBase += mouseReportsOff;
    if (!style.empty()) t.leaveBase += "\x1b[0 q";
    t.leaveBase += t.cursorNormal + capability("sgr0") + capability("rmkx") + capability("rmcup");
    t.enterBase = capability("smcup") + capability("smkx");
    if (t.mouse) t.enterBase += mouseReportsOn;
    t.setWayBack();

    t.input.parser.escapeDelay = escapeDelayFrom(std::getenv("ESCDELAY"));
    t.startMs = monotonicMs();
    std::atexit(restoreAtExit);
    setBackend(&t);
    wrefresh(stdscr);
    if (t.mouse) {
        writeAll(mouseReportsOn, std::strlen(mouseReportsOn));
        setMousePresent(true);
    }
    t.fullRedraw();
    return true;
}

}  // namespace pc::terminal
