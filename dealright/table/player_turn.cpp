// A seat's turn: the automatic drawing, or the manual seat's keys for hit,
// stand, double and split, the split hands, and the strategy hints.
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

#include <cctype>

namespace dealright {

namespace {
// Carries a seat from its first decision to its closed hand. An automatic seat draws as long as
// automaticDraws allows; a manual seat goes through a key loop, and P on a pair passes the turn to
// playSplit, which plays the right hand, then the left, and closes both itself. Each card is first
// taken into the shared table state and then animated, and the hands are held by reference, so the
// totals tested are the current ones. The advice is worked out before a play is carried out, from
// the hand the player saw.
constexpr int16_t hintTimeout_100ms = 40;  // four seconds whatever the speed
// Two seconds, counted in the 100 ms steps of showMessage.
constexpr int16_t coachTimeout_100ms = 20;

// With --coach: a decision that leaves the optimum says, before it is
// carried out, what the optimum was. keyLine comes back after F10 in it.
void coach(const Advice& optimum, Play played, void (*keyLine)()) {
    // With the coach off, recordDecision isn't even called. When it returns true there is nothing
    // to say.
    if (!coachRecord().enabled || recordDecision(optimum, played)) return;
    const std::string text = "Optimum: " + std::string(playName(optimum.play)) + " - " + optimum.situation;
    // showMessage has already run the menu by the time it returns F10, so only the key line is
    // missing.
    if (showMessage(text, coachTimeout_100ms) == keycode::F10) keyLine();
}

int speed() { return table().playingSpeed; }

void clearRow25() { clearToTable(1, 25, 80, 25); }

// The waiting card passes over the dealer's cards for seats 2 and 3.
void redrawDealerCards(int seat, bool upCardAlways) {
    const HandState& dealer = table().hands[0];
    if (seat == 2 || upCardAlways) drawCardFace(37, waitingCardRow, dealer.secondCard);
    // The dealer's first card is still hidden during the seats' turns, so its back is drawn and
    // not its face.
    if (seat == 3) drawCardBack(27, waitingCardRow);
}

void splitBox(int x, int foreground, int background, int style) {
    drawBorder(x, betBoxTop, x + 8, betBoxBottom, foreground, background, style);
}

void markSplitBust(int x) {
    framedBox(x, betBoxTop, x + 8, betBoxBottom, colour::LightGrey, colour::Red, frame::Double);
    printAt(x + 1, betBoxMiddle, colour::Red, colour::LightGrey, "BUSTED!");
}

// One split hand played from the keys at column x: hits land one row above
// the last card.
void playSplitHand(int seat, SplitSide side, int x, bool aces) {
    const TableState& t = table();
    // The right hand lives in hands, the left one in splitHands. The references stay tied to the
    // chosen hand while hits change it.
    const uint8_t& total = side == SplitSide::Right ? t.hands[seat].total : t.splitHands[seat].total;
    const bool& hasAce = side == SplitSide::Right ? t.hands[seat].hasAce : t.splitHands[seat].hasAce;
    splitBox(x, colour::Black, colour::LightGreen, frame::Single);
    int row = seatCardRow - 1;
    // Split aces skip the keys altogether: each keeps just the one card that playSplit dealt to
    // it.
    while (!aces) {
        KeyCode key = readKey();
        if (key == keycode::F10) openMenuFromTable(showHitStandKeys);
        const bool hitKey = key == keycode::Space || key == keycode::LeftButton;
        const bool standKey = key == keycode::Enter || key == keycode::RightButton;
        if (hitKey || standKey)
            coach(optimumPlay(total, hasAce, 0, t.hands[0].secondCard.rank, false, false),
                  hitKey ? Play::Hit : Play::Stand, showHitStandKeys);
        if (hitKey) {
            DealtCard dealt = keepShoeGoing(hitSplitHand(seat, side));
            // The row moves up before the card is shown, and animateSeatCard lands one row below
            // what it is given. The first hit therefore passes seatCardRow - 3 and lies on
            // seatCardRow - 2.
            --row;
            animateSeatCard(x, row - 1, dealt.card, showHitStandKeys);
            drawSplitLabel(x, row, dealt.card);
        }
        if (standKey || splitHandBusted(seat, side)) break;
    }
    splitBox(x, colour::Black, colour::Green, frame::Single);
    if (splitHandBusted(seat, side)) markSplitBust(x);
}

// Splits seat s's pair and plays both hands; returns the column where the
// waiting card was left.
int playSplit(int seat, int cardColumn) {
    const TableState& t = table();
    const int c = splitColumn(seat), left = c - splitHandGap;
    clearRow25();
    showHitStandKeys();
    clearToTable(left, seatCardRow - 1, c + 9, betBoxBottom);
    // Made before splitPair runs; both boxes show this one text, as each hand plays for the same
    // stake.
    const std::string stake = padCentre("$" + intToText(t.seats[seat].bet), 7, ' ');
    splitBox(left, colour::Black, colour::Green, frame::Single);
    splitBox(c, colour::Black, colour::Green, frame::Single);
    printAt(left + 1, betBoxMiddle, colour::Black, colour::LightGrey, stake);
    printAt(c + 1, betBoxMiddle, colour::Black, colour::LightGrey, stake);
    splitPair(seat);

    // Copies, so the test for aces further down doesn't depend on what the dealing has done to the
    // hands.
    const Card first = t.hands[seat].firstCard, second = t.hands[seat].secondCard;
    drawCardFace(c, seatCardRow, first);
    drawSplitLabel(c, seatCardRow, first);
    drawCardFace(left, seatCardRow, second);
    drawSplitLabel(left, seatCardRow, second);
    dissolveCard(cardColumn, waitingCardRow, colour::Green);

    // Both halves get their second card before either is played. The waiting card slides from the
    // right column to the left one in between.
    DealtCard dealt = keepShoeGoing(hitSplitHand(seat, SplitSide::Right));
    animateSeatCard(c, seatCardRow - 2, dealt.card, showHitStandKeys);
    drawSplitLabel(c, seatCardRow - 1, dealt.card);
    for (int x = c; x > left; --x) slideWaitingCard(x);
    dealt = keepShoeGoing(hitSplitHand(seat, SplitSide::Left));
    animateSeatCard(left, seatCardRow - 2, dealt.card, showHitStandKeys);
    drawSplitLabel(left, seatCardRow - 1, dealt.card);
    dissolveCard(left, waitingCardRow, colour::Green);
    // The dealer's cards are put back before the waiting card is drawn at the right-hand column,
    // so that it ends up on top of them.
    redrawDealerCards(seat, false);
    drawCardBack(c, waitingCardRow);

    const bool aces = first.rank == 1;
    playSplitHand(seat, SplitSide::Right, c, aces);
    for (int x = c; x > left; --x) slideWaitingCard(x);
    playSplitHand(seat, SplitSide::Left, left, aces);
    dissolveCard(left, waitingCardRow, colour::Green);
    // The waiting card has now crossed to the left for a second time, so the dealer's face-up card
    // is redrawn whatever the seat.
    redrawDealerCards(seat, true);
    closeSplitHands(seat);
    return left;
}
}  // namespace

void showHints(int seat) {
    const HandState& hand = table().hands[seat];
    // A pair gets two messages, first the advice on the pair and then the one on the total. Other
    // hands get only the second.
    if (hand.twoCards && hand.firstCard.rank == hand.secondCard.rank)
        showMessage(pairAdvice(hand.firstCard.rank), hintTimeout_100ms);
    showMessage(totalAdvice(hand.total, hand.hasAce), hintTimeout_100ms);
}

void playTurn(int seat) {
    TableState& t = table();
    const Seat& s = t.seats[seat];
    const HandState& hand = t.hands[seat];
    if (s.empty) return;
    const bool manual = !s.automatic;
    if (manual) {
        showPlayKeys();
    } else {
        clearRow25();
        showMenuKey();
    }
    const int boxLeft = seatColumn(seat), boxRight = betBoxRight(seat);
    int cardColumn = seatColumn(seat);
    int cardRow = seatCardRow - 3;  // the first hit lies at seatCardRow - 2
    drawBorder(boxLeft, betBoxTop, boxRight, betBoxBottom, colour::Black, colour::LightGreen, frame::Double);
    drawCardBack(cardColumn, waitingCardRow);
    pc::pause(speed() * 300);

    // One hit for both kinds of seat. The card lands at cardRow + 1, then the next place moves up
    // one row and left two columns, and the waiting card follows in two single steps. After two
    // hits cardColumn is 4 less than at the start.
    auto hit = [&] {
        DealtCard dealt = keepShoeGoing(hitHand(seat));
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
                // The message's key replaces the D, so the tests below see what was pressed during
                // the message, or 0.
                key = showMessage(" Doubling The Bet.. ", 15);
                // Shows the bet as doubleBet has left it.
                writeBetBox(seat);
            }
            if (upper(key) == 'P' && maySplit(hand, s)) {
                coach(optimumFor(seat), Play::Split, showPlayKeys);
                // The waiting card was left in another column, and the dissolve at the end needs
                // to know where.
                cardColumn = playSplit(seat, cardColumn);
                split = true;
                break;
            }
            const bool hitKey = key == keycode::Space || key == keycode::LeftButton;
            const bool standKey = key == keycode::Enter || key == keycode::RightButton;
            // The double has already been recorded, so the card that comes with it is not judged
            // as a second decision.
            if ((hitKey || standKey) && !t.doubled[seat])
                coach(optimumFor(seat), hitKey ? Play::Hit : Play::Stand, showPlayKeys);
            // After a double the card comes without a further key, and the next line ends the
            // turn, so the hand gets exactly one.
            if (hitKey || t.doubled[seat]) hit();
            if (standKey || hand.total > 21 || t.doubled[seat]) break;
        }
    }

    // playSplit has closed its two hands and drawn their boxes; closing here as well would treat
    // the seat as one hand.
    if (!split) {
        drawBorder(boxLeft, betBoxTop, boxRight, betBoxBottom, colour::Black, colour::Green, frame::Single);
        if (closeHand(seat)) {
            framedBox(boxLeft, betBoxTop, boxRight, betBoxBottom, colour::LightGrey, colour::Red, frame::Double);
            printAt(betTextColumn(seat), betBoxMiddle, colour::Red, colour::LightGrey, " BUSTED !! ");
        }
        // Drawn last, so it replaces the frame of the BUSTED box too and the seat no longer looks
        // active.
        drawBorder(boxLeft, betBoxTop, boxRight, betBoxBottom, colour::Black, colour::Green, frame::Double);
    }
    dissolveCard(cardColumn, waitingCardRow, colour::Green);
    redrawDealerCards(seat, false);
}

}  // namespace dealright
