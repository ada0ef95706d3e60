/*
 * Runs a program without a real screen or keyboard, from a queue of events and a virtual clock
 * that waits, pauses and tones move on. The script functions append events to the one backend
 * object; run calls the program, whose input calls come back through pump. There deliver posts a
 * key or mouse event to the machine, or virtual time passes. The program ends by an exception,
 * which run turns into a RunResult. Snapshots read the text model, or the stored frame when a row
 * is left out. Call install before scripting, since it empties the script.
 */
#include "pc/headless/headless.hpp"

#include "pc/backend.hpp"
#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/shown_rows.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>

namespace pc::headless {

namespace {

// One script entry, where kind decides which other fields count and the rest keep their defaults.
// key, wait and mouse fill the fields by position, so a change of their order must be carried over
// there.
struct Event {
    enum class Kind : uint8_t { Key, Mouse, Wait, Step };
    Kind kind = Kind::Key;
    uint16_t keyWord = 0;
    uint8_t buttons = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int32_t wait_ms = 0;
    std::function<void()> step;
};

// Thrown only inside this backend to unwind the program back to run().
struct ProgramExit {
    int code = 0;
};
struct ScriptDry {
    std::string why;
};

class HeadlessBackend final : public Backend {
public:
    std::deque<Event> script;
    std::vector<Tone> toneLog;
    uint32_t clock_ms = 0;
    // waitEnd means something only while this is true. A wait gets its end time when it is first
    // met at the front of the script, not when it is queued.
    bool waitStarted = false;
    uint32_t waitEnd = 0;
    uint32_t idleLimit_ms = 3600u * 1000u;
    // Virtual time and zero-time polls spent with an empty script since the last key or mouse
    // event was handed over.
    uint32_t dryIdle_ms = 0;
    uint64_t dryPolls = 0;
    bool running = false;
    // What a 24-row terminal would show: the frame presented last.
    int rowsShown = textRows;
    int8_t leftOut = terminal::noRowLeftOut;
    std::array<std::array<Cell, textColumns>, textRows> frame{};

    void present() override {
        // With all 25 rows the snapshots read the live text model, so no frame is stored.
        if (rowsShown >= textRows) return;
        const TextScreen& now = textScreen();
        // The previous choice goes in as well, so the result can depend on the frames presented
        // before. Present once per frame.
        leftOut = terminal::rowToLeaveOut(now, rowsShown, leftOut);
        for (int row = 0; row < rowsShown; ++row)
            frame[static_cast<size_t>(row)] = now.cells[static_cast<size_t>(terminal::screenRowOf(row, leftOut))];
    }

    uint32_t millis() override { return clock_ms; }

    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        toneLog.push_back(Tone{clock_ms, frequency_hz, duration_ms});
        // A tone takes its full duration in virtual time: two tones of 100 ms started at 0 are
        // logged at 0 and 100, and the clock ends at 200.
        if (duration_ms > 0) clock_ms += static_cast<uint32_t>(duration_ms);
    }

    // The exception unwinds the program's frames, so its destructors run. A program that catches
    // everything would keep run from seeing the exit.
    [[noreturn]] void exit(int code) override { throw ProgramExit{code}; }

