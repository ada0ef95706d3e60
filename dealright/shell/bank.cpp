// The bank: moves a seat's money between its chips and its account, ten
// dollars a key press.
#include "dealright/shell/shell.hpp"

#include "pc/pc.hpp"

#include <cstdint>

namespace dealright {

namespace {

// Runs a window in which the marked seat trades chips for account money, one key press at a time,
// until Enter, Esc or the left button closes it. Each turn redraws the seat panels from the table,
// reads a key and passes the seat to turnInChips or buyChips. Both work on the table's own seat,
// so a trade stands at once and leaving with Esc takes nothing back.
constexpr int32_t stepPause_ms = 40;

void writeSeatFields() {
    const TableState& t = table();
    for (int k = seatCount; k >= 1; --k) {
        const Seat& s = t.seats[static_cast<size_t>(k)];
        // Higher seats stand further left: seat 1 starts at column 52, seat 2 at 41. The cyan
        // texts fill all 11 columns, so a new value covers the old one.
        const int x = 63 - 11 * k;
        printAt(x, 9, colour::Black, colour::LightGrey, "Player #" + intToText(k));
        printAt(x, 11, colour::Black, colour::Cyan, s.empty ? "   AFTER   " : "  CURRENT  ");
        printAt(x, 12, colour::Black, colour::Cyan, s.empty ? "  FOLDING  " : "  BALANCE  ");
        printAt(x, 13, colour::Black, colour::Cyan, padCentre(moneyText(s.balance), 11, ' '));
    }
}

}  // namespace

void bankScreen() {
    TableState& t = table();
    openWindow(15, 6, 65, 22, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(7, colour::Black, colour::Brown, " 1st National Bank of Vegas ");
    printCentred(17, colour::White, colour::Blue, "   UpArrow = Turn in Chips   ");
    printCentred(19, colour::White, colour::Blue, "    DownArrow = Buy Chips    ");
    printCentred(21, colour::White, colour::Blue, "  Esc = Main Menu  ");
    int seat = 1;
    for (;;) {
        writeSeatFields();
        const int markerColumn = 69 - 11 * seat;
        drawMarker(markerColumn, 15);
        // Drops keys queued during the last step, so a held arrow does not go on moving money
        // after its release.
        flushKeys();
        const KeyCode key = readKey();
        Seat& s = t.seats[static_cast<size_t>(seat)];
        if (key == keycode::Up || key == keycode::PointerUp) {
            drawMarkerUp(markerColumn, 15);
            turnInChips(s);
            pc::pause(stepPause_ms);
            drawMarker(markerColumn, 15);
        } else if (key == keycode::Down || key == keycode::PointerDown) {
            drawMarkerDown(markerColumn, 15);
            if (buyChips(s) == Credit::Denied)
                showMessage("Sorry, you've been denied credit at this time.",
                            static_cast<int16_t>(t.playingSpeed * 20));
            pc::pause(stepPause_ms);
            drawMarker(markerColumn, 15);
        } else if (key == keycode::Right || key == keycode::PointerRight || key == keycode::RightButton) {
            eraseMarker(markerColumn, 15, colour::LightGrey);
            // Right lowers the number because seat 1 is the rightmost panel, and wraps from it to
            // the highest seat.
            seat = seat == 1 ? seatCount : seat - 1;
            pc::pause(stepPause_ms);
        } else if (key == keycode::Left || key == keycode::PointerLeft) {
            eraseMarker(markerColumn, 15, colour::LightGrey);
            seat = seat == seatCount ? 1 : seat + 1;
            pc::pause(stepPause_ms);
        } else if (key == keycode::Enter || key == keycode::Esc || key == keycode::LeftButton) {
            break;
        }
    }
    closeWindow();
    // Chips may have changed under the window, so the betting screen's stacks are drawn again, and
    // only after it is closed.
    if (screenFlags().gameRunning && screenFlags().bettingScreenShown) {
        for (int k = 1; k <= seatCount; ++k)
            if (!t.seats[static_cast<size_t>(k)].pendingEmpty) drawSeatChips(k);
    }
}

}  // namespace dealright
