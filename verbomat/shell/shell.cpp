/*
 * Runs the program from start-up to exit: it sets the shared shell state, shows the title, draws
 * the main screen and then loops over the menu bar and its pull-downs. menuBarLoop moves between
 * titles and calls pullDownLoop to open one; that loop handles the keys of the open menu and calls
 * act for Enter, whose result tells it to stay open, refresh its saved background, leave for the
 * preview or quit. Menu positions live in the shell state, so they outlast a closed menu. The
 * pull-downs save the rows they cover and must restore them before anything else draws there.
 */
#include "verbomat/shell/shell.hpp"

#include "pc/dos.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "verbomat/engine/measures.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/file_selection.hpp"
#include "verbomat/shell/help.hpp"
#include "verbomat/shell/report.hpp"
#include "verbomat/shell/state.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace verbomat {

ShellState shell;

namespace {

// Room for the longest item list: the File menu has two items, the Evaluate menu one for each
// measure.
constexpr size_t mostItems = std::max<size_t>(measureCount, 2);

struct Menu {
    std::string_view title;
    int column;  // of the title's first character on row 2
    int height;  // of the pull-down's frame
    int width;
    std::array<std::string_view, mostItems> items;
    int16_t itemCount;
    std::string_view legend;
};

// The Evaluate menu: an item a measure, the frame one column wider than its
// items on each side.
constexpr Menu evaluateMenu() {
    Menu menu{" Evaluate ", 25, static_cast<int>(measureCount) + 2, 0, {}, measureCount, "Evaluate Menu  "};
    for (const MeasureRow& row : measureTable) {
        // Stored at the measure's index because act casts the item number straight to
        // EvaluationKind; in another order the menu would start the wrong evaluation.
        menu.items[indexOf(row.kind)] = row.menuItem;
        menu.width = std::max(menu.width, static_cast<int>(row.menuItem.size()) + 2);
    }
    return menu;
}

// The order is fixed by code elsewhere: shell.menuIndex indexes this table, and act,
// highlightedItem and quitMenu rely on the numbers 0 to 3. Height and width include the frame, so
// two items of 18 characters need 4 by 20.
constexpr std::array<Menu, 4> menus{{
    {" File ", 4, 4, 20, {" Change Directory ", " Select Document  "}, 2, "File Menu      "},
    evaluateMenu(),
    {" About ", 43, 3, 18, {" About VERBOMAT "}, 1, "About Menu     "},
    {" Quit ", 61, 3, 17, {" Quit VERBOMAT "}, 1, "Quit Menu      "},
}};

// The rows a pull-down covers, its shadow included, and at least the first
// nine.
constexpr int pullDownRows() {
    int rows = 9;
    // A frame starts at row 3, so a height of 4 ends at row 6 and its shadow at row 7, which is 3
    // + 4.
    for (const Menu& menu : menus) rows = std::max(rows, 3 + menu.height);
    return rows;
}

constexpr int16_t quitMenu = 3;

void drawTitle(int16_t index, bool highlighted) {
    const Menu& menu = menus[static_cast<size_t>(index)];
    screenWrite(2, menu.column, highlighted ? colours().menuHighlight : colours().menu, menu.title);
}

// Accepts one step past either end: -1 becomes 3 and 4 becomes 0. The old title is repainted
// before menuIndex changes, or its highlight would stay on the bar.
void moveTitleTo(int16_t index) {
    drawTitle(shell.menuIndex, false);
    shell.menuIndex = static_cast<int16_t>((index + 4) % 4);
    drawTitle(shell.menuIndex, true);
}

// Points at the stored position of the open menu, so that a caller can change it in place. Null
// stands for a menu with a single item, which has no position to move.
int16_t* highlightedItem() {
    if (shell.menuIndex == 0) return &shell.fileItem;
    if (shell.menuIndex == 1) return &shell.evaluateItem;
    return nullptr;
}

// Repaints the whole pull-down, so it also serves to move the highlight and to recover after an
// action has drawn over it. With no stored position the single item is lit.
void drawPullDown() {
    const Menu& menu = menus[static_cast<size_t>(shell.menuIndex)];
    const int row = 3;
    const int column = menu.column - 1;
    screenFill(row, column, menu.height, menu.width, colours().menu, ' ');
    drawFrame(row, column, menu.height, menu.width, colours().menu, singleFrame);
    drawShadow(row, column, menu.height, menu.width);
    const int16_t* item = highlightedItem();
    for (int16_t i = 0; i < menu.itemCount; ++i) {
        const bool lit = item == nullptr || *item == i;
        screenWrite(row + 1 + i, menu.column, lit ? colours().menuHighlight : colours().menu,
                    menu.items[static_cast<size_t>(i)]);
    }
}

void aboutBox() {
    const SavedArea whole = screenSave(1, 1, 25, 80);
    escLegend("About Menu     ");
    blankHelpLegend();
    drawFrame(5, 16, 16, 51, colours().menu, doubleFrame);
    drawShadow(5, 16, 16, 51);
    screenFill(6, 17, 14, 49, labelAttr, ' ');
    screenWriteCentred(8, 1, 80, labelAttr, "VERBOMAT -- Version 1.1");
    screenWriteCentred(10, 1, 80, labelAttr, "A writing style evaluator");
    screenWriteCentred(11, 1, 80, labelAttr, "written for Linux text terminals");
    screenWriteCentred(13, 1, 80, labelAttr, "Free to use, copy and share.");
    screenWriteCentred(15, 1, 80, labelAttr, "Its sources live in the verbomat");
    screenWriteCentred(16, 1, 80, labelAttr, "folder of this project.");
    expectKey(pc::key::Esc);
    screenRestore(whole);
}

// What pullDownLoop has to do after an item was executed.
enum class Action : uint8_t { StayOpen, WorkAreaCleared, BackToMenuBar, Quit };

// Executes the highlighted item of the open menu. Dialogs run to their end in here, before the
// result is returned.
Action act() {
    switch (shell.menuIndex) {
    case 0:
        if (shell.fileItem == 0) {
            const bool changed = changeDirectory();
            escLegend("Main Menu      ");
            return changed ? Action::WorkAreaCleared : Action::StayOpen;
        }
        // The menu closes for the preview when a document was chosen and the shell also has it
        // marked as selected; a picker left without a choice returns to the open menu.
        if (selectDocument() && shell.fileSelected) return Action::BackToMenuBar;
        return Action::StayOpen;
    case 1: evaluate(static_cast<EvaluationKind>(shell.evaluateItem)); return Action::StayOpen;
    case 2: aboutBox(); return Action::StayOpen;
    default: shell.quitRequested = true; return Action::Quit;
    }
}

// The outer loop opens one menu per turn, the inner one reads keys until Left or Right asks for a
// neighbour. Esc, Quit and a selected document leave the function altogether.
void pullDownLoop() {
    for (;;) {
        escLegend("Main Menu      ");
        // Has to be taken before the pull-down is drawn. It starts at row 1 and so holds the
        // legend and the menu titles too.
        SavedArea under = screenSave(1, 1, pullDownRows(), 80);
        drawPullDown();
        int16_t move = 0;
        while (move == 0) {
            const Key key = readKey();
            if (key.is(pc::key::Esc)) {
                screenRestore(under);
                return;
            }
            if (key.is(pc::key::F1)) {
                helpScreen(menus[static_cast<size_t>(shell.menuIndex)].legend, 1);
            } else if (key.is(pc::key::Up) || key.is(pc::key::Down)) {
                if (int16_t* item = highlightedItem()) {
                    // Adding count - 1 steps up without going negative: with three items, Up from
                    // 0 gives 2 % 3 = 2, and Down from 2 gives 3 % 3 = 0.
                    const int16_t count = menus[static_cast<size_t>(shell.menuIndex)].itemCount;
                    *item = static_cast<int16_t>((*item + (key.is(pc::key::Up) ? count - 1 : 1)) % count);
                    drawPullDown();
                }
            } else if (key.is(pc::key::Left)) {
                move = -1;
            } else if (key.is(pc::key::Right)) {
                move = 1;
            } else if (key.is(pc::key::Enter)) {
                const Action action = act();
                // Nothing is restored here, since exitToSystem clears the screen next.
                if (action == Action::Quit) return;
                if (action == Action::BackToMenuBar) {
                    screenRestore(under);
                    escLegend("Quit           ");
                    showSamplePreview();
                    return;
                }
                // A new directory cleared the work area: what the pull-down
                // covers is the cleared screen now, not the old preview.
                if (action == Action::WorkAreaCleared) under = screenSave(1, 1, pullDownRows(), 80);
                drawPullDown();
            } else {
                beep();
            }
        }
        // Restore first, then move: the saved rows include the title row, so the other order would
        // bring back the old highlight.
        screenRestore(under);
        moveTitleTo(static_cast<int16_t>(shell.menuIndex + move));
    }
}

// Ends when act has set quitRequested. The legend is written on every turn because an opened menu
// leaves its own behind.
void menuBarLoop() {
    while (!shell.quitRequested) {
        escLegend("Quit           ");
        const Key key = readKey();
        if (key.is(pc::key::Right)) {
            moveTitleTo(static_cast<int16_t>(shell.menuIndex + 1));
        } else if (key.is(pc::key::Left)) {
            moveTitleTo(static_cast<int16_t>(shell.menuIndex - 1));
        } else if (key.is(pc::key::F1)) {
            helpScreen("Main Menu      ", 1);
        } else if (key.is(pc::key::Esc)) {
            // Esc does not quit at once; it opens the Quit menu, where Enter confirms and Esc
            // returns to the bar.
            if (shell.menuIndex != quitMenu) moveTitleTo(quitMenu);
            pullDownLoop();
        } else if (key.is(pc::key::Enter)) {
            pullDownLoop();
        } else {
            beep();
        }
    }
}

// Undoes what the program changed: open document, cursor, screen and current directory. An error
// from going back to the start directory is taken and dropped, so the exit code is 0 regardless.
[[noreturn]] void exitToSystem() {
    if (shell.document != pc::dos::noHandle) pc::dos::close(shell.document);
    flushKeys();
    cursorShape(screen.startCursorStart, screen.startCursorEnd);
    cursorVisible(true);
    pc::clearTextScreen(shell.startAttr);
    pc::dos::changeDirectory(shell.startDirectory);
    pc::dos::takeError();
    pc::exitProgram(0);
}

}  // namespace

