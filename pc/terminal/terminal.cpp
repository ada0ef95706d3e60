// The ncursesw backend. ncurses draws (terminfo, cell updates); input is
// read from the terminal directly and parsed by the key parser, so Esc and
// mouse reports are decided by our own clock. Signals that end or stop the
// program restore the terminal right in the handler with precomputed
// strings, so a busy program is restored as well as a waiting one.
#include "pc/terminal/terminal.hpp"

#include "pc/backend.hpp"
#include "pc/cp437.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/colours.hpp"
#include "pc/terminal/key_parser.hpp"

#define NCURSES_NOMACROS
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace pc::terminal {

namespace {

// ------------------------------------------------ state the handlers share
// Only what an async-signal-safe path may touch: fixed buffers and flags.
struct SignalShared {
    // Goes up once newterm() has succeeded. Both ways out, emergencyLeave() and restore(), test it
    // first and clear it, so the second to run finds nothing to do.
    volatile sig_atomic_t taken = 0;  // the terminal is in our modes
    termios shellModes{};
    termios programModes{};
    // Filled by start(), because putting a string together in a handler could allocate memory,
    // which is not async-signal-safe.
    char leave[512] = {};             // back to the shell's screen and modes
    size_t leaveLength = 0;
    char enter[512] = {};             // into ours again after a stop
    size_t enterLength = 0;
    int pipeRead = -1;
    int pipeWrite = -1;
};

SignalShared shared;

constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> crashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Indexed by signal number. It keeps the action found before ours, for onEnding() and onCrash() to
// put back.
struct sigaction previousAction[65];

// A write may take part of the bytes, so the loop goes on from where it stopped. An error other
// than an interruption gives up quietly: the callers have no other way to reach the terminal.
void writeAll(const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void notify(char why) {
    // The pipe does not block, so a handler cannot hang here when it is full; the byte is dropped
    // instead.
    if (shared.pipeWrite >= 0) {
        const ssize_t ignored = ::write(shared.pipeWrite, &why, 1);
        (void)ignored;
    }
}

// Async-signal-safe: the precomputed strings and the saved modes.
void emergencyLeave() {
    if (shared.taken == 0) return;
    // Cleared before the work, so a crash signal arriving during the write does not start the way
    // back a second time.
    shared.taken = 0;
    writeAll(shared.leave, shared.leaveLength);
    // TCSADRAIN lets the leave string go out before the modes change.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.shellModes);
}

void onEnding(int sig) {
    emergencyLeave();
    sigaction(sig, &previousAction[sig], nullptr);
    raise(sig);  // delivered, with the old action, as the handler returns
}

// abort() sends its signal, so si_code is not positive and the signal is raised again. A bad
// memory access has a positive si_code: returning runs the same instruction again, now under the
// old action.
void onCrash(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    emergencyLeave();
    sigaction(sig, &previousAction[sig], nullptr);
    // A fault repeats by itself when the handler returns; a sent signal not.
    if (info == nullptr || info->si_code <= 0) raise(sig);
    errno = saved;
}

void onStop(int) {
    const int saved = errno;
    // Noted first, because emergencyLeave() clears the flag and the way in again depends on it.
    const bool wasTaken = shared.taken != 0;
    emergencyLeave();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    // A signal is blocked while its own handler runs. Without this the raise below would stay
    // pending, and the process would not stop here, between leaving the terminal and entering it
    // again.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &mine, nullptr);
    if (wasTaken) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.programModes);
        writeAll(shared.enter, shared.enterLength);
        shared.taken = 1;
    }
    // ncurses may not be called from a handler, so the redraw is left to handleNotices(), which
    // this byte wakes.
    notify('C');
    errno = saved;
}

void onWinch(int) {
    // The interrupted code may be between a failed call and its look at errno, which notify() can
    // overwrite.
    const int saved = errno;
    notify('W');
    errno = saved;
}

// SIGSTOP cannot be caught, so onStop() does not run for it. This notice is what gets the modes
// and the picture put back after such a stop.
void onContinue(int) {
    const int saved = errno;
    notify('C');
    errno = saved;
}

// The signals that leave the terminal (ending and stopping ones).
sigset_t leavingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endingSignals) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    return set;
}

// A leaving signal's handler holds the others back: a second one arriving
// half-way through the way back would end the process there.
void install(int sig, void (*handler)(int), bool leaving) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (leaving && old.sa_handler == SIG_IGN) return;  // nohup and the like
    previousAction[sig] = old;
    struct sigaction action {};
    action.sa_handler = handler;
    if (leaving) action.sa_mask = leavingSignals();
    else sigemptyset(&action.sa_mask);
    // Interrupted reads and writes are taken up again by the system. poll() is not, even so:
    // pump() sees it fail, treats nothing as ready and goes round again.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// Ending and stopping signals are held while the terminal is being taken:
