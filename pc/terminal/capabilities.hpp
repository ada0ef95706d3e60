// What the terminal can do, from its terminfo description, and whether it
// takes UTF-8. Both terminal backends write their own sequences and load the
// description with loadTerminalDescription.
#pragma once

#include <string>

namespace pc::terminal {

// Loads the description of $TERM for standard output; false, with the
// reason in *error, when there is none.
bool loadTerminalDescription(std::string* error);

// A string capability of the loaded description, empty when it has none.
// Every string comes ready to send: its padding ($<2>) turned into what
// the line needs (pad characters or nothing), never left as text.
std::string capability(const char* name);
// The capability with one or two numeric parameters filled in (empty
// without it).
std::string capabilityWith(const char* name, int parameter);
std::string capabilityWith(const char* name, int first, int second);
// A terminfo string (with its padding) as the bytes to send.
std::string sendable(const char* terminfoString);
bool capabilityFlag(const char* name);
// A numeric capability; -1 when it has none.
int capabilityNumber(const char* name);

// Picks a UTF-8 character type for the process (only LC_CTYPE: numbers and
// messages keep the C conventions). False when none is to be had.
bool chooseUtf8Locale();

}  // namespace pc::terminal
