// The main menu, the hub of the program, with the title box and the quit
// question.
#include "dealright/shell/shell.hpp"

#include "pc/pc.hpp"

#include <array>

namespace dealright {

// Keeps the user in a loop of menu and action until play is chosen. setupMainMenu has to fill the
// shared record before mainMenu hands it to runMenu; the chosen topic number then picks the screen
// to run, after which the menu comes up again. Choosing play returns to the caller, while a
// confirmed quit ends the program from inside the loop.
MenuRecord mainMenuRecord;

namespace {

// Topic numbers count from 1, so 7 is topics[6]. It is the menu's first choice and the one that
// leaves mainMenu.
constexpr int16_t playTopic = 7;
constexpr std::array<std::string_view, 9> topics{"About Program", "Instructions",    "Playing Speed",
                                                 "Player Types",  "Number of Decks", "Bank Transaction",
                                                 "PLAY !",        "Review Play",     "Quit"};

void quitQuestion() {
    const KeyCode key = showMessage("Sure you want to quit (Y/N)?", static_cast<int16_t>(table().playingSpeed * 40));
    // Any other answer returns to the menu.
    if (key == 'Y' || key == 'y') endProgram();
}

}  // namespace

void setupMainMenu() {
    MenuRecord& menu = mainMenuRecord;
    // Has to come first, or it could undo the settings below.
    initMenuRecord(menu);
    menu.heading = "Dealright";
    menu.footer = "F1 = Help";
    for (size_t i = 0; i < topics.size(); ++i) menu.topics[i] = std::string(topics[i]);
    menu.topicCount = static_cast<int16_t>(topics.size());
    menu.numberingStyle = 1;
    menu.highlightForeground = colour::White;
    menu.highlightBackground = colour::Cyan;
    menu.normalForeground = colour::Black;
    menu.normalBackground = colour::LightGrey;
    menu.frameForeground = colour::Red;
    menu.allowEscape = false;
    menu.menuHook = menuHelpHook;
}

void endProgram() {
    // The colours are set before clearing, so the screen is left blank in light grey on black.
    textColour(colour::LightGrey);
    textBackground(colour::Black);
    showCursor();
    clearScreen();
    pc::exitProgram(0);
}

void showTitleBox() {
    openWindow(20, 8, 60, 21, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(9, colour::White, colour::Red, " Dealright ");
    printCentred(11, colour::Black, colour::LightGrey, "A trainer for the game of 21");
    printCentred(13, colour::Black, colour::LightGrey, "Free to copy and to share.");
    printCentred(14, colour::Black, colour::LightGrey, "No real money is won or lost:");
    printCentred(16, colour::Black, colour::LightGrey, "play to learn, and for fun.");
    printCentred(18, colour::White, colour::Blue, " Learn the optimum strategy ");
    printCentred(19, colour::White, colour::Blue, " Press a Key ");
    // Six times the speed in seconds, in sixty steps.
    for (int i = 0; i < 60 && !keyWaiting(); ++i) waitForKeyboard(table().playingSpeed * 100);
    // Takes the key that ended the wait, so the menu does not act on it. After a timeout there is
    // none, and reading would wait for one.
    if (keyWaiting()) readKey();
    closeWindow();
}

void menuHelpHook(KeyCode& key, int16_t /*highlighted*/, int16_t& /*status*/) {
    if (key == keycode::F1) showMenuHelp();
}

void mainMenu() {
    saveScreen(menuScreen);
    int16_t chosen = playTopic;
    for (;;) {
        int16_t status = 0;
        runMenu(mainMenuRecord, true, chosen, status);
        switch (chosen) {
        case 1: showTitleBox(); break;
        case 2:
            // Taken again here: a menu opened inside one of this menu's
            // boxes has written its own screen into the same copy.
            saveScreen(menuScreen);
            showInstructions();
            // showInstructions switches screens instead of opening a window, so the menu's picture
            // has to be shown again here.
            showScreen(menuScreen);
            break;
        case 3: setPlayingSpeed(); break;
        case 4: setPlayerTypes(); break;
        case 5: setDeckCount(); break;
        case 6: bankScreen(); break;
        case playTopic: return;
        case 8: reviewScreen(); break;
        case 9: quitQuestion(); break;
        default: break;
        }
    }
}

}  // namespace dealright
