// The seam between the machine models and what shows them: a terminal, a
// window, or a test script. Backends feed input through the post* calls.
#pragma once

#include "pc/pc.hpp"

#include <cstdint>

namespace pc {

class Backend {
public:
    virtual ~Backend() = default;
    // Show the models as they are now.
    virtual void present() = 0;
    // Wait up to timeout_ms (-1 for ever, 0 not at all) for host input and
    // post what comes. wantInput is false when the program only lets time
    // pass (a pause, flushing): a script then delivers nothing new.
    virtual void pump(int32_t timeout_ms, bool wantInput) = 0;
    virtual uint32_t millis() = 0;
    virtual void tone(int16_t frequency_hz, int16_t duration_ms) = 0;
    [[noreturn]] virtual void exit(int code) = 0;
    // The program switched between text and graphics.
    virtual void videoModeChanged() {}
};

void setBackend(Backend* backend);
Backend* backend();

// Input from a backend into the models.
void postKey(uint16_t keyWord);
// Buttons now, motion in mickeys; the pointer cell follows the motion
// (mickeysPerColumn, mickeysPerRow) and stays on the screen.
void postMouse(uint8_t buttons, int16_t dx, int16_t dy);
// Absolute pointer cell (terminal mouse reports): the motion counters get
// the mickeys of the move.
void postMouseAt(uint8_t buttons, int16_t column, int16_t row);
void setMousePresent(bool present);
// How many rows of the text screen the display shows (24 or 25).
void setTextRowsShown(int16_t rows);
// The mouse driver's state, for backends and tests.
const MouseState& mouseState();
bool keyQueueEmpty();
bool inputPending();

}  // namespace pc
