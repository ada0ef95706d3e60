// Card faces, backs and shadows, the deal animations, and the playing table.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

#include <algorithm>
#include <array>

namespace dealright {

namespace {
// Offsets from the card's top left corner. The frame takes columns 0 and 8 and rows 0 and 6, so a
// pip must keep to columns 1..7 and rows 1..5.
struct Pip {
    uint8_t column, row;
};
constexpr Pip pip4[] = {{3, 2}, {3, 4}, {5, 2}, {5, 4}};
constexpr Pip pip6[] = {{3, 3}, {5, 3}};

// Offsets from the card's corner of every pip of a rank.
void forEachPip(uint8_t rank, auto&& put) {
    auto four = [&] {
        for (Pip p : pip4) put(p);
    };
    auto six = [&] {
        four();
        for (Pip p : pip6) put(p);
    };
    switch (rank) {
    case 1: put({4, 3}); break;
    case 2:
        put({4, 2});
        put({4, 4});
        break;
    case 3:
        put({4, 1});
        put({4, 3});
        put({4, 5});
        break;
    case 4: four(); break;
    case 5:
        four();
        put({4, 3});
        break;
    case 6: six(); break;
    case 7:
        six();
        put({4, 1});
        break;
    case 8:
        six();
        put({4, 1});
        put({4, 5});
        break;
    case 9:
        six();
        put({4, 1});
        put({4, 3});
        put({4, 5});
        break;
    // The six pips stand in columns 3 and 5, which leaves column 4 free for four more: 6 + 4 = 10.
    case 10:
        six();
        put({4, 1});
        put({4, 5});
        put({4, 2});
        put({4, 4});
        break;
    // Court cards get no pips here; drawCardFace gives them a shaded band instead.
    default: break;
    }
}

// Indexed by rank, two characters each. Entry 0 is the blank label for a rank above 13.
constexpr std::array<std::string_view, 14> cornerLabels{"  ", " A", " 2", " 3", " 4", " 5", " 6",
                                                        " 7", " 8", " 9", "10", " J", " Q", " K"};

namespace box = pc::box;
// Each of these strings must be exactly 9 characters: drawCardFace copies them whole into 9-cell
// rows without a bounds check.
const std::string cardTop =
    repeatChar(1, box::SingleTopLeft) + repeatChar(7, box::SingleHorizontal) + repeatChar(1, box::SingleTopRight);
const std::string cardSide =
    repeatChar(1, box::SingleVertical) + std::string(7, ' ') + repeatChar(1, box::SingleVertical);
const std::string cardBackSide =
    repeatChar(1, box::SingleVertical) + repeatChar(7, box::DarkShade) + repeatChar(1, box::SingleVertical);
const std::string cardBottom =
    repeatChar(1, box::SingleBottomLeft) + repeatChar(7, box::SingleHorizontal) + repeatChar(1, box::SingleBottomRight);

// Read again for each pause, so a new playing speed takes hold in the middle of an animation.
int speed() { return table().playingSpeed; }
}  // namespace

void clearToTable(int x1, int y1, int x2, int y2) {
    fillBox(x1, y1, x2, y2, tableForeground, tableBackground, tableChar);
}

void drawCardFace(int x, int y, Card card) {
    defaultForeground = isRedSuit(card.suit) && isColourScreen() ? colour::Red : colour::Black;
    defaultBackground = colour::LightGrey;
    // The picture is put together first, then written a row at a time.
    char rows[7][9];
    for (int row = 0; row < 7; ++row) {
        const std::string& line = row == 0 ? cardTop : row == 6 ? cardBottom : cardSide;
        std::copy(line.begin(), line.end(), rows[row]);
    }
    const char suit = static_cast<char>(card.suit);
    forEachPip(card.rank, [&](Pip p) { rows[p.row][p.column] = suit; });
    std::string_view label = card.rank <= 13 ? cornerLabels[card.rank] : cornerLabels[0];
    rows[1][1] = label[0];
    rows[1][2] = label[1];
    rows[5][6] = label[0];
    rows[5][7] = label[1];
    // The suit replaces the blank before J, Q or K. The band moves one column right per row:
    // columns 1..5, 2..6, then 3..7.
    if (card.rank > 10) {
        rows[1][1] = suit;
        rows[5][6] = suit;
        constexpr std::array<uint8_t, 5> band{box::MediumShade, box::DarkShade, box::MediumShade, box::DarkShade,
                                              box::MediumShade};
        for (int i = 0; i < 3; ++i) std::copy(band.begin(), band.end(), rows[2 + i] + 1 + i);
    }
    // The rows have no terminating zero, so the length 9 must be given.
    for (int row = 0; row < 7; ++row) printDefault(x, y + row, std::string_view(rows[row], 9));
}

void drawCardBack(int x, int y) {
    printAt(x, y, colour::Cyan, colour::Blue, cardTop);
    for (int row = y + 1; row <= y + 5; ++row) printAt(x, row, colour::Cyan, colour::Blue, cardBackSide);
    printAt(x, y + 6, colour::Cyan, colour::Blue, cardBottom);
}

// Only colours change, so what lies under the shadow stays readable. Card and shadow together take
// 10 columns and 8 rows, which the animations must clean up after a move.
void drawCardShadow(int x, int y) {
    recolourBox(x + 1, y + 7, x + 9, y + 7, colour::DarkGrey, colour::Black);
    recolourBox(x + 9, y + 1, x + 9, y + 6, colour::DarkGrey, colour::Black);
}

// Leaves a blank grey card; the caller draws the face afterwards.
void turnOverWipe(int x, int y) {
    for (int column = x; column <= x + 8; ++column) {
        pc::pause(speed());
        clearBox(column, y, column, y + 6, colour::Black, colour::LightGrey);
    }
}

void dissolveCard(int x, int y, int background) {
    const uint8_t character = background == tableBackground ? tableChar : ' ';
    // One uniform draw over 63^5 picks five of the card's 9 x 7 cells at once.
    constexpr int cells = 63, perDraw = 5, drawRange = cells * cells * cells * cells * cells;
    int draw = 0;
    for (int i = 0; i < 100; ++i) {
        if (i % perDraw == 0) draw = randomBelowOrEqual(drawRange - 1);
        // The draw is read as base-63 digits, lowest first. Cell 31, for example, is column 4, row
        // 3, the middle of the card.
        const int cell = draw % cells;
        draw /= cells;
        const int column = cell % 9, row = cell / 9;
        fillBox(x + column, y + row, x + column, y + row, colour::Black, background, character);
        pc::pause(speed());
    }
    // The 100 picks may repeat cells and miss others, so this fill finishes the card, along with
    // the column to its right.
    fillBox(x, y, x + 9, y + 6, colour::Black, background, tableChar);
}

// Moves the back one column left from x: its old right edge is cleared, and the redrawn back
// covers the rest.
void slideWaitingCard(int x) {
    clearToTable(x + 8, 2, x + 8, 8);
    drawCardBack(x - 1, 2);
    pc::pause(speed() * 10);
}

// Never waits for a key. A key other than F10 is consumed and dropped.
void checkForMenuKey(void (*keyLine)()) {
    if (!keyWaiting()) return;
    if (readKey() == keycode::F10) openMenuFromTable(keyLine);
}

namespace {
// A card back lifted with its shadow, then turned face up where it lies.
void liftAndTurn(int x, int y, Card card, int pause_ms) {
    drawCardBack(x, y);
    drawCardShadow(x, y);
    pc::pause(pause_ms);
    turnOverWipe(x, y);
    drawCardFace(x, y, card);
    pc::pause(pause_ms);
}
}  // namespace

// Here row is the last row of the lifted flight; the card lands one row lower. With row 13 its top
// comes to lie on row 14.
void animateSeatCard(int x, int row, Card card, void (*keyLine)()) {
    drawCardBack(x, 2);
    pc::pause(speed() * 100);
    liftAndTurn(x - 1, 3, card, speed() * 100);
    for (int i = 4; i <= row; ++i) {
        checkForMenuKey(keyLine);
        // The step down leaves two remnants of the old position: its top row, and the top cell of
        // its side shadow. The new card and shadow cover everything else.
        clearToTable(x - 1, i - 1, x + 8, i - 1);
        clearToTable(x + 8, i, x + 8, i);
        // The waiting card needs mending only where the last step covered it.
        if (i <= 9) drawCardBack(x, 2);
        // Drawn after the waiting card, because the two overlap while the moving card is still
        // high on the table.
        drawCardFace(x - 1, i, card);
        drawCardShadow(x - 1, i);
        pc::pause(speed() * 3);
    }
    pc::pause(speed() * 100);
    // Landing moves the card one column right and one row down, exactly over its own shadow. What
    // remains is the lifted card's top row and left column, cleared next.
    drawCardFace(x, row + 1, card);
    clearToTable(x - 1, row, x + 8, row);
    clearToTable(x - 1, row + 1, x - 1, row + 8);
}

// Lifts the card to row 1 and lands it on row 2, with no flight down the table.
void animateDealerCard(int x, Card card, void (*keyLine)()) {
    liftAndTurn(x - 1, 1, card, speed() * 300);
    checkForMenuKey(keyLine);
    clearToTable(x - 1, 1, x + 8, 1);
    clearToTable(x - 1, 2, x - 1, 8);
    drawCardFace(x, 2, card);
    pc::pause(speed() * 300);
}

// Written into the card's bottom border. A further card lying one row higher reaches only to y +
// 5, so the label stays visible.
void drawSplitLabel(int x, int y, Card card) {
    printAt(x + 1, y + 6, isRedSuit(card.suit) ? colour::Red : colour::Black, colour::LightGrey, cardLabel(card));
}

// The 11 characters fill the box from frame to frame, so they overwrite whatever text stood there.
void writeBetBox(int seat) {
    printAt(betTextColumn(seat), betBoxMiddle, colour::Black, colour::LightGrey,
            padCentre("Bet=$" + intToText(table().seats[seat].bet), 11, ' '));
}

void drawDealTable() {
    screenFlags().bettingScreenShown = false;
    clearToTable(1, 1, 80, 25);
    showMenuKey();
    for (int s = 1; s <= seatCount; ++s) {
        if (table().seats[s].empty) continue;
        // Seat 1's box spans columns 67..79, seat 4's 7..19.
        framedBox(seatColumn(s), betBoxTop, betBoxRight(s), betBoxBottom, colour::Black, colour::Green, frame::Double);
        writeBetBox(s);
    }
}

}  // namespace dealright
