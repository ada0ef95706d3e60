// The SDL2 backend: shows the CGA screen in a resizable window (4:3,
// nearest-neighbour, letterboxed), reads keys as BIOS key words and the mouse
// as mickeys, and sounds the speaker as a square wave.
#pragma once

#include <string>

namespace pc::window {

// Opens the window and installs itself as the backend. False, with the
// reason in error ("cannot open display :99"), when no display can be
// opened. Closing the window posts Esc keys until the program ends itself;
// SIGINT (and Ctrl-C in the window) and SIGTERM close it and end the
// program with 128 + the signal's number.
bool start(const char* title, std::string* error);

}  // namespace pc::window