// newterm() already switches to the alternate screen, and until the way back
// is known a handler could not leave it. Delivered as start() returns.
struct HeldSignals {
    sigset_t previous{};
    HeldSignals() {
        const sigset_t set = leavingSignals();
        sigprocmask(SIG_BLOCK, &set, &previous);
    }
    // Puts back the mask found at the start instead of unblocking the set, so a signal the caller
    // held before stays held. As a destructor it also covers the early returns of start().
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

void installHandlers() {
    for (int sig : endingSignals) install(sig, onEnding, true);
    install(SIGTSTP, onStop, true);
    install(SIGWINCH, onWinch, false);
    install(SIGCONT, onContinue, false);

    // A stack of its own, so a stack overflow still restores the terminal.
    static std::array<char, 64 * 1024> altStack;
    // The kernel keeps using this memory after the function returns, which is why the array is
    // static.
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    for (int sig : crashSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        previousAction[sig] = old;
        struct sigaction action {};
        action.sa_sigaction = onCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(sig, &action, nullptr);
    }
}

// --------------------------------------------------------------- terminfo
std::string capability(const char* name) {
    // tigetstr() answers null for a capability the terminal lacks and -1 for a name that is no
    // string capability. Both become an empty string, so callers can join results without testing
    // them. It needs the description that newterm() loads.
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

void setBuffer(char* buffer, size_t capacity, size_t& length, const std::string& text) {
    // No closing zero is stored; the length alone tells where the text ends.
    length = std::min(text.size(), capacity);
    std::memcpy(buffer, text.data(), length);
}

// In order: button reports, motion with a button down, all motion, and the SGR form of the
// reports. The string below undoes them in reverse.
constexpr const char* mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* mouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

bool localeIsUtf8() {
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

// Only the character type: numbers and messages keep the C conventions.
bool chooseUtf8Locale() {
    // The user's own locale is tried first. The fallbacks matter where the environment names none
    // or one without UTF-8.
    std::setlocale(LC_CTYPE, "");
    if (localeIsUtf8()) return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr && localeIsUtf8()) return true;
    }
    // A fallback may have been set and still not be UTF-8, so the user's choice is put back.
    std::setlocale(LC_CTYPE, "");
    return false;
}

// Glyphs a terminal without UTF-8 can still show.
wchar_t asciiGlyph(uint8_t ch) {
    // The plain lines are tested before the range that contains them. A corner such as 0x250C
    // becomes '+', the full block 0x2588 '#', and an accented letter '?'.
    const char32_t cp = cp437::toUnicode(ch);
    if (cp < 0x80) return static_cast<wchar_t>(cp);
    if (cp == 0x2500 || cp == 0x2550) return L'-';
    if (cp == 0x2502 || cp == 0x2551) return L'|';
    if (cp > 0x2500 && cp < 0x2580) return L'+';
    if (cp >= 0x2580 && cp < 0x25A0) return L'#';
    return L'?';
}

uint32_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Wraps after some 49 days. Callers subtract two readings as unsigned numbers, which stays
    // right across one wrap.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

enum class CursorLook : int8_t { Unknown = -1, Hidden, Underline, Block };

// ---------------------------------------------------------------- backend
class TerminalBackend final : public Backend {
public:
    SCREEN* screen = nullptr;
    ColourDepth depth = ColourDepth::Monochrome;
    bool utf8 = true;
    bool mouse = false;
    uint32_t startMs = 0;
    // ncurses pair numbers by foreground, then background, filled by setUpColours().
    std::array<std::array<int16_t, 8>, 16> pairOf{};
    std::string cursorHidden, cursorNormal, cursorBig, shapeUnderline, shapeBlock;

    // What the terminal was last given. present() keeps just the cells and the cursor position up
    // to date here, and the cells count only while shownValid is true.
    TextScreen shown;
    bool shownValid = false;
    bool noticeShown = false;
    CursorLook cursorShown = CursorLook::Unknown;
    int originX = 0;
    int originY = 0;

    KeyParser parser;
    std::vector<InputEvent> events;

    void present() override {
        if (shared.taken == 0) return;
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
                // Unchanged cells are skipped, so a frame in which nothing moved needs no refresh
                // at all.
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
        // Bit 5 of the start line switches the cursor off, as on PC display hardware; so does a
        // start below the end.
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
        // After the refresh, so the cursor does not appear before it has reached its place.
        showCursor(look);
    }