    void pump(int32_t timeout_ms, bool wantInput) override {
        // Handing over an event ends this wait: time moves on only while
        // the program has nothing to take.
        if (wantInput && deliver()) return;
        // A poll takes no virtual time, so the idle limit can't notice a program that only polls.
        // Such polls are counted instead.
        if (timeout_ms == 0) {
            if (wantInput && script.empty() && !inputPending()) countDryPoll();
            return;
        }
        // Time passes up to the time-out, or until a scripted wait ends.
        if (!script.empty() && script.front().kind == Event::Kind::Wait) {
            // This also runs during a pause, so a scripted wait can elapse while the program takes
            // no input.
            startWait();
            const uint32_t left = waitEnd > clock_ms ? waitEnd - clock_ms : 0;
            // Takes the shorter of the scripted wait and the time-out. With a wait of 500 ms and
            // time-outs of 200 ms the clock moves by 200, 200 and 100, and the third call ends the
            // wait.
            const uint32_t step = timeout_ms < 0 ? left : std::min<uint32_t>(left, static_cast<uint32_t>(timeout_ms));
            clock_ms += step;
            if (clock_ms >= waitEnd) finishWait();
            // The event behind a wait that has just ended is handed over in the same call, without
            // another round by the caller.
            if (wantInput) deliver();
            return;
        }
        // There is no wait to run down here, so a wait without end could not be satisfied by time.
        // With input still pending it simply returns and lets the caller take it.
        if (timeout_ms < 0) {
            if (wantInput && !inputPending()) dry("the program waits for input and the script is empty");
            return;
        }
        clock_ms += static_cast<uint32_t>(timeout_ms);
        if (script.empty() && wantInput && !inputPending()) {
            // Only waits that ask for input count towards the limit; a pause after the script has
            // ended moves the clock but not this sum.
            dryIdle_ms += static_cast<uint32_t>(timeout_ms);
            if (dryIdle_ms > idleLimit_ms) dry("the program kept waiting for input after the script ran out");
        }
    }

private:
    void startWait() {
        // pump and deliver both call this for the same wait, possibly many times. The flag keeps
        // later calls from pushing the end further away.
        if (!waitStarted) {
            waitStarted = true;
            waitEnd = clock_ms + static_cast<uint32_t>(script.front().wait_ms);
        }
    }

    void finishWait() {
        // Cleared together with the removal, so that a following wait works out its own end time.
        waitStarted = false;
        script.pop_front();
    }

    // One event at a time, and only once the program took the last one.
    bool deliver() {
        // Passes over finished waits and runs steps until one key or mouse event has been posted.
        // Returns false when the script is empty, a wait is still running or the program has input
        // left to take.
        while (!script.empty()) {
            // Checked again on each round, because a step may itself have caused input to be
            // posted.
            if (inputPending()) return false;
            Event& e = script.front();
            if (e.kind == Event::Kind::Wait) {
                startWait();
                if (clock_ms < waitEnd) return false;
                finishWait();
                continue;
            }
            if (e.kind == Event::Kind::Step) {
                // The step may add events: take it off the script first.
                const std::function<void()> step = std::move(e.step);
                // The function was moved out because this destroys the event that e refers to; e
                // must not be used afterwards.
                script.pop_front();
                step();
                continue;
            }
            if (e.kind == Event::Kind::Key) {
                postKey(e.keyWord);
            } else {
                postMouse(e.buttons, e.dx, e.dy);
                // A mouse event that changes nothing still counts as taken.
            }
            script.pop_front();
            // Both limits start afresh with each event handed over, so they measure the silence
            // after the last one.
            dryIdle_ms = 0;
            dryPolls = 0;
            return true;
        }
        return false;
    }

    void countDryPoll() {
        // A program that polls without ever pausing would never end.
        if (++dryPolls > 20'000'000) dry("the program kept polling for input after the script ran out");
    }

    // Like exit, this leaves the program by an exception, from whatever depth it asked for input.
    [[noreturn]] void dry(const char* why) { throw ScriptDry{why}; }
};

HeadlessBackend theBackend;

void push(const Event& e) { theBackend.script.push_back(e); }

// Must be called before the machine is reset, since it reads the clock and the screen as they
// stand. Modes 4 and 5 have no text to show and get a marker instead.
std::string describeFailure(const std::string& why) {
    std::string out = why;
    out += " (virtual time ";
    out += std::to_string(theBackend.clock_ms);
    out += " ms). Screen:\n";
    if (cgaScreen().videoMode == 4 || cgaScreen().videoMode == 5) {
        out += "[graphics mode]\n";
    } else {
        out += screenText();
        out += '\n';
    }
    return out;
}

}  // namespace

