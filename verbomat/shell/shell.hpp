// Start-up, the main screen, the menu bar and its four pull-down menus.
#pragma once

#include <string>

namespace verbomat {

// Where the program starts: a directory other than the current one, and a
// document in it to select and preview after the title screen, as if picked.
struct StartPoint {
    std::string directory;  // absolute, ending in "/"; empty for the current one
    std::string document;   // a name in that directory; empty for none
};

// The program: title screen, menus until Quit, then back to the start-up
// directory and exit code 0. Sets all program-wide state afresh.
void runProgram(const StartPoint& start = {});
void drawMainScreen();

}  // namespace verbomat