void showFileSpec() {
    // The row is blanked first, or the tail of a longer name would remain behind a shorter one.
    screenFill(24, 1, 1, 80, colours().menu, ' ');
    screenWrite(24, 3, colours().menu, "File Spec: " + shownName(shell.fileSpec, 60));
}

void clearWorkArea() { screenFill(3, 3, 21, 76, colours().workArea, ' '); }

// Fills rows 2 to 24 in the menu colour, then cuts the work area out of them. The titles read
// shell.menuIndex, so it must be set before this call.
void drawMainScreen() {
    pc::clearTextScreen(shell.startAttr);
    screenFill(2, 1, 23, 80, colours().menu, ' ');
    clearWorkArea();
    screenFill(1, 1, 1, 80, barAttr, ' ');
    screenWriteCentred(1, 1, 80, barAttr, "VERBOMAT");
    screenWrite(1, 5, barKeyAttr, "ESC");
    screenWrite(1, 8, barAttr, "=Quit");
    screenWrite(1, 70, barKeyAttr, "F1");
    screenWrite(1, 72, barAttr, "=Help");
    screenFill(25, 1, 1, 80, barAttr, ' ');
    for (int16_t i = 0; i < static_cast<int16_t>(menus.size()); ++i) drawTitle(i, i == shell.menuIndex);
    showFileSpec();
}

