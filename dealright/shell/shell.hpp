// The shell's screens and the small routines it shares with the table:
// the timed message box, the key lines on row 25, the arrow marker, the main
// menu with the title box, the settings screens, the bank, the review and
// the help pages.
#pragma once

#include "dealright/toolkit/toolkit.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace dealright {

// ------------------------------------------------------- shared routines
// A one-line box that waits up to `timeout` steps of 100 ms for a key; F10
// in it opens the main menu first. The key's code, 0 on a time-out.
KeyCode showMessage(std::string_view message, int16_t timeout);
// Discards every key typed ahead.
void flushKeys();
// Row 25 back to the table's shading (columns 1..78).
void clearKeyLine();
void showBetKeys();
void showHitStandKeys();
void showPlayKeys();
void showMenuKey();
// The two-cell marker: ▲ at (column, row), ▼ below it.
void drawMarker(int column, int row);
void drawMarkerUp(int column, int row);
void drawMarkerDown(int column, int row);
// Background 2 gives the table's shading, any other blanks on it.
void eraseMarker(int column, int row, int background);

// An amount of dollars as "$300.00" or "-$300.00".
std::string moneyText(int32_t amount);

// ------------------------------------------------------ main menu, start-up
extern MenuRecord mainMenuRecord;
constexpr int menuScreen = 10;  // virtual screen of the screen under the menu

// Fills mainMenuRecord; called once at start-up.
void setupMainMenu();
void showTitleBox();
// Runs the menu until "PLAY !" is chosen; a confirmed quit ends the program.
void mainMenu();
void menuHelpHook(KeyCode& key, int16_t highlighted, int16_t& status);
// Console colours back to light grey on black, the cursor shown, the screen
// cleared, exit code 0.
[[noreturn]] void endProgram();

// ---------------------------------------------------------------- settings
void setPlayingSpeed();
void setPlayerTypes();
void setDeckCount();
// Pending player types become current; `doubled` is cleared. Called at the
// start of every deal.
void applyPendingTypes();

// ------------------------------------------------------------ bank, review
void bankScreen();
void reviewScreen();

// -------------------------------------------------------------------- help
void showMenuHelp();
void showBetHelp();
void showPlayHelp();
// Writes the four instruction pages into virtual screens 1..4; once at start-up.
void buildInstructionPages();
void showInstructions();

}  // namespace dealright