// The stored frame is not cleared: it is read only with 24 rows, and showRows fills it when it
// switches to them.
void install() {
    resetMachine();
    theBackend.script.clear();
    theBackend.toneLog.clear();
    theBackend.clock_ms = 0;
    theBackend.waitStarted = false;
    theBackend.waitEnd = 0;
    theBackend.dryIdle_ms = 0;
    theBackend.dryPolls = 0;
    theBackend.idleLimit_ms = 3600u * 1000u;
    theBackend.rowsShown = textRows;
    theBackend.leftOut = terminal::noRowLeftOut;
    setBackend(&theBackend);
}

void showRows(int rows) {
    // Only 24 and 25 are possible: a smaller number becomes 24 and a larger one 25.
    theBackend.rowsShown = std::clamp(rows, textRows - 1, textRows);
    theBackend.leftOut = terminal::noRowLeftOut;
    setTextRowsShown(static_cast<int16_t>(theBackend.rowsShown));
    // Fills the frame at once, so that a snapshot taken before the program's next present is
    // valid.
    theBackend.present();
}

int rowLeftOut() { return theBackend.leftOut; }

void key(uint16_t keyWord) { push(Event{Event::Kind::Key, keyWord, 0, 0, 0, 0}); }

void keys(std::initializer_list<uint16_t> keyWords) {
    for (const uint16_t k : keyWords) key(k);
}

void type(std::string_view text) {
    for (const char c : text) {
        const uint16_t word = pc::key::forChar(static_cast<uint8_t>(c));
        // A byte that no key types goes in with scan code 0: 'A' becomes 1E41h, while byte 82h
        // becomes 0082h. The text is taken byte by byte, so a UTF-8 character of two bytes gives
        // two key words.
        key(word != 0 ? word : static_cast<uint16_t>(static_cast<uint8_t>(c)));
    }
}

void wait(int32_t ms) { push(Event{Event::Kind::Wait, 0, 0, 0, 0, ms}); }

void step(std::function<void()> next) {
    Event e;
    e.kind = Event::Kind::Step;
    e.step = std::move(next);
    push(e);
}

void mouse(uint8_t buttons, int16_t dx, int16_t dy) { push(Event{Event::Kind::Mouse, 0, buttons, dx, dy, 0}); }

void setMouse(bool present) { setMousePresent(present); }

size_t eventsLeft() { return theBackend.script.size(); }

// Keys and mouse changes already posted to the machine stay there. The wait state goes with the
// script, or the next wait would take over the old end time.
void clearScript() {
    theBackend.script.clear();
    theBackend.waitStarted = false;
    theBackend.waitEnd = 0;
}

// Keeps the script, clock and tones when this backend is already set, so several runs can follow
// one another. Otherwise install runs first and drops events queued earlier. Exceptions other than
// the two caught here pass on to the caller.
RunResult run(const std::function<void()>& program) {
    RunResult result;
    if (backend() != &theBackend) install();
    try {
        program();
        // Returning normally is a failure with exited false, since a program has to end through
        // exitProgram.
        result.failure = "the program returned without calling exitProgram";
    } catch (const ProgramExit& e) {
        result.exited = true;
        result.exitCode = e.code;
    } catch (const ScriptDry& e) {
        result.scriptRanDry = true;
        result.failure = describeFailure(e.why);
    }
    return result;
}

void setIdleLimit(uint32_t ms) { theBackend.idleLimit_ms = ms; }
uint32_t now() { return theBackend.clock_ms; }

// ------------------------------------------------------------------ snapshots
namespace {

// The row as shown: the model's, or the 24-row frame's; none past its end.
const std::array<Cell, textColumns>* shownRow(int row) {
    // With 24 rows, row 24 gives nullptr, and callers turn that into empty text or attribute 0.
    if (row < 0 || row >= theBackend.rowsShown) return nullptr;
    if (theBackend.rowsShown >= textRows) return &textScreen().cells[static_cast<size_t>(row)];
    return &theBackend.frame[static_cast<size_t>(row)];
}

}  // namespace

