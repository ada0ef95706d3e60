// How a backend drawing in a terminal waits, beeps, takes the terminal's
// modes and ends when the terminal goes away; the text backend and the CGA
// one differ only in what they draw and how they hand input on.
#pragma once

#include <termios.h>

#include <cstdint>

#include "pc/terminal/input.hpp"

namespace pc::terminal {

// Mouse reports asked for and given back: SGR coordinates, any motion.
constexpr const char* mouseReportsOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* mouseReportsOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

struct WaitHooks {
    // Hands the parsed events to the program; true when it got input.
    bool (*post)() = nullptr;
    // Draws everything again (after a resize, or back from a stop).
    void (*redraw)() = nullptr;
    // The terminal is gone.
    void (*hangUp)() = nullptr;  // never returns
};

// Waits up to timeout_ms (-1 for ever) until the program gets input, as a
// backend's pump does.
void pumpTerminal(InputReader& input, int32_t timeout_ms, const WaitHooks& hooks);

// The speaker as the terminal's bell, then the tone's time waited out with
// the input kept.
void bellTone(InputReader& input, int16_t frequency_hz, int16_t duration_ms, const WaitHooks& hooks);

// The backend's clock: milliseconds since it started.
uint32_t millisSince(uint32_t start_ms);

// The program's own way out: after restore, the backend goes (so nothing
// run at exit draws on the terminal given back) and the process ends.
[[noreturn]] void endProgram(void (*restore)(), int code);

// After restore, ends as a hang-up would.
[[noreturn]] void endAsHangUp(void (*restore)());

// The program's input modes from others: no echo, no line editing, no flow
// control, no CR translation; Ctrl-C, Ctrl-Z and Ctrl-\ still raise their
// signals.
termios programModesOf(const termios& modes);

}  // namespace pc::terminal
