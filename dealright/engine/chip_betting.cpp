/*
 * Turns a seat's money into chip stacks and lets the player with keys, or the program on its own,
 * move chips onto the betting square. The amounts in chips and bet are the money; stacks and
 * betStacks are a split of them by colour, which rebuildStacks can derive afresh. manualBet moves
 * single chips and updates stacks and amounts together, so the stacks must have been built first,
 * as drawBettingScreen does. automaticBet changes only the amounts and has the stacks rebuilt at
 * each step.
 */
#include "dealright/engine/engine.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <cctype>

namespace dealright {

namespace {
constexpr int maxSquareChips = 5;
// A square with five chips of each colour holds 5 * 10 + 5 * 5 + 5 * 1 = 80 dollars, so the fill
// has no room beyond this.
constexpr int16_t maxFillBet = 80;
constexpr std::array<int, 5> chipBackground{0, 7, 4, 1, 6};

// Seats run from right to left: seat 4 starts at offset 0 and seat 1 at 54.
int seatOffset(int seat) { return 18 * (4 - seat); }
int markerColumn(int seat, int colour) { return seatOffset(seat) + 6 + 4 * colour; }

void highlightSquare(int seat, bool on) {
    const int c = seatOffset(seat);
    drawBorder(c + 9, 1, c + 18, 3, 0, on ? 10 : 2, 2);
}

// Padding to a fixed width of 8 lets a short amount wipe out a longer one printed before it.
void writeAmount(int column, int row, int amount) {
    printAt(column, row, 0, 7, padCentre(moneyText(amount), 8, ' '));
}

// The eight stacks and both amounts as they stand now.
void drawStacks(int seat) {
    const Seat& s = table().seats[seat];
    const int c = seatOffset(seat);
    for (int k = white; k <= brown; ++k) {
        drawChipStack(k, c + 4 + 4 * k, 11, 11, s.stacks[k]);
        if (k != brown) drawChipStack(k, c + 4 + 4 * k, 5, 5, s.betStacks[k]);
    }
    writeAmount(c + 10, 22, s.chips);
    writeAmount(c + 10, 2, s.bet);
}

bool isAddKey(KeyCode key) {
    return key == keycode::Up || key == keycode::PointerUp || key == keycode::LeftButton || key == keycode::Space;
}
}  // namespace

int stacksValue(const ChipStacks& stacks) {
    int value = 0;
    for (int k = white; k <= brown; ++k) value += stacks[k] * chipValue[k];
    return value;
}

// Breaks higher chips until no colour is empty while the next one up still has chips, so small
// bets stay possible. Take 15 dollars as one blue and one red: the red is broken for whites, which
// empties red, and the restart then breaks the blue for reds.
void makeChange(ChipStacks& stacks) {
    // Breaking a chip can empty its own colour under a fuller one, so start over.
    for (int k = blue; k >= white;) {
        if (stacks[k] == 0 && stacks[k + 1] > 0) {
            --stacks[k + 1];
            stacks[k] = static_cast<uint8_t>(stacks[k] + chipExchange[k]);
            k = blue;
        } else {
            --k;
        }
    }
}

// Splits the amounts greedily from the highest colour down; negative amounts count as zero. A bet
// of 37 becomes three blues, one red and two whites. Browns stop at 255 because a stack is one
// byte, so from 25,600 dollars the stacks are worth less than chips.
void rebuildStacks(int seat) {
    Seat& s = table().seats[seat];
    const int chips = std::max<int>(0, s.chips);
    s.stacks[brown] = static_cast<uint8_t>(std::min(chips / 100, 255));
    s.stacks[blue] = static_cast<uint8_t>(chips % 100 / 10);
    s.stacks[red] = static_cast<uint8_t>(chips % 10 / 5);
    s.stacks[white] = static_cast<uint8_t>(chips % 5);
    makeChange(s.stacks);
    const int bet = std::max<int>(0, s.bet);
    const int blues = std::min(bet / 10, maxSquareChips);
    const int reds = std::min((bet - 10 * blues) / 5, maxSquareChips);
    s.betStacks[blue] = static_cast<uint8_t>(blues);
    s.betStacks[red] = static_cast<uint8_t>(reds);
    s.betStacks[white] = static_cast<uint8_t>(std::min(bet - 10 * blues - 5 * reds, 255));
    s.betStacks[brown] = 0;
}

// Swaps two reds for a blue, then five whites for a red, at most once each and without changing
// the bet's value. Because reds go first, four reds and five whites end as five reds, which stay
// so until the next call.
void normaliseSquare(ChipStacks& square) {
    if (square[red] > 4 && square[blue] < 5) {
        square[red] = static_cast<uint8_t>(square[red] - 2);
        ++square[blue];
    }
    if (square[white] >= 5 && square[red] < 5) {
        square[white] = static_cast<uint8_t>(square[white] - 5);
        ++square[red];
    }
}

// Works from low to high so that one pass carries all the way up: 10 whites, 9 reds and 9 blues
// become 5 whites, 8 reds, no blues and one more brown, 145 dollars both times.
void normaliseSeatStacks(ChipStacks& stacks) {
    if (stacks[white] > 9) {
        stacks[white] = static_cast<uint8_t>(stacks[white] - 5);
        ++stacks[red];
    }
    if (stacks[red] > 9) {
        stacks[red] = static_cast<uint8_t>(stacks[red] - 2);
        ++stacks[blue];
    }
    if (stacks[blue] > 9) {
        stacks[blue] = static_cast<uint8_t>(stacks[blue] - 10);
        ++stacks[brown];
    }
}

// Stacks stand on the bottom row and a count above the height is drawn as a full stack. With y 11,
// height 11 and 3 chips, rows 11 to 18 are cleared, which removes chips taken away since the last
// drawing, and rows 19 to 21 are filled.
void drawChipStack(int colour, int x, int y, int height, int count) {
    const int n = std::clamp(count, 0, height);
    if (n < height) clearToTable(x, y, x + 3, y + height - n - 1);
    if (n > 0) fillBox(x, y + height - n, x + 3, y + height - 1, 0, chipBackground[colour], 205);
}

void drawSeatChips(int seat) {
    rebuildStacks(seat);
    drawStacks(seat);
}

void drawBettingScreen() {
    TableState& t = table();
    t.bettingScreenShown = true;
    clearToTable(1, 1, 80, 25);
    bool allAutomatic = true;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        // Empty seats are counted before they are skipped, so an empty seat not set to automatic
        // also keeps the notice below away.
        allAutomatic = allAutomatic && seat.automatic;
        if (seat.empty) continue;
        const int c = seatOffset(s);
        highlightSquare(s, false);
        drawBorder(c + 6, 4, c + 21, 10, 0, 2, 1);
        if (seat.automatic)
            printAt(c + 10, 10, 0, 2, "AUTOMATIC");
        else
            printAt(c + 11, 10, 0, 2, "MANUAL");
        drawSeatChips(s);
    }
    if (allAutomatic) printCentred(24, 15, 3, " All Players on Automatic - Set Player Types from Menu (F10) ");
}

