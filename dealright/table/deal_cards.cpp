// The cards of a deal dealt round the table, and the GAME OVER screen.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
int speed() { return table().playingSpeed; }
}  // namespace

void drawGameOverScreen() {
    table().bettingScreenShown = false;
    clearToTable(1, 1, 80, 25);
    printAt(25, 10, colour::Red, colour::LightGrey, "\xDA" + std::string(28, '\xC4') + "\xBF");
    printAt(25, 11, colour::Red, colour::LightGrey, "\xB3" + std::string(28, ' ') + "\xB3");
    printAt(25, 12, colour::Red, colour::LightGrey, "\xC0" + std::string(28, '\xC4') + "\xD9");
    printAt(35, 11, colour::Black, colour::Cyan, "GAME OVER");
    printAt(24, 11, colour::DarkGrey, colour::Black, "\xDB");
    printAt(24, 12, colour::DarkGrey, colour::Black, "\xDB");
    printAt(24, 13, colour::DarkGrey, colour::Black, std::string(30, '\xDB'));
}

void dealCards() {
    TableState& t = table();
    const int slot = t.handSlot;
    drawDealTable();
    for (int p = 0; p <= seatCount; ++p) {
        t.hands[p].total = 0;
        t.hands[p].hasAce = false;
        t.hands[p].twoCards = true;
    }
    for (int s = 1; s <= seatCount; ++s) {
        t.splitHands[s] = SplitHandState{};
        t.busted[s] = false;
    }
    for (int round = 0; round < 2; ++round) {
        for (int s = 1; s <= seatCount; ++s) {
            const int x = (round == 0 ? 91 : 89) - 20 * s;
            if (t.seats[s].empty) {
                if (round == 0) historyCards(s, slot).clear();
            } else {
                DealtCard dealt = dealCard(s);
                if (round == 0) {
                    t.hands[s].firstCard = dealt.card;
                    historyCards(s, slot).clear();
                } else {
                    t.hands[s].secondCard = dealt.card;
                }
                appendCardText(historyCards(s, slot), dealt.label);
                animateSeatCard(x, round == 0 ? 13 : 12, dealt.card, showMenuKey);
            }
            dissolveCard(x, 2, colour::Green);
        }
    }
    pc::pause(speed() * 300);
    DealtCard hole = dealCard(0);
    t.hands[0].firstCard = hole.card;
    historyCards(0, slot).clear();
    appendCardText(historyCards(0, slot), hole.label);
    drawCardBack(26, 1);
    drawCardShadow(26, 1);
    pc::pause(speed() * 300);
    drawCardBack(27, 2);
    clearToTable(26, 1, 34, 1);
    clearToTable(26, 2, 26, 8);
    pc::pause(speed() * 300);
    DealtCard up = dealCard(0);
    t.hands[0].secondCard = up.card;
    appendCardText(historyCards(0, slot), up.label);
    animateDealerCard(37, up.card, showPlayKeys);
    pc::pause(speed() * 30);
}

}  // namespace dealright
