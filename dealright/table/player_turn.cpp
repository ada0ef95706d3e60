// A seat's turn: the automatic drawing, or the manual seat's keys for hit,
// stand, double and split, the split hands, and the strategy hints.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

#include <cctype>

namespace dealright {

namespace {
constexpr int16_t hintTimeout_100ms = 40;  // four seconds whatever the speed
constexpr int16_t coachTimeout_100ms = 20;

// With --coach: a decision that leaves the optimum says, before it is
// carried out, what the optimum was. keyLine comes back after F10 in it.
void coach(const Advice& optimum, Play played, void (*keyLine)()) {
    if (!coachRecord().enabled || recordDecision(optimum, played)) return;
    const std::string text = "Optimum: " + std::string(playName(optimum.play)) + " - " + optimum.situation;
    if (showMessage(text, coachTimeout_100ms) == keycode::F10) keyLine();
}

int speed() { return table().playingSpeed; }

void clearRow25() { clearToTable(1, 25, 80, 25); }

// The waiting card passes over the dealer's cards for seats 2 and 3.
void redrawDealerCards(int seat, bool upCardAlways) {
    const HandState& dealer = table().hands[0];
    if (seat == 2 || upCardAlways) drawCardFace(37, 2, dealer.secondCard);
    if (seat == 3) drawCardBack(27, 2);
}

void markSplitBust(int x) {
    framedBox(x, 22, x + 8, 24, colour::LightGrey, colour::Red, frame::Double);
    printAt(x + 1, 23, colour::Red, colour::LightGrey, "BUSTED!");
}

// One split hand played from the keys: hits land one row above the last card.
void playSplitHand(int x, uint8_t& total, bool& hasAce, bool aces) {
    drawBorder(x, 22, x + 8, 24, colour::Black, colour::LightGreen, frame::Single);
    int row = 13;
    while (!aces) {
        KeyCode key = readKey();
        if (key == keycode::F10) openMenuFromTable(showHitStandKeys);
        const bool hitKey = key == keycode::Space || key == keycode::LeftButton;
        const bool standKey = key == keycode::Enter || key == keycode::RightButton;
        if (hitKey || standKey)
            coach(optimumPlay(total, hasAce, 0, table().hands[0].secondCard.rank, false, false),
                  hitKey ? Play::Hit : Play::Stand, showHitStandKeys);
        if (hitKey) {
            DealtCard dealt = dealCardInto(total, hasAce);
            --row;
            animateSeatCard(x, row - 1, dealt.card, showHitStandKeys);
            drawSplitLabel(x, row, dealt.card);
        }
        if (standKey || total > 21) break;
    }
    drawBorder(x, 22, x + 8, 24, colour::Black, colour::Green, frame::Single);
    if (total > 21) markSplitBust(x);
}

// Splits seat s's pair; returns the column where the waiting card was left.
int splitPair(int seat, int cardColumn) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    HandState& hand = t.hands[seat];
    SplitHandState& left = t.splitHands[seat];
    const int c = 92 - 20 * seat;
    clearRow25();
    showHitStandKeys();
    clearToTable(c - 10, 13, c + 9, 24);
    const std::string stake = padCentre("$" + intToText(s.bet), 7, ' ');
    drawBorder(c - 10, 22, c - 2, 24, colour::Black, colour::Green, frame::Single);
    drawBorder(c, 22, c + 8, 24, colour::Black, colour::Green, frame::Single);
    printAt(c - 9, 23, colour::Black, colour::LightGrey, stake);
    printAt(c + 1, 23, colour::Black, colour::LightGrey, stake);
    s.chips = static_cast<int16_t>(s.chips - s.bet);

    const Card first = hand.firstCard, second = hand.secondCard;
    hand.total = static_cast<uint8_t>(pointValue(first.rank));
    hand.hasAce = first.rank == 1;
    drawCardFace(c, 14, first);
    drawSplitLabel(c, 14, first);
    left.total = static_cast<uint8_t>(pointValue(second.rank));
    left.hasAce = second.rank == 1;
    drawCardFace(c - 10, 14, second);
    drawSplitLabel(c - 10, 14, second);
    dissolveCard(cardColumn, 2, colour::Green);