// Each turn of the loop gets one key, from the player or made up by the F5 fill, and both go
// through the same branches. A fill step that only changes colour leaves the key at 0 and moves no
// chip.
void manualBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    showBetKeys();
    int selected = blue;
    bool fill = false, blueFull = false, redStarted = false;
    int idleFillSteps = 0;
    auto select = [&](int colour) {
        if (colour != selected) eraseMarker(markerColumn(seat, selected), 23, 2);
        selected = colour;
    };
    for (;;) {
        highlightSquare(seat, true);
        drawMarker(markerColumn(seat, selected), 23);
        KeyCode key = 0;
        const bool fillStep = fill;
        const int16_t betBeforeStep = s.bet;
        if (!fill) {
            flushKeys();
            key = readKey();
        } else if (s.bet >= maxFillBet || s.chips == 0) {
            // A fill that reaches its limit or runs out of chips ends the whole bet, since it
            // hands on an Enter.
            fill = false;
            pc::pause(t.playingSpeed * 200);
            key = keycode::Enter;
        } else {
            if (selected == blue) {
                if (s.stacks[blue] > 0 && s.betStacks[blue] < maxSquareChips) {
                    key = keycode::Up;
                } else {
                    if (s.betStacks[blue] == maxSquareChips) blueFull = true;
                    select(red);
                }
            } else if (selected == red) {
                if (s.stacks[red] > 0 && s.betStacks[red] < maxSquareChips) {
                    // With two reds down and blue not yet full, the fill tries blue again. The Up
                    // set next then acts on blue, because the column and the stacks are looked up
                    // after this choice.
                    if (s.betStacks[red] >= 2 && !blueFull && redStarted) select(blue);
                    key = keycode::Up;
                    redStarted = true;
                } else {
                    select(white);
                }
            } else {
                if (s.stacks[white] > 0 && s.betStacks[white] < maxSquareChips)
                    key = keycode::Up;
                else
                    select(blue);
            }
        }

        const int column = markerColumn(seat, selected);
        // Only codes below 128 are raised to upper case, so h and H both open the hint and higher
        // codes stay unchanged.
        const uint8_t upper = key < 128 ? static_cast<uint8_t>(std::toupper(key)) : key;
        if (key == keycode::F1) {
            showBetHelp();
        } else if (key == keycode::F5) {
            fill = true;
            blueFull = redStarted = false;
            idleFillSteps = 0;
            select(blue);
        } else if (key == keycode::F10) {
            clearKeyLine();
            mainMenu();
            showBetKeys();
        } else if (upper == 'H') {
            showCountHint();
        } else if (isAddKey(key)) {
            drawMarkerUp(column, 23);
            // A sixth chip of one colour, or one from an empty stack, is refused. Otherwise the
            // same value leaves chips and enters bet, so their sum stays constant, while the two
            // tidying calls only exchange chips within the square or within the seat's stacks.
            if (s.betStacks[selected] < maxSquareChips && s.stacks[selected] > 0) {
                --s.stacks[selected];
                ++s.betStacks[selected];
                normaliseSquare(s.betStacks);
                makeChange(s.stacks);
                s.bet = static_cast<int16_t>(s.bet + chipValue[selected]);
                s.chips = static_cast<int16_t>(s.chips - chipValue[selected]);
            }
            pc::pause(60);
            drawMarker(column, 23);
        } else if (key == keycode::Down || key == keycode::PointerDown) {
            drawMarkerDown(column, 23);
            if (s.betStacks[selected] > 0) {
                --s.betStacks[selected];
                ++s.stacks[selected];
                normaliseSeatStacks(s.stacks);
                // Folding ten blues into a brown can empty blue under it.
                makeChange(s.stacks);
                s.bet = static_cast<int16_t>(s.bet - chipValue[selected]);
                s.chips = static_cast<int16_t>(s.chips + chipValue[selected]);
            }
            pc::pause(200);
            drawMarker(column, 23);
        } else if (key == keycode::Left || key == keycode::PointerLeft) {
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
            // The bet tells whether a chip moved, as every chip moved changes it; one success sets
            // the count back to zero.
            idleFillSteps = s.bet == betBeforeStep ? idleFillSteps + 1 : 0;
            if (idleFillSteps >= 3) fill = false;
        }
        // The stacks are drawn as they are, not rebuilt: drawSeatChips would turn two reds just
        // placed into one blue.
        drawStacks(seat);
        if (key == keycode::Enter || key == keycode::RightButton) {
            highlightSquare(seat, false);
            eraseMarker(markerColumn(seat, selected), 23, 2);
            // A seat with no chips left may leave with a bet of zero; otherwise it could never get
            // out of this loop.
            if (s.bet == 0 && stacksValue(s.stacks) > 0) {
                showMessage("You MUST bet something!", 15);
                continue;
            }
            return;
        }
    }
}