    // Returns once something was posted or the time is up; a negative timeout waits for input
    // however long it takes. A redraw does not end the wait.
    void pump(int32_t timeout_ms, bool) override {
        const uint32_t start = millis();
        for (;;) {
            int32_t wait = -1;
            if (timeout_ms >= 0) {
                const uint32_t spent = millis() - start;
                wait = spent >= static_cast<uint32_t>(timeout_ms) ? 0 : static_cast<int32_t>(timeout_ms - spent);
            }
            const int32_t escape = msUntilTimeout(parser, millis());
            // An undecided Esc can shorten the wait. With 500 ms left and an Esc due in 30, poll()
            // sleeps 30, timeout() decides the key, and pump() returns with it.
            if (escape >= 0 && (wait < 0 || escape < wait)) wait = escape;

            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {shared.pipeRead, POLLIN, 0}};
            const int ready = ::poll(fds, 2, wait);
            bool happened = false;
            if (ready > 0) {
                // Notices come before input: a resize moves the origin that post() subtracts from
                // mouse positions.
                if ((fds[1].revents & POLLIN) != 0) happened |= handleNotices();
                if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) happened |= readInput();
            }
            events.clear();
            timeout(parser, millis(), events);
            happened |= post();
            if (happened) return;
            if (timeout_ms >= 0 && millis() - start >= static_cast<uint32_t>(timeout_ms)) return;
        }
    }

    uint32_t millis() override { return monotonicMs() - startMs; }

    // The bell has neither pitch nor length, so the duration is spent waiting. pump() returns
    // early on input, hence the loop over the time left; redraws go on meanwhile. A frequency of 0
    // is a silent pause.
    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        if (frequency_hz > 0 && duration_ms > 0 && shared.taken != 0) writeAll("\a", 1);
        if (duration_ms <= 0) return;
        const uint32_t start = millis();
        for (;;) {
            const uint32_t spent = millis() - start;
            if (spent >= static_cast<uint32_t>(duration_ms)) return;
            pump(static_cast<int32_t>(duration_ms - spent), false);
        }
    }

    [[noreturn]] void exit(int code) override {
        // std::exit() runs restoreAtExit() too, which then finds the terminal already given back.
        restore();
        std::exit(code);
    }

    // The normal way back to the shell's screen and modes.
    void restore() {
        if (shared.taken == 0) return;
        std::string out = mouse ? mouseOff : "";
        if (!shapeUnderline.empty()) out += "\x1b[0 q";
        out += cursorNormal;
        writeAll(out.data(), out.size());
        endwin();
        // Not cleared until endwin() is done, so a signal arriving during it still goes the whole
        // emergency way.
        shared.taken = 0;
        // endwin() sets modes of its own; the ones read before ncurses started have the last word.
        tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.shellModes);
    }

    void fullRedraw() {
        int rows = LINES;
        int columns = COLS;
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            columns = size.ws_col;
        }
        // ncurses keeps the old size in LINES and COLS until told, and present() and post() judge
        // by those.
        if (rows != LINES || columns != COLS) resize_term(rows, columns);
        // Centres the picture: with 100 columns it starts at column 10. A smaller terminal gives
        // 0, not a negative origin.
        originX = std::max(0, (COLS - textColumns) / 2);
        originY = std::max(0, (LINES - textRows) / 2);
        werase(stdscr);
        // After a stop or a resize, what the terminal holds is unknown. This makes the next
        // refresh repaint everything instead of trusting ncurses' own record.
        clearok(curscr, TRUE);
        shownValid = false;
        noticeShown = false;
        cursorShown = CursorLook::Unknown;
        present();
    }

