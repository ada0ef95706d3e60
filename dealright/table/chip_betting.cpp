// The betting screen: chip stacks, the manual seat's bet by keys, mouse and
// F5, the automatic seats' bets laid out, and the card-count hint.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <cctype>

namespace dealright {

namespace {
// Bets are laid and shown one seat at a time. drawBettingScreen sets out the places, then
// manualBet or automaticBet works on a single seat until its bet stands. Both change the Seat in
// the shared table state first and draw from it afterwards, so the screen follows the state. The
// manual loop serves two sources with the same branches: a key read from the player, or a key made
// up by the F5 fill. Columns are counted from seatOffset, while the rows are fixed.
constexpr int countHintTimeout_100ms = 60;
// No chip, then white, red, blue and brown chips.
constexpr std::array<uint8_t, 5> chipBackground{colour::Black, colour::LightGrey, colour::Red, colour::Blue,
                                                colour::Brown};

// Places are 18 columns apart and run from right to left: seat 4 starts at 0, seat 1 at 54.
int seatOffset(int seat) { return 18 * (4 - seat); }
// The stack marker stands under the chosen stack, on this row and the next.
constexpr int stackMarkerRow = 23;
// Hits the third cell of a stack four cells wide. With blue at index 3, seat 4 has its blue stack
// in columns 16 to 19 and the marker in column 18.
int markerColumn(int seat, int colour) { return seatOffset(seat) + 6 + 4 * colour; }

// Redraws only the frame. The bet amount, eight cells from c + 10 on row 2, fits exactly between
// the frame's sides at c + 9 and c + 18.
void highlightSquare(int seat, bool on) {
    const int c = seatOffset(seat);
    drawBorder(c + 9, 1, c + 18, 3, colour::Black, on ? colour::LightGreen : colour::Green, frame::Double);
}

void writeAmount(int column, int row, int amount) {
    printAt(column, row, colour::Black, colour::LightGrey, padCentre(moneyText(amount), 8, ' '));
}

// The eight stacks and both amounts as they stand now.
void drawStacks(int seat) {
    const Seat& s = table().seats[seat];
    const int c = seatOffset(seat);
    for (int k = white; k <= brown; ++k) {
        drawChipStack(k, c + 4 + 4 * k, 11, 11, s.stacks[k]);
        // The square has no brown stack, so brown shows only among the seat's own chips.
        if (k != brown) drawChipStack(k, c + 4 + 4 * k, 5, 5, s.betStacks[k]);
    }
    writeAmount(c + 10, 22, s.chips);
    writeAmount(c + 10, 2, s.bet);
}

bool isAddKey(KeyCode key) {
    return key == keycode::Up || key == keycode::PointerUp || key == keycode::LeftButton || key == keycode::Space;
}
}  // namespace

void drawChipStack(int colour, int x, int y, int height, int count) {
    // The stack stands on the bottom row and the rows above it go back to felt. With y 5, height 5
    // and count 3, rows 5 and 6 are cleared and rows 7 to 9 filled. A count above the height shows
    // a full stack, a negative one shows none.
    const int n = std::clamp(count, 0, height);
    if (n < height) clearToTable(x, y, x + 3, y + height - n - 1);
    if (n > 0)
        fillBox(x, y + height - n, x + 3, y + height - 1, colour::Black, chipBackground[colour],
                pc::box::DoubleHorizontal);
}

void drawSeatChips(int seat) {
    // The stacks are rebuilt before they are drawn. manualBet calls drawStacks directly instead,
    // so it shows the stacks just as the keys left them.
    rebuildStacks(seat);
    drawStacks(seat);
}

void drawBettingScreen() {
    const TableState& t = table();
    screenFlags().bettingScreenShown = true;
    clearToTable(1, 1, 80, 25);
    bool allAutomatic = true;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        // Stands before the skip, so the flag of an empty seat counts towards the message as well.
        allAutomatic = allAutomatic && seat.automatic;
        if (seat.empty) continue;
        const int c = seatOffset(s);
        highlightSquare(s, false);
        drawBorder(c + 6, 4, c + 21, 10, colour::Black, colour::Green, frame::Single);
        if (seat.automatic) printAt(c + 10, 10, colour::Black, colour::Green, "AUTOMATIC");
        else printAt(c + 11, 10, colour::Black, colour::Green, "MANUAL");
        drawSeatChips(s);
    }
    if (allAutomatic)
        printCentred(24, colour::White, colour::Cyan, " All Players on Automatic - Set Player Types from Menu (F10) ");
}

void manualBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    showBetKeys();
    int selected = blue;
    bool fill = false, blueFull = false, redStarted = false;
    int idleFillSteps = 0;
    auto select = [&](int colour) {
        if (colour != selected) eraseMarker(markerColumn(seat, selected), stackMarkerRow, colour::Green);
        selected = colour;
    };
    for (;;) {
        highlightSquare(seat, true);
        drawMarker(markerColumn(seat, selected), stackMarkerRow);
        KeyCode key = 0;
        // Remembered before the key is handled: the pass in which F5 switches the fill on must not
        // count as a fill step that moved nothing.
        const bool fillStep = fill;
        const int16_t betBeforeStep = s.bet;
        if (!fill) {
            // Drops keys typed during the pauses, so that a held key doesn't go on moving chips
            // after it is let go.
            flushKeys();
            key = readKey();
        } else if (s.bet >= t.house.betCap || s.chips == 0) {
            // The fill has reached the cap or used up the chips, so it confirms the bet itself
            // with a made-up Enter. A fill that ends through idle steps does not confirm and
            // leaves that to the player.
            fill = false;
            pc::pause(t.playingSpeed * 200);
            key = keycode::Enter;
        } else {
            // The fill prefers blue, then red, then white. A step that only changes colour leaves
            // key at 0, so no branch below acts on it.
            if (selected == blue) {
                if (s.stacks[blue] > 0 && s.betStacks[blue] < maxSquareChips) {
                    key = keycode::Up;
                } else {
                    if (s.betStacks[blue] == maxSquareChips) blueFull = true;
                    select(red);
                }
            } else if (selected == red) {
                if (s.stacks[red] > 0 && s.betStacks[red] < maxSquareChips) {
                    // Once red has been started in this fill and two reds lie on the square, blue
                    // gets another try unless its square stack was full. The Up set on the next
                    // line then applies to blue. redStarted makes sure that reds already lying
                    // there before F5 don't hand over at once.
                    if (s.betStacks[red] >= 2 && !blueFull && redStarted) select(blue);
                    key = keycode::Up;
                    redStarted = true;
                } else {
                    select(white);
                }
            } else {
                if (s.stacks[white] > 0 && s.betStacks[white] < maxSquareChips) key = keycode::Up;
                else select(blue);
            }
        }

        // Taken after the fill may have changed the colour, so the arrows light up under the stack
        // that is really used.
        const int column = markerColumn(seat, selected);
        const uint8_t upper = key < 128 ? static_cast<uint8_t>(std::toupper(key)) : key;
        if (key == keycode::F1) {
            callShell(ShellCall::BetHelp);
        } else if (key == keycode::F5) {
            fill = true;
            blueFull = redStarted = false;
            idleFillSteps = 0;
            select(blue);
        } else if (key == keycode::F10) {
            openMenuFromTable(showBetKeys);
        } else if (upper == 'H') {
            showCountHint();
        } else if (isAddKey(key)) {
            drawMarkerUp(column, stackMarkerRow);
            addChip(s, selected);
            pc::pause(60);
            drawMarker(column, stackMarkerRow);
        } else if (key == keycode::Down || key == keycode::PointerDown) {
            drawMarkerDown(column, stackMarkerRow);
            takeBackChip(s, selected);
            pc::pause(200);
            drawMarker(column, stackMarkerRow);
        } else if (key == keycode::Left || key == keycode::PointerLeft) {
            // The choice stops at white on the left and blue on the right, so brown can't be
            // selected.
            select(std::max(white, selected - 1));
            pc::pause(200);
        } else if (key == keycode::Right || key == keycode::PointerRight || key == keycode::RightButton) {
            select(std::min(blue, selected + 1));
            pc::pause(200);
        }
        // Three fill steps in a row without a chip moved: no colour can take
        // one (or red keeps handing over to a blue that has none), so the
        // fill is over and the keys take the bet on.
        if (fillStep && fill) {
            idleFillSteps = s.bet == betBeforeStep ? idleFillSteps + 1 : 0;
            if (idleFillSteps >= 3) fill = false;
        }
        drawStacks(seat);
        if (key == keycode::Enter || key == keycode::RightButton) {
            // Highlight and marker go before the check. If the bet is refused, the next pass of
            // the loop draws both again.
            highlightSquare(seat, false);
            eraseMarker(markerColumn(seat, selected), stackMarkerRow, colour::Green);
            // A zero bet is refused only while the seat's stacks still hold something; a seat with
            // nothing left may confirm it, or it could never leave the loop.
            if (s.bet == 0 && stacksValue(s.stacks) > 0) {
                showMessage("You MUST bet something!", 15);
                continue;
            }
            return;
        }
    }
}

void automaticBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    highlightSquare(seat, true);
    pc::pause(t.playingSpeed * 300);
    // The bet is decided once, here. The steps below only carry it to the square in parts.
    const AutomaticBet bet = takeUpAutomaticBet(seat);
    // Each step moves its chips from the seat onto the square and shows them.
    const std::array<int16_t, 3> steps{bet.tens, bet.fives, bet.ones};
    for (size_t i = 0; i < steps.size(); ++i) {
        placeBetStep(s, steps[i]);
        drawSeatChips(seat);
        // The last step is held longer. At speed 2 the pauses are 400, 400 and 600 ms.
        pc::pause(t.playingSpeed * (i + 1 == steps.size() ? 300 : 200));
    }
    highlightSquare(seat, false);
}

std::string countRatioText(int tensLeft, int nonTensLeft) {
    // Keeps the division below away from zero.
    if (nonTensLeft <= 0) return "all tens";
    // The cast keeps the fraction: 16 tens to 36 others is about 0.44, where whole-number division
    // would give 0.
    return realToText(static_cast<double>(tensLeft) / nonTensLeft, 2);
}

void showCountHint() {
    const CountFigures count = countFigures();
    const int tensLeft = count.tensLeft, nonTensLeft = count.nonTensLeft;
    openWindow(25, 8, 55, 21, colour::Black, colour::LightGrey, frame::DoubleShadowed);
    printCentred(10, colour::White, colour::Blue, " REMAINING IN DECK: ");
    printCentred(12, colour::Black, colour::Cyan, " " + intToText(tensLeft) + " Tens vs ");
    printCentred(13, colour::Black, colour::Cyan, " " + intToText(nonTensLeft) + " Non-Tens ");
    printCentred(14, colour::Red, colour::LightGrey, "RATIO = " + countRatioText(tensLeft, nonTensLeft));
    printCentred(16, colour::Black, colour::Cyan, " " + intToText(count.acesLeft) + " Aces of ");
    printCentred(17, colour::Black, colour::Cyan, " " + intToText(count.aces) + " total Aces. ");
    printCentred(19, colour::LightGrey, colour::Blue, " Press Key or Wait ");
    // Sixty waits of 100 ms, so about six seconds at most, and independent of the playing speed.
    for (int step = 0; step < countHintTimeout_100ms && !keyWaiting(); ++step) waitForKeyboard(100);
    // Takes the key that ended the wait, so it doesn't act on the bet as well.
    if (keyWaiting()) readKey();
    closeWindow();
}

}  // namespace dealright
