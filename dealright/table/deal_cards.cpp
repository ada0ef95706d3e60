// The cards of a deal dealt round the table, and the GAME OVER screen.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
namespace box = pc::box;

// Deals the opening cards: two rounds over the seats from seat 1 upwards, then a face-down and a
// face-up card for the dealer. dealOpeningCard puts a card into the shared hands, keepShoeGoing
// shuffles again if that used up the shoe, and only then is the card shown. The order of these
// calls is the order of the deal, and clearHands has to come before the first of them. The GAME
// OVER screen stands apart from this.
int speed() { return table().playingSpeed; }
}  // namespace

void drawGameOverScreen() {
    screenFlags().bettingScreenShown = false;
    clearToTable(1, 1, 80, 25);
    printAt(
        25, 10, colour::Red, colour::LightGrey,
        repeatChar(1, box::SingleTopLeft) + repeatChar(28, box::SingleHorizontal) + repeatChar(1, box::SingleTopRight));
    printAt(25, 11, colour::Red, colour::LightGrey,
            repeatChar(1, box::SingleVertical) + std::string(28, ' ') + repeatChar(1, box::SingleVertical));
    printAt(25, 12, colour::Red, colour::LightGrey,
            repeatChar(1, box::SingleBottomLeft) + repeatChar(28, box::SingleHorizontal) +
                repeatChar(1, box::SingleBottomRight));
    printAt(35, 11, colour::Black, colour::Cyan, "GAME OVER");
    // The shadow falls to the left and below: column 24 beside the box, then columns 24 to 53
    // under a box that covers 25 to 54.
    printAt(24, 11, colour::DarkGrey, colour::Black, repeatChar(1, box::FullBlock));
    printAt(24, 12, colour::DarkGrey, colour::Black, repeatChar(1, box::FullBlock));
    printAt(24, 13, colour::DarkGrey, colour::Black, repeatChar(30, box::FullBlock));
}

void dealCards() {
    const TableState& t = table();
    drawDealTable();
    clearHands();
    // The second card lands one row higher than the first, on seatCardRow - 1.
    for (int round = 0; round < 2; ++round) {
        for (int s = 1; s <= seatCount; ++s) {
            const int x = round == 0 ? firstCardColumn(s) : secondCardColumn(s);
            if (!t.seats[s].empty) {
                DealtCard dealt = keepShoeGoing(dealOpeningCard(s));
                // animateSeatCard lands the card one row below the row it is given.
                animateSeatCard(x, seatCardRow - 1 - round, dealt.card, showMenuKey);
            }
            dissolveCard(x, waitingCardRow, colour::Green);
        }
    }
    pc::pause(speed() * 300);
    // The card returned is not used, because it lies face down. dealerPlay later takes it from the
    // dealer's hand.
    keepShoeGoing(dealOpeningCard(0));
    drawCardBack(26, 1);
    drawCardShadow(26, 1);
    pc::pause(speed() * 300);
    drawCardBack(27, 2);
    // The back has moved one column right and one row down; these two strips clear what is left of
    // it at the old place.
    clearToTable(26, 1, 34, 1);
    clearToTable(26, 2, 26, 8);
    pc::pause(speed() * 300);
    DealtCard up = keepShoeGoing(dealOpeningCard(0));
    animateDealerCard(37, up.card, showPlayKeys);
    pc::pause(speed() * 30);
}

}  // namespace dealright
