// The terminal's size (SIGWINCH tells when it changes; the signal handling
// passes it on as a notice).
#pragma once

namespace pc::terminal {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

// The size the terminal reports now; false when it reports none.
bool currentTerminalSize(TerminalSize& size);

}  // namespace pc::terminal
