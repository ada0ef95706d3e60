// The text backend: shows the text screen in a terminal (terminfo), centred, and
// reads keys and mouse reports as BIOS key words and mouse motion.
#pragma once

#include <string>

namespace pc::terminal {

struct Options {
    // Ask the terminal for mouse reports. Only a program that reads the
    // mouse asks, and --no-mouse leaves the terminal's own selection alone.
    bool mouse = false;
};

// Takes over the terminal (alternate screen, raw keys, mouse reports when
// asked for) and installs itself as the backend. Every way out restores the
// terminal. Returns false, with the reason in *error (one line, naming the
// terminal type), when it cannot start: standard input or output not a
// terminal, a type without a terminfo entry, one that cannot move the cursor.
bool start(const Options& options, std::string* error);

}  // namespace pc::terminal
