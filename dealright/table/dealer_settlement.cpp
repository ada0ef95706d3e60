// The dealer's play on the table, and every hand's result and payment shown.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
// Plays the dealer's hand to its end, then settles each seat against it and writes the results
// into the bet boxes. dealerPlay has to come first, since settleDeal shows the dealer's total from
// the same shared hand. The outcomes and amounts come from settleSeat; the code here only chooses
// their place and wording. BUSTED boxes drawn earlier are left standing.
std::string amountText(int amount, int width) { return padCentre("$" + intToText(amount), width, ' '); }

void write(int column, int row, std::string_view text) { printAt(column, row, colour::Black, colour::LightGrey, text); }

// The next place of a dealer's drawn card: 50, 60, 70, then 5, 15, 25, ...
int nextDealerColumn(int column) { return column + 10 > 70 ? 5 : column + 10; }
}  // namespace

void dealerPlay() {
    const TableState& t = table();
    // A reference, so the loop below sees the new total after each hitHand(0). A copy would never
    // change and the loop would not end.
    const HandState& dealer = t.hands[0];
    clearToTable(1, 25, 80, 25);
    showMenuKey();
    pc::pause(t.playingSpeed * 300);
    // Turns the first card over at the place where dealCards laid its back.
    drawCardFace(27, 2, dealer.firstCard);
    pc::pause(t.playingSpeed * 300);
    beginDealerPlay();
    int column = 50;
    while (dealerDraws(dealer.total, dealer.hasAce)) {
        DealtCard dealt = keepShoeGoing(hitHand(0));
        animateDealerCard(column, dealt.card, showMenuKey);
        // The fourth drawn card starts again from the left, at column 5, because a step past 70
        // would leave the row.
        column = nextDealerColumn(column);
    }
    if (dealer.total > 21) {
        framedBox(6, 2, 18, 4, colour::LightGrey, colour::Red, frame::Double);
        printAt(7, 3, colour::Red, colour::LightGrey, " BUSTED !! ");
    }
}

void settleDeal() {
    const TableState& t = table();
    // Has to run before the total is read, so that d is the final figure.
    bestTotals();
    const int d = t.hands[0].total;
    // Above 21 the dealer's BUSTED box from dealerPlay stays instead.
    if (d <= 21) {
        framedBox(4, 2, 22, 4, colour::Black, colour::LightGrey, frame::Double);
        printAt(6, 3, colour::Black, colour::Cyan, " Dealer has " + intToText(d) + " ");
    }
    for (int s = 1; s <= seatCount; ++s) {
        const SeatSettlement r = settleSeat(s);
        if (r.empty) continue;
        const int x = firstCardColumn(s);
        const int bet = r.bet;
        const int totalRow = betBoxTop, amountRow = betBoxMiddle, resultRow = betBoxBottom;
        // A split total of 0 means the seat was not split, since a split hand holds cards and so
        // has a total above 0.
        if (r.splitTotal == 0) {
            // A busted hand gets no text at all, because playTurn has already put BUSTED into this
            // box.
            if (r.outcome != Outcome::Busted) write(x + 2, totalRow, intToText(r.total));
            switch (r.outcome) {
            case Outcome::Natural:
            case Outcome::Win:
                write(x, resultRow, " WIN ");
                write(x - 2, amountRow, amountText(r.paid, 9));
                break;
            case Outcome::Draw:
                write(x, resultRow, " DRAW ");
                // A draw shows the stake itself, a win shows what was paid.
                write(x - 2, amountRow, amountText(bet, 9));
                break;
            case Outcome::Lose:
                write(x - 1, resultRow, " LOSE ");
                // Blanks ten cells from x - 3, which wipes the stake that was shown there.
                write(x - 3, amountRow, std::string(10, ' '));
                break;
            case Outcome::Busted: break;
            }
            continue;
        }
        // A split: the right hand, then the left.
        if (r.outcome != Outcome::Busted) write(x + 4, totalRow, intToText(r.total));
        switch (r.outcome) {
        case Outcome::Draw:
            write(x + 1, resultRow, " DRAW ");
            write(x + 1, amountRow, amountText(bet, 7));
            break;
        case Outcome::Win:
        case Outcome::Natural:
            write(x + 2, resultRow, " WIN ");
            write(x + 1, amountRow, amountText(r.paid, 7));
            break;
        case Outcome::Lose:
            write(x + 1, amountRow, std::string(7, ' '));
            write(x + 1, resultRow, " LOSE ");
            break;
        case Outcome::Busted: break;
        }
        // The left hand has its own total, outcome and payment, so one half can win while the
        // other loses. Its texts start at x - 9 to x - 6, those of the right hand at x + 1 to x +
        // 4.
        if (r.splitOutcome != Outcome::Busted) write(x - 6, totalRow, intToText(r.splitTotal));
        switch (r.splitOutcome) {
        case Outcome::Draw: write(x - 9, resultRow, "A DRAW "); break;
        case Outcome::Win:
        case Outcome::Natural:
            write(x - 8, resultRow, " WIN ");
            write(x - 9, amountRow, amountText(r.splitPaid, 7));
            break;
        case Outcome::Lose:
            write(x - 9, amountRow, std::string(7, ' '));
            write(x - 9, resultRow, " LOSE ");
            break;
        case Outcome::Busted: break;
        }
    }
}

}  // namespace dealright
