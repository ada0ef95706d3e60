// The ncursesw backend: shows the text screen in a terminal, centred, and
// reads keys and mouse reports as BIOS key words and mouse motion.
#pragma once

namespace pc::terminal {

// Takes over the terminal (alternate screen, raw keys, mouse reports) and
// installs itself as the backend. Every way out restores the terminal.
// Returns false when standard input or output is not a terminal.
bool start();

}  // namespace pc::terminal
