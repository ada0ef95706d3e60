// The dealer's play on the table, and every hand's result and payment shown.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
std::string amountText(int amount, int width) { return padCentre("$" + intToText(amount), width, ' '); }

void write(int column, int row, std::string_view text) { printAt(column, row, colour::Black, colour::LightGrey, text); }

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
    if (dealer.total <= 16) {
        dealer.twoCards = false;
        int column = 50;
        while (dealerDraws(dealer.total, dealer.hasAce)) {
            DealtCard dealt = dealCard(0);
            appendCardText(historyCards(0, t.handSlot), dealt.label);
            animateDealerCard(column, dealt.card, showMenuKey);
            column = nextDealerColumn(column);
        }
    }
    if (dealer.total > 21) {
        framedBox(6, 2, 18, 4, colour::LightGrey, colour::Red, frame::Double);
        printAt(7, 3, colour::Red, colour::LightGrey, " BUSTED !! ");
    }
}

void settleDeal() {
    TableState& t = table();
    bestTotals();
    const int d = t.hands[0].total;
    if (d <= 21) {
        framedBox(4, 2, 22, 4, colour::Black, colour::LightGrey, frame::Double);
        printAt(6, 3, colour::Black, colour::Cyan, " Dealer has " + intToText(d) + " ");
    }
    for (int s = 1; s <= seatCount; ++s) {
        if (t.seats[s].empty) {
            historyChips(s, t.handSlot) = 0;
            continue;
        }
        const SeatSettlement r = settleSeat(s);
        const int x = 91 - 20 * s;
        const int bet = r.bet;
        if (r.splitTotal == 0) {
            if (r.outcome != Outcome::Busted) write(x + 2, 22, intToText(r.total));
            switch (r.outcome) {
                case Outcome::Natural:
                    write(x, 24, " WIN ");
                    write(x - 2, 23, amountText(bet + 3 * bet / 2, 9));
                    break;
                case Outcome::Draw:
                    write(x, 24, " DRAW ");
                    write(x - 2, 23, amountText(bet, 9));
                    break;
                case Outcome::Win:
                    write(x, 24, " WIN ");
                    write(x - 2, 23, amountText(2 * bet, 9));
                    break;
                case Outcome::Lose:
                    write(x - 1, 24, " LOSE ");
                    write(x - 3, 23, std::string(10, ' '));
                    break;
                case Outcome::Busted: break;
            }
            continue;
        }
        // A split: the right hand, then the left.
        if (r.outcome != Outcome::Busted) write(x + 4, 22, intToText(r.total));
        switch (r.outcome) {
            case Outcome::Draw:
                write(x + 1, 24, " DRAW ");
                write(x + 1, 23, amountText(bet, 7));
                break;
            case Outcome::Win:
            case Outcome::Natural:
                write(x + 2, 24, " WIN ");
                write(x + 1, 23, amountText(2 * bet, 7));
                break;
            case Outcome::Lose:
                write(x + 1, 23, std::string(7, ' '));
                write(x + 1, 24, " LOSE ");
                break;
            case Outcome::Busted: break;
        }
        if (r.splitOutcome != Outcome::Busted) write(x - 6, 22, intToText(r.splitTotal));
        switch (r.splitOutcome) {
            case Outcome::Draw: write(x - 9, 24, "A DRAW "); break;
            case Outcome::Win:
            case Outcome::Natural:
                write(x - 8, 24, " WIN ");
                write(x - 9, 23, amountText(2 * bet, 7));
                break;
            case Outcome::Lose:
                write(x - 9, 23, std::string(7, ' '));
                write(x - 9, 24, " LOSE ");
                break;
            case Outcome::Busted: break;
        }
    }
}

}  // namespace dealright
