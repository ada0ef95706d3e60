// The terminal's size: what it reports (SIGWINCH tells when it changes; the
// signal handling passes that on as a notice), asking a terminal too small
// for the screen to grow, and the notice shown while it stays too small.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc::terminal {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

// The size the terminal reports now; false when it reports none.
bool currentTerminalSize(TerminalSize& size);

constexpr bool fits(TerminalSize now, TerminalSize need) {
    return now.columns >= need.columns && now.rows >= need.rows;
}

// The size to ask a terminal of size `now` for: each dimension at least
// what is needed, none smaller than it is. Nothing when it fits already.
std::optional<TerminalSize> sizeToAskFor(TerminalSize now, TerminalSize need);

// The control sequence that asks the terminal's window for a size in cells.
std::string windowSizeSequence(TerminalSize size);

struct SizeRequest {
    TerminalSize before;             // the size at start
    std::optional<TerminalSize> to;  // what was asked for, if anything
};

// Asks a terminal smaller than `need` to grow (see sizeToAskFor), and waits
// up to wait_ms for it to obey, woken by the resize notice.
SizeRequest askForSize(TerminalSize need, int32_t wait_ms);

// The lines of the notice shown while the terminal is smaller than needed,
// each at most now.columns wide, at most now.rows of them.
std::vector<std::string> smallTerminalNotice(TerminalSize now, TerminalSize need);

}  // namespace pc::terminal
