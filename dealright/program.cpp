// Start-up and the deal loop: betting, the deal, the turns, the dealer,
// settlement and upkeep, one deal after another. The shell is reached from
// the table's key reads through the hook installed here.
#include "dealright/program.hpp"

#include "dealright/rules/drill.hpp"
#include "dealright/rules/rules.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/pc.hpp"

#include <array>

namespace dealright {

namespace {
DealHook dealHook = nullptr;

int speed() { return table().playingSpeed; }

int32_t worth(const Seat& seat) { return int32_t{seat.chips} + seat.bet + seat.balance; }

void callDealHook(DealPoint point) {
    if (dealHook) dealHook(point);
}

void answerTable(ShellCall call) {
    switch (call) {
    case ShellCall::MainMenu: mainMenu(); break;
    case ShellCall::BetHelp: showBetHelp(); break;
    case ShellCall::PlayHelp: showPlayHelp(); break;
    }
}

void startUp() {
    setupToolkit();
    resetTable();
    resetShoe();
    resetCoach();
    resetDrill();
    connectShell();
    screenFlags() = ScreenFlags{};
    hideCursor();
    setupMainMenu();
    buildInstructionPages();
    clearToTable(1, 1, 80, 25);
    showTitleBox();
    mainMenu();
    shuffleShoe();
    screenFlags().gameRunning = true;
}

void playDeal() {
    TableState& t = table();
    applyPendingTypes();
    // A seat that ran out and was made a player again after the upkeep (in
    // the closing message) missed the joining step: it joins now rather than
    // play without money. Nothing else brings a player to a deal with none.
    giveNewStakes();
    callDealHook(DealPoint::DealStart);
    drawBettingScreen();
    t.manualBetMade = false;
    for (int s = 1; s <= seatCount; ++s) {
        if (t.seats[s].empty) continue;
        if (t.seats[s].automatic) {
            automaticBet(s);
        } else {
            manualBet(s);
            t.manualBetMade = true;
        }
    }
    callDealHook(DealPoint::BetsPlaced);
    // The coach follows each manual seat's money through the deal (a bank
    // transfer moves it between chips and balance and changes nothing).
    std::array<int32_t, seatCount + 1> worthBefore{};
    for (int s = 1; s <= seatCount; ++s) worthBefore[s] = worth(t.seats[s]);
    if (!t.manualBetMade) showMessage("Press a key to continue.", static_cast<int16_t>(speed() * 40));
    const bool drilling = drillRecord().enabled;
    DrillPlan drill;
    if (drilling) drill = arrangeDrillDeal();
    dealCards();
    HandState& dealer = t.hands[0];
    const bool dealerNatural = dealer.total == 11 && dealer.hasAce;
    if (drilling) drillDealDone(drill, dealerNatural);
    if (dealerNatural) {
        pc::pause(speed() * 100);
        drawCardFace(27, 2, dealer.firstCard);
        showMessage("Dealer has a NATURAL!", static_cast<int16_t>(speed() * 20));
    } else {
        for (int s = 1; s <= seatCount; ++s) {
            const size_t firstDecision = coachRecord().followedByDecision.size();
            playTurn(s);
            if (drilling) drillTurnPlayed(drill, s, firstDecision);
        }
        bool allBusted = true;
        for (int s = 1; s <= seatCount; ++s) allBusted = allBusted && t.busted[s];
        if (!allBusted) dealerPlay();
    }
    callDealHook(DealPoint::BeforeSettlement);
    settleDeal();
    if (coachRecord().enabled) {
        for (int s = 1; s <= seatCount; ++s)
            if (!t.seats[s].empty && !t.seats[s].automatic) recordSeatResult(s, worth(t.seats[s]) - worthBefore[s]);
    }
    callDealHook(DealPoint::AfterSettlement);
    upkeepOrGameOver();
    callDealHook(DealPoint::AfterUpkeep);
    showMessage("Press a key to continue.", static_cast<int16_t>(speed() * 40));
    ++t.handSlot;
    if (t.handSlot > historySlots) rollHistory();
}
}  // namespace

void upkeepOrGameOver() {
    if (!upkeep()) return;
    drawGameOverScreen();
    pc::pause(3000);
    endProgram();
}

void connectShell() { installShellHook(answerTable); }

void setDealHook(DealHook hook) { dealHook = hook; }

void runProgram() {
    startUp();
    for (;;) playDeal();
}

}  // namespace dealright