    DealtCard dealt = dealCardInto(hand.total, hand.hasAce);
    animateSeatCard(c, 12, dealt.card, showHitStandKeys);
    drawSplitLabel(c, 13, dealt.card);
    for (int x = c; x > c - 10; --x) slideWaitingCard(x);
    dealt = dealCardInto(left.total, left.hasAce);
    animateSeatCard(c - 10, 12, dealt.card, showHitStandKeys);
    drawSplitLabel(c - 10, 13, dealt.card);
    dissolveCard(c - 10, 2, colour::Green);
    redrawDealerCards(seat, false);
    drawCardBack(c, 2);

    const bool aces = first.rank == 1;
    playSplitHand(c, hand.total, hand.hasAce, aces);
    for (int x = c; x > c - 10; --x) slideWaitingCard(x);
    playSplitHand(c - 10, left.total, left.hasAce, aces);
    dissolveCard(c - 10, 2, colour::Green);
    redrawDealerCards(seat, true);
    if (hand.total > 21 && left.total > 21) t.busted[seat] = true;
    return c - 10;
}
}  // namespace

void showHints(int seat) {
    const HandState& hand = table().hands[seat];
    if (hand.twoCards && hand.firstCard.rank == hand.secondCard.rank)
        showMessage(pairAdvice(hand.firstCard.rank), hintTimeout_100ms);
    showMessage(totalAdvice(hand.total, hand.hasAce), hintTimeout_100ms);
}

void playTurn(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    HandState& hand = t.hands[seat];
    if (s.empty) return;
    const bool manual = !s.automatic;
    if (manual) {
        showPlayKeys();
    } else {
        clearRow25();
        showMenuKey();
    }
    const int boxLeft = 87 - 20 * seat, boxRight = 99 - 20 * seat;
    int cardColumn = 87 - 20 * seat;
    int cardRow = 11;
    drawBorder(boxLeft, 22, boxRight, 24, colour::Black, colour::LightGreen, frame::Double);
    drawCardBack(cardColumn, 2);
    pc::pause(speed() * 300);

    auto hit = [&] {
        hand.twoCards = false;
        DealtCard dealt = dealCard(seat);
        appendCardText(historyCards(seat, t.handSlot), dealt.label);
        // The manual seat's key line, not the menu key, comes back after F10 here.
        animateSeatCard(cardColumn, cardRow, dealt.card, manual ? showPlayKeys : showMenuKey);
        --cardRow;
        slideWaitingCard(cardColumn);
        slideWaitingCard(cardColumn - 1);
        cardColumn -= 2;
    };

    bool split = false;
    if (!manual) {
        while (automaticDraws(seat)) hit();
    } else {
        for (;;) {
            KeyCode key = readKey();
            if (key == keycode::F1) callShell(ShellCall::PlayHelp);
            if (key == keycode::F10) openMenuFromTable(showPlayKeys);
            auto upper = [](KeyCode k) { return k < 128 ? static_cast<KeyCode>(std::toupper(k)) : k; };
            if (upper(key) == 'H') showHints(seat);
            if (upper(key) == 'D' && mayDouble(hand, s)) {
                coach(optimumFor(seat), Play::Double, showPlayKeys);
                doubleBet(seat);
                key = showMessage(" Doubling The Bet.. ", 15);
                writeBetBox(seat);
            }
            if (upper(key) == 'P' && maySplit(hand, s)) {
                coach(optimumFor(seat), Play::Split, showPlayKeys);
                cardColumn = splitPair(seat, cardColumn);
                split = true;
                break;
            }
            const bool hitKey = key == keycode::Space || key == keycode::LeftButton;
            const bool standKey = key == keycode::Enter || key == keycode::RightButton;
            if ((hitKey || standKey) && !t.doubled[seat])
                coach(optimumFor(seat), hitKey ? Play::Hit : Play::Stand, showPlayKeys);
            if (hitKey || t.doubled[seat]) hit();
            if (standKey || hand.total > 21 || t.doubled[seat]) break;
        }
    }

    if (!split) {
        drawBorder(boxLeft, 22, boxRight, 24, colour::Black, colour::Green, frame::Single);
        if (hand.total > 21) {
            framedBox(boxLeft, 22, boxRight, 24, colour::LightGrey, colour::Red, frame::Double);
            printAt(88 - 20 * seat, 23, colour::Red, colour::LightGrey, " BUSTED !! ");
            s.bet = 0;
            t.busted[seat] = true;
        }
        drawBorder(boxLeft, 22, boxRight, 24, colour::Black, colour::Green, frame::Double);
    }
    dissolveCard(cardColumn, 2, colour::Green);
    redrawDealerCards(seat, false);
}

}  // namespace dealright
