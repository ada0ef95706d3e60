// What the terminal can do, from its terminfo description, and whether it
// takes UTF-8. The text backend's ncurses loads the description; a backend
// that writes its own sequences loads it with loadTerminalDescription.
#pragma once

#include <string>

namespace pc::terminal {

// Loads the description of $TERM for standard output; false, with the
// reason in *error, when there is none.
bool loadTerminalDescription(std::string* error);

// Whether $TERM's description lets a program move the cursor; true where
// there is no description (a terminal of an unknown type is driven as
// xterm). Loads the description for the question only.
bool terminalCanMoveCursor();

// A string capability of the loaded description, empty when it has none.
std::string capability(const char* name);
// The capability with one numeric parameter filled in (empty without it).
std::string capabilityWith(const char* name, int parameter);
bool capabilityFlag(const char* name);

// Picks a UTF-8 character type for the process (only LC_CTYPE: numbers and
// messages keep the C conventions). False when none is to be had.
bool chooseUtf8Locale();

}  // namespace pc::terminal