void runProgram(const StartPoint& start) {
    shell = ShellState{};
    report = Evaluation{};
    initScreen();

    // Read before any change of directory, because exitToSystem returns to it.
    shell.startDirectory = pc::dos::currentDirectory();
    pc::dos::takeError();
    shell.currentDirectory = shell.startDirectory;
    // The requested directory is adopted if the change succeeds; otherwise the program starts in
    // the current one, without a message.
    if (!start.directory.empty() && pc::dos::changeDirectory(start.directory)) shell.currentDirectory = start.directory;
    pc::dos::takeError();
    // fileSpec is built by plain joining, so the slash is essential. "/home" becomes "/home/", "/"
    // stays as it is, and an empty path becomes "/".
    if (shell.currentDirectory.empty() || shell.currentDirectory.back() != '/') shell.currentDirectory += '/';
    shell.currentDrive = pc::dos::mountPointOf(shell.currentDirectory);
    pc::dos::takeError();
    shell.fileMask = "*.*";
    shell.fileSpec = shell.currentDirectory + shell.fileMask;
    shell.splitDirectory = shell.currentDirectory;

    cursorVisible(false);
    shell.startAttr = 0x07;
    showTitleScreen();
    // Set after the title screen has closed: while it is false, help opened from the title leaves
    // the legends alone and prints its own Esc hint.
    shell.mainScreenUp = true;

    shell.menuIndex = 0;
    shell.fileItem = 0;
    shell.evaluateItem = 0;
    shell.fileSelected = false;
    drawMainScreen();
    // Needs the main screen in place, because the preview draws into its work area.
    if (!start.document.empty()) {
        // As after Enter in the picker: back on the menu bar with the preview.
        chooseDocument(start.document);
        escLegend("Quit           ");
        showSamplePreview();
    }
    menuBarLoop();
    exitToSystem();
}

}  // namespace verbomat
