/*
 * Runs one deal of blackjack from the bets to the closing message and looks after the seats' money
 * between deals. playDeal is the driver: bets, two cards each, the seats' turns, the dealer,
 * settlement, upkeep, then the next history slot. The steps share table(): dealCards clears the
 * per-deal state and leaves totals with aces as 1, which the test for a natural relies on and
 * settleDeal later converts. startUp has to come first, because it resets the table and shuffles
 * the shoe.
 */
#include "dealright/engine/engine.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

namespace dealright {

namespace {
DealHook dealHook = nullptr;

int speed() { return table().playingSpeed; }

// The stake is booked as a debt, so chips plus balance starts at zero and later shows the seat's
// net result.
void newStake(Seat& seat) {
    seat.chips = startingChips;
    seat.balance = -startingChips;
}

void showGameOver() {
    drawGameOverScreen();
    pc::pause(3000);
    endProgram();
}
}  // namespace

void drawGameOverScreen() {
    table().bettingScreenShown = false;
    clearToTable(1, 1, 80, 25);
    printAt(25, 10, 4, 7, "\xDA" + std::string(28, '\xC4') + "\xBF");
    printAt(25, 11, 4, 7, "\xB3" + std::string(28, ' ') + "\xB3");
    printAt(25, 12, 4, 7, "\xC0" + std::string(28, '\xC4') + "\xD9");
    printAt(35, 11, 0, 3, "GAME OVER");
    // The shadow lies one column left of the frame and one row below it: the frame spans columns
    // 25 to 54, the bottom strip 24 to 53.
    printAt(24, 11, 8, 0, "\xDB");
    printAt(24, 12, 8, 0, "\xDB");
    printAt(24, 13, 8, 0, std::string(30, '\xDB'));
}

void setDealHook(DealHook hook) { dealHook = hook; }

void callDealHook(DealPoint point) {
    if (dealHook) dealHook(point);
}

void startUp() {
    TableState& t = table();
    setupToolkit();
    resetTable();
    resetShoe();
    t.gameRunning = 0;
    hideCursor();
    setupMainMenu();
    buildInstructionPages();
    clearToTable(1, 1, 80, 25);
    showTitleBox();
    mainMenu();
    // The shoe is sized from deckCount, so it is shuffled only after the first visit to the menu.
    shuffleShoe();
    t.gameRunning = 1;
}

void dealCards() {
    TableState& t = table();
    const int slot = t.handSlot;
    drawDealTable();
    for (int p = 0; p <= seatCount; ++p) {
        t.hands[p].total = 0;
        t.hands[p].hasAce = 0;
        t.hands[p].twoCards = 1;
    }
    for (int s = 1; s <= seatCount; ++s) {
        t.splitHands[s] = SplitHandState{};
        t.busted[s] = 0;
    }
    for (int round = 0; round < 2; ++round) {
        for (int s = 1; s <= seatCount; ++s) {
            // Seats run from right to left: seat 1 gets its first card at column 71 and seat 4 at
            // column 11, the second card two columns further left.
            const int x = (round == 0 ? 91 : 89) - 20 * s;
            if (t.seats[s].empty) {
                if (round == 0) t.cardText[s][slot].clear();
            } else {
                DealtCard dealt = dealCard(s);
                if (round == 0) {
                    t.hands[s].firstCard = dealt.card;
                    t.cardText[s][slot].clear();
                } else {
                    t.hands[s].secondCard = dealt.card;
                }
                appendCardText(t.cardText[s][slot], dealt.label);
                animateSeatCard(x, round == 0 ? 13 : 12, dealt.card, showMenuKey);
            }
            dissolveCard(x, 2, 2);
        }
    }
    pc::pause(speed() * 300);
    // The hole card goes into the dealer's total at once although only its back is drawn, so
    // playDeal can recognise a natural before any turn.
    DealtCard hole = dealCard(0);
    t.hands[0].firstCard = hole.card;
    t.cardText[0][slot].clear();
    appendCardText(t.cardText[0][slot], hole.label);
    drawCardBack(26, 1);
    drawCardShadow(26, 1);
    pc::pause(speed() * 300);
    drawCardBack(27, 2);
    clearToTable(26, 1, 34, 1);
    clearToTable(26, 2, 26, 8);
    pc::pause(speed() * 300);
    DealtCard up = dealCard(0);
    t.hands[0].secondCard = up.card;
    appendCardText(t.cardText[0][slot], up.label);
    animateDealerCard(37, up.card, showPlayKeys);
    pc::pause(speed() * 30);
}

// Returns at the first seat not marked to leave. A broke seat that upkeep has not reached yet
// still holds the game open until its own pass marks it and checks again.
void gameOverCheck() {
    const TableState& t = table();
    for (int s = 1; s <= seatCount; ++s)
        if (!t.seats[s].pendingEmpty) return;
    showGameOver();
}

void upkeep() {
    TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        // A leaving seat is cashed out first: its chips and any bet held over from a draw go back
        // into the balance.
        if (seat.pendingEmpty && !seat.empty) {
            seat.balance = static_cast<int16_t>(seat.balance + seat.chips + seat.bet);
            seat.chips = 0;
            seat.bet = 0;
        }
        if (seat.empty && !seat.pendingEmpty) newStake(seat);
        // A bet left standing after a draw keeps a seat without chips in the game.
        if (seat.chips == 0 && seat.bet == 0) {
            seat.pendingAutomatic = 0;
            seat.pendingEmpty = 1;
            gameOverCheck();
        }
        if (seat.chips > chipCap) {
            seat.balance = static_cast<int16_t>(seat.balance + seat.chips - chipCap);
            seat.chips = chipCap;
        }
    }
}