private:
    void drawCell(int column, int row, Cell cell) {
        const Look look = lookOf(cell.attr, depth);
        // setcchar() takes a string closed by a zero. An invisible cell stays a space but keeps
        // its colours.
        wchar_t glyph[2] = {L' ', 0};
        if (!look.invisible) glyph[0] = utf8 ? static_cast<wchar_t>(cp437::toUnicode(cell.ch)) : asciiGlyph(cell.ch);
        attr_t attrs = A_NORMAL;
        if (look.bold) attrs |= A_BOLD;
        if (look.blink) attrs |= A_BLINK;
        if (look.underline) attrs |= A_UNDERLINE;
        if (look.reverse) attrs |= A_REVERSE;
        // For attribute 0x1E this picks foreground 14 on background 1. Bit 7 takes no part in the
        // choice of pair.
        const int16_t pair = depth == ColourDepth::Monochrome ? 0 : pairOf[cell.attr & 0x0F][(cell.attr >> 4) & 7];
        cchar_t cc{};
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvwadd_wch(stdscr, originY + row, originX + column, &cc);
    }

    void showNotice() {
        // Drawn once for each size: fullRedraw() clears the flag when the size changes, so the
        // numbers in the text stay true.
        if (noticeShown) return;
        noticeShown = true;
        // The notice overwrites the picture, so the next frame that fits must draw every cell.
        shownValid = false;
        werase(stdscr);
        const std::string need = "This program needs a terminal of at least 80 columns and 25 rows.";
        const std::string now = "This one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                                " rows: please enlarge it.";
        mvwaddnstr(stdscr, 0, 0, need.c_str(), COLS);
        if (LINES > 1) mvwaddnstr(stdscr, 1, 0, now.c_str(), COLS);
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
            // The normal string goes first because it also ends hiding. Without shape control the
            // terminal's very visible cursor stands in for the block.
            out = cursorNormal + (shapeBlock.empty() ? cursorBig : shapeBlock);
            break;
        case CursorLook::Unknown: break;
        }
        // Written past ncurses, which therefore knows nothing of the shape; cursorShown is the
        // record of it.
        writeAll(out.data(), out.size());
        cursorShown = look;
    }

    bool handleNotices() {
        char buffer[64];
        bool continued = false;
        bool any = false;
        for (;;) {
            const ssize_t n = ::read(shared.pipeRead, buffer, sizeof buffer);
            // The empty pipe answers with an error instead of blocking, which ends the loop.
            // However many resizes were waiting, one redraw serves them.
            if (n <= 0) break;
            any = true;
            for (ssize_t i = 0; i < n; ++i) continued |= buffer[i] == 'C';
        }
        if (!any) return false;
        // Needed after SIGSTOP, where no handler of ours ran and the shell may have changed the
        // modes.
        if (continued && shared.taken != 0) tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.programModes);
        if (shared.taken != 0) fullRedraw();
        return false;  // a redraw is no input
    }

    bool readInput() {
        uint8_t buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone: end as a hang-up would.
            restore();
            signal(SIGHUP, SIG_DFL);
            raise(SIGHUP);
            // Reached if the raised signal is blocked: 129 is 128 plus the number of SIGHUP, the
            // status a shell shows for that death.
            std::_Exit(129);
        }
        if (n < 0) return false;
        events.clear();
        // One time for the whole read, so bytes that came together count as simultaneous and an
        // Esc heading a sequence does not age between them.
        const uint32_t now = millis();
        for (ssize_t i = 0; i < n; ++i) feed(parser, buffer[i], now, events);
        return post();
    }

    bool post() {
        // While the notice asks for a larger terminal the program is not
        // seen, so it is not steered blind either.
        if (COLS < textColumns || LINES < textRows) events.clear();
        bool any = false;
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::Key) {
                postKey(e.keyWord);
                any = true;
            } else if (mouse) {
                // From terminal cells to screen cells: column 12 with an origin of 10 becomes 2. A
                // pointer in the margin gives a position outside the screen, negative to the left
                // or above.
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

// Colour pairs for every foreground 0..15 on background 0..7. Pair 0 is
// made the commonest one (light grey on black) when the terminal has just
// enough pairs.
bool setUpColours(TerminalBackend& t) {
    const int foregrounds = t.depth == ColourDepth::Eight ? 8 : 16;
    const int needed = foregrounds * 8;
    // Too few pairs for this depth. start() then tries again with 8 foregrounds, which need 64
    // pairs instead of 128.
    if (COLOR_PAIRS < needed) return false;
    const int commonKey = 7;  // light grey on black
    const bool usePairZero = COLOR_PAIRS == needed;
    if (usePairZero) {
        // init_pair() does not set pair 0, so its colours are given this way.
        assume_default_colors(terminalColour(7, t.depth), terminalColour(0, t.depth));
    }
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            // With 8 foregrounds, 12 shares the key of 4. With 16, foreground 7 on background 1 is
            // 7 + 16 = 23.
            const int key = (fg % foregrounds) + foregrounds * bg;
            int pair = key + 1;
            // With exactly 64 pairs, keys 0 to 6 take pairs 1 to 7, key 7 takes pair 0, and keys 8
            // to 63 keep their number, so none reaches 64. With more to spare, pair 0 stays
            // unused.
            if (usePairZero) pair = key < commonKey ? key + 1 : key == commonKey ? 0 : key;
            t.pairOf[fg][bg] = static_cast<int16_t>(pair);
            if (pair != 0) {
                init_pair(static_cast<short>(pair), terminalColour(static_cast<uint8_t>(fg), t.depth),
                          terminalColour(static_cast<uint8_t>(bg), t.depth));
            }
        }
    }
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(t.pairOf[7][0])));
    return true;
}

}  // namespace