// Places the bet in tens, fives and ones with a redraw after each, so 37 goes down as 30, 5 and 2.
// What the caps of 50 and 25 hold back falls through to the last step: 95 is placed as 50, 25 and
// 20.
void automaticBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    highlightSquare(seat, true);
    pc::pause(t.playingSpeed * 300);
    const int16_t takenBack = s.bet;
    // An earlier bet goes back to the chips first, which is why the tens below replace the bet
    // while later steps add to it.
    s.chips = static_cast<int16_t>(s.chips + s.bet);
    int a = 10 + randomBelowOrEqual(29);
    // The bet is cut to what the seat owns but does not drop below what already lay on the square.
    a = std::max<int>(std::min<int>(a, s.chips), takenBack);
    const int tens = std::min(a / 10 * 10, 50);
    s.bet = static_cast<int16_t>(tens);
    s.chips = static_cast<int16_t>(s.chips - tens);
    a -= tens;
    drawSeatChips(seat);
    pc::pause(t.playingSpeed * 200);
    const int fives = std::min(a / 5 * 5, 25);
    s.bet = static_cast<int16_t>(s.bet + fives);
    s.chips = static_cast<int16_t>(s.chips - fives);
    a -= fives;
    drawSeatChips(seat);
    pc::pause(t.playingSpeed * 200);
    s.bet = static_cast<int16_t>(s.bet + a);
    s.chips = static_cast<int16_t>(s.chips - a);
    drawSeatChips(seat);
    pc::pause(t.playingSpeed * 300);
    highlightSquare(seat, false);
}

// The test keeps a zero out of the division. A full single deck gives 16 / 36, shown as 0.44.
std::string countRatioText(int tensLeft, int nonTensLeft) {
    if (nonTensLeft <= 0) return "all tens";
    return realToText(static_cast<double>(tensLeft) / nonTensLeft, 2);
}

void showCountHint() {
    const TableState& t = table();
    const int decks = t.deckCount;
    // Each deck has 16 cards worth ten and 36 others, with its 4 aces among the 36. With two
    // decks, 10 tens and 20 others dealt, 22 and 52 remain.
    const int tensLeft = 16 * decks - t.tensDealt;
    const int nonTensLeft = 36 * decks - t.nonTensDealt;
    const int aces = 4 * decks;
    openWindow(25, 8, 55, 21, 0, 7, 7);
    printCentred(10, 15, 1, " REMAINING IN DECK: ");
    printCentred(12, 0, 3, " " + intToText(tensLeft) + " Tens vs ");
    printCentred(13, 0, 3, " " + intToText(nonTensLeft) + " Non-Tens ");
    printCentred(14, 4, 7, "RATIO = " + countRatioText(tensLeft, nonTensLeft));
    printCentred(16, 0, 3, " " + intToText(aces - t.acesDealt) + " Aces of ");
    printCentred(17, 0, 3, " " + intToText(aces) + " total Aces. ");
    printCentred(19, 7, 1, " Press Key or Wait ");
    for (int step = 0; step < 60 && !keyWaiting(); ++step) waitForKeyboard(100);
    // The key that ends the wait is taken out here, so the caller does not get it as a command.
    if (keyWaiting()) readKey();
    closeWindow();
}

}  // namespace dealright
