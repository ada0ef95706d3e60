/*
 * Plays the dealer's hand and pays the seats. dealerPlay works on raw totals with aces as 1 and
 * draws until the dealer may stand; settleDeal then converts the totals to their best value,
 * compares each hand with the dealer's and prints the outcome. Stakes have already left
 * seat.chips, so a win pays back the stake too, while a draw leaves it in seat.bet for the next
 * deal. settleDeal also runs when the dealer's turn was skipped.
 */
#include "dealright/engine/engine.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
std::string amountText(int amount, int width) { return padCentre("$" + intToText(amount), width, ' '); }

void write(int column, int row, std::string_view text) { printAt(column, row, 0, 7, text); }

// The next place of a dealer's drawn card: 50, 60, 70, then 5, 15, 25, ...
int nextDealerColumn(int column) { return column + 10 > 70 ? 5 : column + 10; }
}  // namespace

void dealerPlay() {
    TableState& t = table();
    HandState& dealer = t.hands[0];
    clearToTable(1, 25, 80, 25);
    showMenuKey();
    pc::pause(t.playingSpeed * 300);
    drawCardFace(27, 2, dealer.firstCard);
    pc::pause(t.playingSpeed * 300);
    // A two-card soft 17 to 20 enters this branch too and loses twoCards without drawing. That
    // changes no payout, as settleDeal reads the dealer's flag only with a total of 21.
    if (dealer.total <= 16) {
        dealer.twoCards = 0;
        int column = 50;
        // The dealer stands on soft 17: ace and 6 are stored as 7, count as 17 and stop the loop,
        // while ace and 5 count as 16 and draw again.
        while (dealer.total <= 16 && !(dealer.hasAce && dealer.total + 10 >= 17 && dealer.total + 10 <= 21)) {
            DealtCard dealt = dealCard(0);
            appendCardText(t.cardText[0][t.handSlot], dealt.label);
            animateDealerCard(column, dealt.card, showMenuKey);
            column = nextDealerColumn(column);
        }
    }
    if (dealer.total > 21) {
        framedBox(6, 2, 18, 4, 7, 4, 2);
        printAt(7, 3, 4, 7, " BUSTED !! ");
    }
}

void settleDeal() {
    TableState& t = table();
    for (HandState& hand : t.hands) hand.total = static_cast<uint8_t>(bestTotal(hand.total, hand.hasAce));
    // A split total of 0 means that the seat has no split hand, so it must stay 0 for the test
    // further down.
    for (SplitHandState& hand : t.splitHands)
        if (hand.total > 0) hand.total = static_cast<uint8_t>(bestTotal(hand.total, hand.hasAce));
    const HandState& dealer = t.hands[0];
    const int d = dealer.total;
    const bool dealerNatural = d == 21 && dealer.twoCards;
    if (d <= 21) {
        framedBox(4, 2, 22, 4, 0, 7, 2);
        printAt(6, 3, 0, 3, " Dealer has " + intToText(d) + " ");
    }
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        if (seat.empty) {
            t.chipCount[s][t.handSlot] = 0;
            continue;
        }
        const HandState& hand = t.hands[s];
        const int x = 91 - 20 * s;
        const int bet = seat.bet;
        int draws = 0;
        auto pay = [&](int amount) { seat.chips = static_cast<int16_t>(seat.chips + amount); };
        const int splitTotal = t.splitHands[s].total;
        if (splitTotal == 0) {
            const int total = hand.total;
            if (total <= 21) {
                write(x + 2, 22, intToText(total));
                // A natural earns 3 to 2 on top of the stake, rounded down: a bet of 15 returns 15
                // + 22 = 37. If the dealer has a natural too, the next branch makes it a draw.
                if (total == 21 && hand.twoCards && !dealerNatural) {
                    write(x, 24, " WIN ");
                    write(x - 2, 23, amountText(bet + 3 * bet / 2, 9));
                    pay(bet + 3 * bet / 2);
                } else if (total == d) {
                    write(x, 24, " DRAW ");
                    write(x - 2, 23, amountText(bet, 9));
                    ++draws;
                } else if (d < total || d > 21) {
                    write(x, 24, " WIN ");
                    write(x - 2, 23, amountText(2 * bet, 9));
                    pay(2 * bet);
                } else {
                    write(x - 1, 24, " LOSE ");
                    write(x - 3, 23, std::string(10, ' '));
                }
            }
        } else {
            // Split hands get no bonus for a natural: 21 in two cards pays 2 * bet like their
            // other wins.
            const int right = hand.total;
            if (right <= 21) {
                write(x + 4, 22, intToText(right));
                if (right == d) {
                    write(x + 1, 24, " DRAW ");
                    write(x + 1, 23, amountText(bet, 7));
                    ++draws;
                } else if (d < right || d > 21) {
                    write(x + 2, 24, " WIN ");
                    write(x + 1, 23, amountText(2 * bet, 7));
                    pay(2 * bet);
                } else {
                    write(x + 1, 23, std::string(7, ' '));
                    write(x + 1, 24, " LOSE ");
                }
            }
            if (splitTotal <= 21) {
                write(x - 6, 22, intToText(splitTotal));
                if (splitTotal == d) {
                    write(x - 9, 24, "A DRAW ");
                    ++draws;
                } else if (d < splitTotal || d > 21) {
                    write(x - 8, 24, " WIN ");
                    write(x - 9, 23, amountText(2 * bet, 7));
                    pay(2 * bet);
                } else {
                    write(x - 9, 23, std::string(7, ' '));
                    write(x - 9, 24, " LOSE ");
                }
            }
        }
        // Each drawn hand keeps one stake on the table: with a bet of 10, two drawn split hands
        // leave 20, one leaves 10, and none clears the bet.
        seat.bet = static_cast<int16_t>(bet * draws);
        t.chipCount[s][t.handSlot] = seat.chips;
    }
}

}  // namespace dealright