bool start(const Options& options, std::string* error) {
    auto refuse = [error](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return refuse("standard input and output must be a terminal");
    TerminalBackend& t = theBackend;
    if (t.screen != nullptr) return true;
    // Declared before the first change to the terminal, so it is released on each return after
    // this point.
    const HeldSignals held;
    t.utf8 = chooseUtf8Locale();
    // Must come before newterm(), which changes the modes that the way out has to give back.
    if (tcgetattr(STDIN_FILENO, &shared.shellModes) != 0) return refuse("cannot read the terminal's modes");

    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return refuse("cannot make a pipe");
    shared.pipeRead = fds[0];
    shared.pipeWrite = fds[1];
    installHandlers();

    t.screen = newterm(nullptr, stdout, stdin);
    // A terminal type without a description: most terminals speak xterm.
    if (t.screen == nullptr) t.screen = newterm("xterm", stdout, stdin);
    if (t.screen == nullptr) return refuse("cannot drive this terminal");
    set_term(t.screen);
    shared.taken = 1;
    nonl();
    cbreak();
    noecho();
    typeahead(-1);  // never skip drawing because keys are waiting
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // application keys: keypad digits in their own sequences

    // Our own input modes: no echo, no line editing, no flow control, no
    // CR translation; Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals.
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    // Without CR translation Enter stays apart from Ctrl-J, and without flow control Ctrl-S and
    // Ctrl-Q arrive as keys.
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_lflag |= ISIG;
    // A read returns as soon as one byte is there; the timing of Esc is left to the parser.
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    shared.programModes = modes;
    // Makes ncurses take these modes as the program's own, so it does not bring back those it had
    // set before.
    def_prog_mode();

    const char* noColour = std::getenv("NO_COLOR");
    // A NO_COLOR that is set but empty does not count.
    const bool noColourSet = noColour != nullptr && noColour[0] != 0;
    t.depth = ColourDepth::Monochrome;
    if (!noColourSet && has_colors() && start_color() == OK) t.depth = depthFor(COLORS, false);
    if (t.depth != ColourDepth::Monochrome) {
        if (!setUpColours(t)) {
            // The second try reuses the same table with fewer pairs; if that fails too, drawCell()
            // uses pair 0 throughout.
            t.depth = ColourDepth::Eight;
            if (!setUpColours(t)) t.depth = ColourDepth::Monochrome;
        }
    }
    textScreen().adapter = t.depth == ColourDepth::Monochrome ? Adapter::Monochrome : Adapter::Colour;

    t.cursorHidden = capability("civis");
    t.cursorNormal = capability("cnorm");
    t.cursorBig = capability("cvvis");
    const std::string style = capability("Ss");
    if (!style.empty()) {
        // 3 asks for a blinking underline and 1 for a blinking block.
        t.shapeUnderline = tiparm(style.c_str(), 3);
        t.shapeBlock = tiparm(style.c_str(), 1);
    }
    t.mouse = options.mouse && !capability("kmous").empty();

    std::string leave = "\x18";  // cancels a sequence cut off half-way
    if (t.mouse) leave += mouseOff;
    if (!style.empty()) leave += "\x1b[0 q";
    // The switch back from the alternate screen comes last, after the cursor, attributes and
    // keypad have been reset.
    leave += t.cursorNormal + capability("sgr0") + capability("rmkx") + capability("rmcup");
    setBuffer(shared.leave, sizeof shared.leave, shared.leaveLength, leave);
    std::string enter = capability("smcup") + capability("smkx");
    if (t.mouse) enter += mouseOn;
    setBuffer(shared.enter, sizeof shared.enter, shared.enterLength, enter);

    t.startMs = monotonicMs();
    // Covers a program that ends through std::exit() or by returning from main() without calling
    // the backend's exit().
    std::atexit(restoreAtExit);
    setBackend(&t);
    wrefresh(stdscr);
    if (t.mouse) {
        // Turned on after the leave string is stored, so a handler that runs from now on can turn
        // the reports off again.
        writeAll(mouseOn, std::strlen(mouseOn));
        setMousePresent(true);
    }
    t.fullRedraw();
    return true;
}

}  // namespace pc::terminal
