// The machine models and the calls that wait on the backend.
#include "pc/backend.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace pc {

namespace {

// All state of the machine apart from the backend pointer, kept in one object so that resetMachine
// can replace it whole.
struct Machine {
    TextScreen text;
    CgaScreen cga;
    MouseState mouse;
    // A real BIOS buffer holds 15 keys; ours is larger so that a fast paste
    // is not cut, but still bounded.
    std::deque<uint16_t> keys;
    // Stays smaller than one cell in size and carries the sign of the motion, so slow movement
    // adds up over several events.
    int16_t mickeyRestX = 0;  // motion not yet turned into a column move
    int16_t mickeyRestY = 0;
    // Mouse changes wake a wait only once the program has asked the mouse
    // driver something; a keyboard-only program is not woken by motion.
    bool mouseInUse = false;
    int16_t rowsShown = textRows;
};

Machine machine;
// Not owned. Null until a backend is set; the calls that go through it test for that.
Backend* current = nullptr;
constexpr size_t keyQueueLimit = 64;

int16_t clamp16(int value, int lo, int hi) { return static_cast<int16_t>(std::clamp(value, lo, hi)); }

// The sum is formed as int and then held at the limits, so a long unread motion stays at 32767
// rather than changing sign.
int16_t addMickeys(int16_t counter, int delta) { return clamp16(counter + delta, -32768, 32767); }

// Gives the backend the chance to post input or let time pass. It may come back early or with
// nothing, so callers that need a result ask in a loop.
void gather(int32_t timeout_ms, bool wantInput) {
    if (current != nullptr) current->pump(timeout_ms, wantInput);
}

}  // namespace

TextScreen& textScreen() { return machine.text; }
int16_t textRowsShown() { return machine.rowsShown; }
CgaScreen& cgaScreen() { return machine.cga; }
const MouseState& mouseState() { return machine.mouse; }

void clearTextScreen(uint8_t attr) {
    for (auto& row : machine.text.cells) row.fill(Cell{' ', attr});
    machine.text.cursorColumn = 0;
    machine.text.cursorRow = 0;
}

uint8_t cgaPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= cgaWidth || y >= cgaHeight) return 0;
    // Four pixels share a byte, the leftmost in the top two bits. For x = 5 that is byte 1 of the
    // row, shifted right by 4.
    const uint8_t byte = machine.cga.memory[cgaRowStart(y) + x / 4];
    return static_cast<uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
}

void setVideoMode(uint8_t mode) {
    machine.cga.videoMode = mode;
    machine.cga.caption.clear();
    // A switch to graphics clears the graphics memory and leaves the text cells alone; any other
    // mode does the reverse.
    if (mode == 4 || mode == 5) {
        machine.cga.memory.fill(0);
    } else {
        const Adapter adapter = machine.text.adapter;
        clearTextScreen(0x07);
        machine.text.adapter = adapter;
        machine.text.cursorVisible = true;
    }
    // Told last, so that the backend finds the new mode and the cleared screen.
    if (current != nullptr) current->videoModeChanged();
}

// ------------------------------------------------------------------ keyboard
bool keyWaiting() {
    // Shows what the program has drawn before input is looked for. The waiting calls below do the
    // same, so a user never answers a screen not yet shown.
    present();
    if (machine.keys.empty()) gather(0, true);
    return !machine.keys.empty();
}

// Keeps waiting until a key is there, because the backend may also return for a mouse change.
// Needs a backend unless a key is already queued.
uint16_t readKeyWord() {
    present();
    while (machine.keys.empty()) gather(-1, true);
    const uint16_t word = machine.keys.front();
    machine.keys.pop_front();
    return word;
}

void flushKeyboard() {
    // Lets the backend catch up without asking for input. The headless one then posts nothing, so
    // scripted keys outlive a flush and only those already queued are lost.
    gather(0, false);
    machine.keys.clear();
}

// --------------------------------------------------------------------- mouse
bool mousePresent() { return machine.mouse.present; }

// Drops motion not yet read, but leaves the buttons and the pointer cell as they are. Without a
// mouse the default result comes back and mouseInUse stays unchanged.
MouseReset resetMouse() {
    MouseState& m = machine.mouse;
    if (!m.present) return {};
    machine.mouseInUse = true;
    m.motionX = 0;
    m.motionY = 0;
    m.changed = false;
    machine.mickeyRestX = 0;
    machine.mickeyRestY = 0;
    return {true, m.buttons};
}

uint8_t mouseButtons() {
    if (!machine.mouse.present) return 0;
    machine.mouseInUse = true;
    gather(0, true);
    // Cleared after the gathering, so that a change which has just arrived counts as taken too.
    // Motion stays stored for mouseMotion.
    machine.mouse.changed = false;
    return machine.mouse.buttons;
}

void mouseMotion(int16_t& dx, int16_t& dy) {
    dx = 0;
    dy = 0;
    if (!machine.mouse.present) return;
    machine.mouseInUse = true;
    gather(0, true);
    dx = machine.mouse.motionX;
    dy = machine.mouse.motionY;
    // Each call returns the motion since the one before, so the counters start again from zero.
    machine.mouse.motionX = 0;
    machine.mouse.motionY = 0;
    machine.mouse.changed = false;
}

// Reads the cell without marking the change as taken; inputPending stays true until the buttons or
// the motion are read or the mouse is reset.
void mousePointer(int16_t& column, int16_t& row) {
    if (machine.mouse.present) {
        machine.mouseInUse = true;
        gather(0, true);
    }
    column = machine.mouse.column;
    row = machine.mouse.row;
}

