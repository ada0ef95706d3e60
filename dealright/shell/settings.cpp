// The three settings screens of the main menu: playing speed, player types
// and number of decks, and the step that makes edited player types current.
#include "dealright/shell/shell.hpp"

#include <algorithm>
#include <array>

namespace dealright {

namespace {

// " Press 1-9 or ←→ and ◄─┘ ": "◄─┘" is CP437 17 196 217, "←→" 27 26.
std::string pressDigits(int lowest, int highest) {
    // The blank before "and" is needed: a hex escape takes in every hex digit that follows it, so
    // the a would be read as part of \x1a.
    return " Press " + intToText(lowest) + "-" + intToText(highest) + " or \x1b\x1a and \x11\xc4\xd9 ";
}
constexpr std::string_view ignoreChanges = " ESC - Ignore Changes ";

bool isLeft(KeyCode key) { return key == keycode::Left || key == keycode::PointerLeft; }
bool isRight(KeyCode key) {
    return key == keycode::Right || key == keycode::PointerRight || key == keycode::RightButton;
}
// Esc counts here as well, so a caller that treats it as a cancel has to test for it separately.
bool endsScreen(KeyCode key) { return key == keycode::Enter || key == keycode::Esc || key == keycode::LeftButton; }

// A row of digits lowest..highest with a frame around the selected one,
// moved by the arrows; the key that ended it, and the selection in `selected`.
struct DigitRow {
    // Both ends must lie in 0 to 9, as a choice is one character and one key.
    int lowest = 1;
    int highest = 9;
    int firstColumn = 26;  // digit d at firstColumn + step * d
    // The frame reaches one column to each side of its digit, so 2 is the least step that leaves
    // the neighbours whole.
    int step = 3;
};

// A digit key selects and ends in one stroke, while the arrows only move the frame. The selection
// may have moved when Esc is returned, so the caller decides whether to keep it. It must start
// within the row: wrapping tests for the end digits exactly, and a start beyond them could walk on
// outside.
KeyCode chooseDigit(const DigitRow& row, int& selected) {
    for (int d = row.lowest; d <= row.highest; ++d)
        printAt(row.firstColumn + row.step * d, 13, colour::Black, colour::LightGrey,
                std::string(1, static_cast<char>('0' + d)));
    for (;;) {
        // For digit 5 of the speed row the digit is at 26 + 3 * 5 = 41, so the frame spans columns
        // 40 to 42.
        const int x = row.firstColumn + row.step * selected - 1;
        drawBorder(x, 12, x + 2, 14, colour::White, colour::Red, frame::Single);
        const KeyCode key = readKey();
        // Wiped before the selection changes, while x still fits the old frame.
        drawBorder(x, 12, x + 2, 14, colour::Black, colour::LightGrey, frame::Blank);
        if (key >= '0' + row.lowest && key <= '0' + row.highest) {
            selected = key - '0';
            return key;
        }
        if (isLeft(key)) selected = selected == row.lowest ? row.highest : selected - 1;
        if (isRight(key)) selected = selected == row.highest ? row.lowest : selected + 1;
        if (endsScreen(key)) return key;
    }
}

}  // namespace

void setPlayingSpeed() {
    TableState& t = table();
    const uint8_t opening = t.playingSpeed;
    int selected = opening;
    openWindow(19, 8, 63, 20, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(10, colour::White, colour::Blue, " Set Playing Speed ");
    printAt(22, 10, colour::White, colour::Red, " FAST ");
    printAt(55, 10, colour::White, colour::Red, " SLOW ");
    printCentred(16, colour::White, colour::Blue, pressDigits(1, 9));
    printCentred(18, colour::White, colour::Blue, ignoreChanges);
    const KeyCode key = chooseDigit(DigitRow{1, 9, 26, 3}, selected);
    // chooseDigit works on a local copy, so Esc has only the opening value to put back.
    t.playingSpeed = key == keycode::Esc ? opening : static_cast<uint8_t>(selected);
    closeWindow();
}

void setDeckCount() {
    TableState& t = table();
    const uint8_t opening = t.deckCount;
    int selected = opening;
    openWindow(24, 8, 55, 20, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(10, colour::White, colour::Red, " Choose Number of Decks ");
    // The shoe is built for the shipped rules' most decks.
    const int fewest = t.house.fewestDecks, most = std::min(int{t.house.mostDecks}, maxShoeCards / 52);
    printCentred(16, colour::White, colour::Blue, pressDigits(fewest, most));
    printCentred(18, colour::White, colour::Blue, ignoreChanges);
    const KeyCode key = chooseDigit(DigitRow{fewest, most, 22, 5}, selected);
    t.deckCount = key == keycode::Esc ? opening : static_cast<uint8_t>(selected);
    closeWindow();
    // A running game reshuffles for the chosen number, even when it equals the old one; Esc leaves
    // the shoe as it is.
    if (screenFlags().gameRunning && key != keycode::Esc) shuffleShoe();
}

// Edits the pending types on the table directly and undoes them on Esc. They are made current at
// once when no game runs; otherwise they stay pending.
void setPlayerTypes() {
    TableState& t = table();
    const std::array<Seat, seatCount + 1> saved = t.seats;
    int seat = 1;
    bool done = false;
    bool escaped = false;
    openWindow(20, 3, 60, 20, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(4, colour::White, colour::Red, " Use Arrows To Change Types ");
    printCentred(19, colour::Black, colour::Cyan, "Changes will take place at next deal");
    while (!done) {
        for (int k = 1; k <= seatCount; ++k) {
            const int x = 55 - 7 * k;
            drawBorder(x, 6, x + 5, 8, colour::Black, colour::LightGrey, frame::Single);
            printAt(x + 3, 7, colour::Black, colour::LightGrey, std::string(1, static_cast<char>('0' + k)));
            printAt(x, 10, colour::Black, colour::LightGrey, " AUTO ");
            printAt(x, 12, colour::Black, colour::LightGrey, " MAN  ");
            printAt(x, 14, colour::Black, colour::LightGrey, " NONE ");
            switch (pendingType(t.seats[static_cast<size_t>(k)])) {
            case PlayerType::Auto: printAt(x, 10, colour::White, colour::Blue, " AUTO "); break;
            case PlayerType::Man: printAt(x, 12, colour::White, colour::Blue, "  MAN "); break;
            case PlayerType::None: printAt(x, 14, colour::White, colour::Blue, " NONE "); break;
            }
        }
        printCentred(16, colour::White, colour::Blue, " Enter - Save Changes ");
        printCentred(17, colour::White, colour::Blue, ignoreChanges);
        Seat& s = t.seats[static_cast<size_t>(seat)];
        const int type = static_cast<int>(pendingType(s));
        const int x1 = 54 - 7 * seat;
        // Puts the frame around row 8 + 2 * type, which needs Auto, Man and None to be 1, 2 and 3:
        // Man gives rows 11 to 13 around the text on 12.
        const int y1 = 2 * type + 7;
        drawBorder(x1, y1, x1 + 7, y1 + 2, colour::White, colour::Red, frame::Double);
        const KeyCode key = readKey();
        drawBorder(x1, y1, x1 + 7, y1 + 2, colour::Black, colour::LightGrey, frame::Blank);
        if (key == keycode::Up || key == keycode::PointerUp) {
            setPendingType(s, static_cast<PlayerType>(type == 1 ? 3 : type - 1));
        } else if (key == keycode::Down || key == keycode::PointerDown) {
            setPendingType(s, static_cast<PlayerType>(type == 3 ? 1 : type + 1));
        } else if (isLeft(key)) {
            // Left goes to the higher number, since seat 1 is drawn at the right.
            seat = seat == seatCount ? 1 : seat + 1;
        } else if (isRight(key)) {
            seat = seat == 1 ? seatCount : seat - 1;
        } else if (key == keycode::Esc) {
            // Tested before endsScreen, which accepts Esc too and would keep the changes.
            done = true;
            escaped = true;
        } else if (endsScreen(key)) {
            bool anyPlayer = false;
            // The pending values count, not the current ones; with every seat on NONE the screen
            // stays open.
            for (int k = 1; k <= seatCount; ++k) anyPlayer = anyPlayer || !t.seats[static_cast<size_t>(k)].pendingEmpty;
            if (anyPlayer) {
                done = true;
            } else {
                showMessage("You must select at least one player to play!", static_cast<int16_t>(t.playingSpeed * 40));
            }
        }
    }
    if (escaped) {
        for (int k = 1; k <= seatCount; ++k) {
            Seat& s = t.seats[static_cast<size_t>(k)];
            const Seat& before = saved[static_cast<size_t>(k)];
            // Only the type flags go back, so the rest of the seat keeps what the table holds.
            s.automatic = before.automatic;
            s.pendingAutomatic = before.pendingAutomatic;
            s.empty = before.empty;
            s.pendingEmpty = before.pendingEmpty;
        }
    }
    // Has to follow the undo, or cancelled types would become current.
    if (!screenFlags().gameRunning) applyPendingTypes();
    closeWindow();
}

}  // namespace dealright
