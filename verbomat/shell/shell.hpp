// Start-up, the main screen, the menu bar and its four pull-down menus.
#pragma once

namespace verbomat {

// The program: title screen, menus until Quit, then back to the start-up
// directory and exit code 0. Sets all program-wide state afresh.
void runProgram();
void drawMainScreen();

}  // namespace verbomat