// ------------------------------------------------------------ waiting, time
uint32_t millis() { return current != nullptr ? current->millis() : 0; }

bool inputPending() { return !machine.keys.empty() || (machine.mouse.changed && machine.mouseInUse); }

bool waitForInput(int32_t timeout_ms) {
    present();
    // Polls once before any waiting, so a time-out of 0 still picks up input that is ready.
    if (!inputPending()) gather(0, true);
    if (timeout_ms < 0) {
        while (!inputPending()) gather(-1, true);
        return true;
    }
    const uint32_t start = millis();
    while (!inputPending()) {
        // Unsigned subtraction stays right when the clock wraps: from FFFFFFF0h to 10h is 32 ms.
        const uint32_t spent = millis() - start;
        if (spent >= static_cast<uint32_t>(timeout_ms)) return false;
        // Passes on only the time left, since the backend may return before the time-out, for
        // instance when a scripted wait ends.
        gather(static_cast<int32_t>(static_cast<uint32_t>(timeout_ms) - spent), true);
    }
    return true;
}

void pause(int32_t ms) {
    present();
    if (ms <= 0) return;
    const uint32_t start = millis();
    for (;;) {
        const uint32_t spent = millis() - start;
        if (spent >= static_cast<uint32_t>(ms)) return;
        // Asks for time only, not input, so the pause runs its full length whatever is queued.
        gather(static_cast<int32_t>(static_cast<uint32_t>(ms) - spent), false);
    }
}

void tone(int16_t frequency_hz, int16_t duration_ms) {
    present();
    if (current != nullptr) current->tone(frequency_hz, duration_ms);
}

void present() {
    if (current != nullptr) current->present();
}

void exitProgram(int code) {
    // The headless backend throws here, so the line after it is not reached; without a backend the
    // process ends there.
    if (current != nullptr) current->exit(code);
    std::exit(code);
}

// The backend stays set, but is not told of the change.
void resetMachine() {
    machine = Machine{};
    clearTextScreen(0x07);
}

// ------------------------------------------------------------ backend side
void setBackend(Backend* backend) { current = backend; }
Backend* backend() { return current; }

void postKey(uint16_t keyWord) {
    // A full queue drops the new key and keeps the older ones in order.
    if (machine.keys.size() < keyQueueLimit) machine.keys.push_back(keyWord);
}

void postMouse(uint8_t buttons, int16_t dx, int16_t dy) {
    MouseState& m = machine.mouse;
    if (!m.present) return;
    // Compared before the new buttons are stored. An event without change or motion leaves the
    // flag as it was, so it wakes nobody.
    if (buttons != m.buttons || dx != 0 || dy != 0) m.changed = true;
    m.buttons = buttons;
    m.motionX = addMickeys(m.motionX, dx);
    m.motionY = addMickeys(m.motionY, dy);
    // The pointer cell moves as the driver counts in text mode.
    int restX = machine.mickeyRestX + dx;
    int restY = machine.mickeyRestY + dy;
    // Division cuts towards zero, so both directions behave alike. If a column took 8 mickeys, a
    // rest of 5 and a motion of 6 would give one column and a new rest of 3.
    const int columns = restX / mickeysPerColumn;
    const int rows = restY / mickeysPerRow;
    machine.mickeyRestX = static_cast<int16_t>(restX - columns * mickeysPerColumn);
    machine.mickeyRestY = static_cast<int16_t>(restY - rows * mickeysPerRow);
    // The cell stops at the screen's edge while the motion counters above go on counting.
    m.column = clamp16(m.column + columns, 0, textColumns - 1);
    m.row = clamp16(m.row + rows, 0, textRows - 1);
}

// For a backend that knows the pointer's cell rather than its motion. The cell is limited to the
// screen first, then the difference from the old cell is turned into mickeys, so both ways of
// reading the mouse agree.
void postMouseAt(uint8_t buttons, int16_t column, int16_t row) {
    MouseState& m = machine.mouse;
    if (!m.present) return;
    column = clamp16(column, 0, textColumns - 1);
    row = clamp16(row, 0, textRows - 1);
    if (buttons != m.buttons || column != m.column || row != m.row) m.changed = true;
    // Must come before the new cell is stored, as it needs the old one.
    m.motionX = addMickeys(m.motionX, (column - m.column) * mickeysPerColumn);
    m.motionY = addMickeys(m.motionY, (row - m.row) * mickeysPerRow);
    m.buttons = buttons;
    m.column = column;
    m.row = row;
    // The pointer now stands exactly on a cell, so a rest from earlier motion no longer applies.
    machine.mickeyRestX = 0;
    machine.mickeyRestY = 0;
}

void setMousePresent(bool present) {
    machine.mouse.present = present;
    // Buttons, motion and a pending change go with the mouse, so that none of them shows up if it
    // is turned on again. The pointer cell is kept.
    if (!present) {
        machine.mouse.buttons = 0;
        machine.mouse.motionX = 0;
        machine.mouse.motionY = 0;
        machine.mouse.changed = false;
    }
}

// Only records the number for textRowsShown; the text model keeps its 25 rows.
void setTextRowsShown(int16_t rows) { machine.rowsShown = std::clamp<int16_t>(rows, 1, textRows); }

bool keyQueueEmpty() { return machine.keys.empty(); }

}  // namespace pc
