// The shell on top of the table: the main menu with the title box and the
// quit question, the settings screens, the bank, the review and the help
// pages.
#pragma once

#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace dealright {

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
