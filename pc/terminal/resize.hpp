// The terminal's size: what it reports (SIGWINCH tells when it changes; the
// signal handling passes that on as a notice), and the notice shown while it
// is too small. A program never asks the terminal to change its size.
#pragma once

#include <cstdint>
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

// The lines of the notice shown while the terminal is smaller than needed,
// each at most now.columns wide, at most now.rows of them. The keys that
// end the program from it are named there: q, Esc and Ctrl-C.
std::vector<std::string> smallTerminalNotice(TerminalSize now, TerminalSize need);

}  // namespace pc::terminal
