// Reading the terminal: bytes from standard input through the key parser,
// with the wait cut short when the parser's Esc deadline comes, and the
// signal notices (resize, continue) woken on in the same poll.
#pragma once

#include "pc/terminal/key_parser.hpp"
#include "pc/terminal/signals.hpp"

#include <cstdint>
#include <vector>

namespace pc::terminal {

// Milliseconds of the monotonic clock (wraps after 49 days; only
// differences count).
uint32_t monotonicMs();

struct InputReader {
    KeyParser parser;
    std::vector<InputEvent> events;  // parsed, not yet handed on
};

struct InputWake {
    bool hungUp = false;  // the terminal is gone
    SignalNotices notices;
};

// Waits up to wait_ms (-1 for ever, 0 not at all) for terminal bytes or a
// signal notice. What is read goes through the parser into reader.events,
// and so does what the clock has decided by then (a lone Esc).
InputWake readTerminal(InputReader& reader, int32_t wait_ms);

}  // namespace pc::terminal