std::string rowText(int row) { return textAt(0, row, textColumns); }

std::string textAt(int column, int row, int count) {
    std::string out;
    const auto* cells = shownRow(row);
    if (cells == nullptr) return out;
    for (int c = column; c < column + count && c < textColumns; ++c) {
        // Columns left of the screen are skipped but still use up the count: column -2 with count
        // 5 gives columns 0 to 2.
        if (c < 0) continue;
        out += cp437::toUtf8((*cells)[static_cast<size_t>(c)].ch);
    }
    return out;
}

std::string screenText() {
    std::string out;
    for (int r = 0; r < textRows; ++r) {
        // 25 lines are joined even when 24 rows are shown; the last is then empty and the text
        // ends with a newline.
        if (r > 0) out += '\n';
        out += rowText(r);
    }
    return out;
}

std::string rowAttributes(int row) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    const auto* cells = shownRow(row);
    if (cells == nullptr) return out;
    for (int c = 0; c < textColumns; ++c) {
        const uint8_t a = (*cells)[static_cast<size_t>(c)].attr;
        // High half first: attribute 1Eh gives "1E", so column c starts at character 2 * c.
        out += hex[a >> 4];
        out += hex[a & 15];
    }
    return out;
}

uint8_t attributeAt(int column, int row) {
    const auto* cells = shownRow(row);
    // Off the screen the result is 0, which a cell can hold as well.
    return cells != nullptr && column >= 0 && column < textColumns ? (*cells)[static_cast<size_t>(column)].attr : 0;
}

bool find(std::string_view utf8, int* column, int* row) {
    // The search runs on code page bytes, one per cell, so that a position in the line is the
    // column. In UTF-8 a character may take several bytes and the two would drift apart.
    const std::string wanted = cp437::textFromUtf8(utf8);
    if (wanted.empty()) return false;
    for (int r = 0; r < theBackend.rowsShown; ++r) {
        const auto& cells = *shownRow(r);
        std::string line(textColumns, ' ');
        for (int c = 0; c < textColumns; ++c)
            line[static_cast<size_t>(c)] = static_cast<char>(cells[static_cast<size_t>(c)].ch);
        // Rows are searched one by one from the top, so a text that runs over a row's end is not
        // found.
        const size_t at = line.find(wanted);
        if (at != std::string::npos) {
            if (column != nullptr) *column = static_cast<int>(at);
            if (row != nullptr) *row = r;
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> cgaPixels() {
    std::vector<uint8_t> px(static_cast<size_t>(cgaWidth * cgaHeight));
    for (int y = 0; y < cgaHeight; ++y)
        for (int x = 0; x < cgaWidth; ++x) px[static_cast<size_t>(y * cgaWidth + x)] = cgaPixel(x, y);
    return px;
}

std::string cgaPgm() {
    // The size is written out, so it fits only while cgaWidth and cgaHeight are 320 and 200.
    std::string out = "P5\n320 200\n255\n";
    for (const uint8_t p : cgaPixels()) out += static_cast<char>(p * 85);
    return out;
}

std::string cgaPpm() {
    std::string out = "P6\n320 200\n255\n";
    const auto& palette = cgaScreen().palette;
    for (const uint8_t p : cgaPixels()) {
        // A pixel value picks one of the palette's entries, and the low four bits of that pick the
        // colour.
        const uint32_t rgb = pcPaletteRgb[palette[p] & 15];
        out += static_cast<char>((rgb >> 16) & 0xFF);
        out += static_cast<char>((rgb >> 8) & 0xFF);
        out += static_cast<char>(rgb & 0xFF);
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && good;
}

// This is the live log, not a copy: later tones appear in it and install empties it.
const std::vector<Tone>& tones() { return theBackend.toneLog; }

}  // namespace pc::headless