void rollHistory() {
    TableState& t = table();
    for (int slot = 1; slot < historySlots; ++slot) {
        // Copying down from slot 1 upwards drops the oldest hand. The last slot keeps its old
        // values until the next deal overwrites them.
        for (int p = 0; p <= seatCount; ++p) t.cardText[p][slot] = t.cardText[p][slot + 1];
        for (int s = 1; s <= seatCount; ++s) t.chipCount[s][slot] = t.chipCount[s][slot + 1];
    }
    ++t.firstHandNumber;
    t.handSlot = historySlots;
}

void playDeal() {
    TableState& t = table();
    applyPendingTypes();
    // A seat that ran out and was made a player again after the upkeep (in
    // the closing message) missed the joining step: it joins now rather than
    // play without money. Nothing else brings a player to a deal with none.
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        if (!seat.empty && seat.chips == 0 && seat.bet == 0) newStake(seat);
    }
    callDealHook(DealPoint::DealStart);
    drawBettingScreen();
    t.manualBetMade = 0;
    for (int s = 1; s <= seatCount; ++s) {
        if (t.seats[s].empty) continue;
        if (t.seats[s].automatic) {
            automaticBet(s);
        } else {
            manualBet(s);
            t.manualBetMade = 1;
        }
    }
    callDealHook(DealPoint::BetsPlaced);
    if (!t.manualBetMade) showMessage("Press a key to continue.", static_cast<int16_t>(speed() * 40));
    dealCards();
    HandState& dealer = t.hands[0];
    // Aces still count 1 here, so an ace and a ten-card make 11. Against a natural no seat takes a
    // turn, but settlement still runs.
    if (dealer.total == 11 && dealer.hasAce) {
        pc::pause(speed() * 100);
        drawCardFace(27, 2, dealer.firstCard);
        showMessage("Dealer has a NATURAL!", static_cast<int16_t>(speed() * 20));
    } else {
        for (int s = 1; s <= seatCount; ++s) playTurn(s);
        bool allBusted = true;
        for (int s = 1; s <= seatCount; ++s) allBusted = allBusted && t.busted[s];
        if (!allBusted) dealerPlay();
    }
    callDealHook(DealPoint::BeforeSettlement);
    settleDeal();
    callDealHook(DealPoint::AfterSettlement);
    upkeep();
    callDealHook(DealPoint::AfterUpkeep);
    showMessage("Press a key to continue.", static_cast<int16_t>(speed() * 40));
    ++t.handSlot;
    if (t.handSlot > historySlots) rollHistory();
}

}  // namespace dealright
