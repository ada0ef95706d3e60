// Figures of dealright: hands per second of four automatic seats by the
// rules alone (no drawing, no pauses) beside the same with the whole table
// drawn at speed 1 in virtual time, then a soak that checks every seat's
// money after every hand and prints the automatic seats' result per dollar bet.
#include "dealright/program.hpp"
#include "dealright/rules/rules.hpp"
#include "dealright/table/table.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace dealright;

struct Soak {
    long handLimit = 0;
    long hands = 0;
    bool check = false;
    long faults = 0;
    std::array<long, 5> net{};       // balance + chips + bet at the last point
    std::array<int, 5> stake{};      // the bet placed in this deal
    double results = 0, stakes = 0;  // dollars won or lost, dollars bet
    // The seats of one hand share the dealer's cards, so a hand is one sample.
    double handResult = 0, handStake = 0;
    double sumSquares = 0, sumCross = 0, sumStakeSquares = 0;
    long rssAtStart = 0;
};
Soak soak;

long netOf(int s) {
    const Seat& seat = table().seats[s];
    return long{seat.balance} + seat.chips + seat.bet;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void fault(const char* what, int s, long expected, long actual) {
    if (++soak.faults <= 10)
        std::printf("  hand %ld seat %d: %s: expected %ld, found %ld\n", soak.hands + 1, s, what, expected, actual);
}

// What an automatic seat's hand should have brought, from its cards alone.
long refereeResult(int s) {
    const TableState& t = table();
    const HandState& hand = t.hands[s];
    const HandState& dealer = t.hands[0];
    const int stake = soak.stake[s];
    const int total = hand.total, d = dealer.total;  // final best totals
    if (total > 21) return -stake;
    if (total == 21 && hand.twoCards && !(d == 21 && dealer.twoCards)) return naturalWinnings(t.house, stake);
    if (total == d) return 0;
    if (d < total || d > 21) return stake;
    return -stake;
}

void onDealPoint(DealPoint point) {
    TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        const long now = netOf(s);
        switch (point) {
        case DealPoint::DealStart:
            if (soak.check && now != soak.net[s]) fault("money changed between deals", s, soak.net[s], now);
            // A seat that ran out sits out this deal and is made a player again.
            if (seat.empty) setPendingType(seat, PlayerType::Auto);
            break;
        case DealPoint::BetsPlaced:
            if (soak.check && now != soak.net[s]) fault("money changed while betting", s, soak.net[s], now);
            soak.stake[s] = seat.empty ? 0 : seat.bet;
            break;
        case DealPoint::BeforeSettlement: {
            const long lost = t.busted[s] ? soak.stake[s] : 0;
            if (soak.check && now != soak.net[s] - lost)
                fault("money changed in the turns", s, soak.net[s] - lost, now);
            continue;  // settlement is measured from the bets
        }
        case DealPoint::AfterSettlement:
            if (!seat.empty) {
                const long result = now - soak.net[s];
                if (soak.check && result != refereeResult(s)) fault("settlement", s, refereeResult(s), result);
                soak.handResult += static_cast<double>(result);
                soak.handStake += soak.stake[s];
            }
            break;
        case DealPoint::AfterUpkeep: {
            const bool joined = seat.empty && !seat.pendingEmpty;
            const long expected = joined ? 0 : soak.net[s];
            if (soak.check && now != expected) fault("money changed in the upkeep", s, expected, now);
            break;
        }
        }
        soak.net[s] = now;
    }
    if (point == DealPoint::AfterSettlement) {
        const double x = soak.handResult, w = soak.handStake;
        soak.results += x;
        soak.stakes += w;
        soak.sumSquares += x * x;
        soak.sumCross += x * w;
        soak.sumStakeSquares += w * w;
        soak.handResult = soak.handStake = 0;
    }
    if (point == DealPoint::AfterUpkeep) {
        ++soak.hands;
        if (soak.hands == 1000) soak.rssAtStart = residentKb();
        // An input event that changes nothing tells the test backend the run is alive.
        pc::headless::mouse(0);
        if (soak.hands >= soak.handLimit) pc::exitProgram(0);
    }
}

// Title box, seat 4 made automatic, speed 1, PLAY.
void scriptStart() {
    namespace hk = pc::headless;
    hk::install();
    hk::setIdleLimit(0xFFFFFFFFu);
    hk::keys({pc::key::Enter, pc::key::forChar('4'), pc::key::Left, pc::key::Left, pc::key::Left, pc::key::Up,
              pc::key::Enter, pc::key::forChar('3'), pc::key::forChar('1'), pc::key::forChar('7')});
}

double runHands(long hands, bool check) {
    soak = Soak{};
    soak.handLimit = hands;
    soak.check = check;
    setDealHook(onDealPoint);
    scriptStart();
    const auto start = std::chrono::steady_clock::now();
    auto r = pc::headless::run([] { runProgram(); });
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    setDealHook(nullptr);
    if (!r.exited || soak.hands != hands)
        std::printf("run ended early after %ld hands: %s\n", soak.hands, r.failure.c_str());
    return spent.count();
}

// ------------------------------------------------------------ rules alone
// The shuffle the table's window makes when the shoe runs out, without it.
void keepShoeGoing(uint32_t clock) {
    if (shoeUsedUp()) shuffleOrder(clock);
}

// One deal of four automatic seats by the rules, as the program plays it
// without its screens: the same rule calls for the bets, two cards each, the
// turns, the dealer, settlement, upkeep and the history.
void playRulesDeal(uint32_t clock) {
    TableState& t = table();
    for (int s = 1; s <= seatCount; ++s)
        if (t.seats[s].empty) setPendingType(t.seats[s], PlayerType::Auto);
    applyPendingTypes();
    giveNewStakes();
    for (int s = 1; s <= seatCount; ++s) {
        if (t.seats[s].empty) continue;
        const AutomaticBet bet = takeUpAutomaticBet(s);
        for (const int16_t step : {bet.tens, bet.fives, bet.ones}) placeBetStep(t.seats[s], step);
    }
    clearHands();
    for (int round = 0; round < 2; ++round)
        for (int s = 1; s <= seatCount; ++s)
            if (!t.seats[s].empty) {
                dealOpeningCard(s);
                keepShoeGoing(clock);
            }
    for (int card = 0; card < 2; ++card) {
        dealOpeningCard(0);
        keepShoeGoing(clock);
    }
    const HandState& dealer = t.hands[0];
    if (!(dealer.total == 11 && dealer.hasAce)) {
        bool allBusted = true;
        for (int s = 1; s <= seatCount; ++s) {
            if (!t.seats[s].empty) {
                while (automaticDraws(s)) {
                    hitHand(s);
                    keepShoeGoing(clock);
                }
                closeHand(s);
            }
            allBusted = allBusted && t.busted[s];
        }
        if (!allBusted) {
            beginDealerPlay();
            while (dealerDraws(dealer.total, dealer.hasAce)) {
                hitHand(0);
                keepShoeGoing(clock);
            }
        }
    }
    bestTotals();
    for (int s = 1; s <= seatCount; ++s) settleSeat(s);
    if (upkeep()) {
        resetTable();
        shuffleOrder(clock);
        return;
    }
    ++t.handSlot;
    if (t.handSlot > historySlots) rollHistory();
}

double runRulesHands(long hands) {
    resetTable();
    resetShoe();
    for (int s = 1; s <= seatCount; ++s) setPendingType(table().seats[s], PlayerType::Auto);
    shuffleOrder(0);
    const auto start = std::chrono::steady_clock::now();
    for (long hand = 0; hand < hands; ++hand) playRulesDeal(static_cast<uint32_t>(hand));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

}  // namespace

int main(int argc, char** argv) {
    const long speedHands = argc > 1 ? std::atol(argv[1]) : 20000;
    const long soakHands = argc > 2 ? std::atol(argv[2]) : 100000;
    const long rulesHands = argc > 3 ? std::atol(argv[3]) : 5000000;

    const double rulesSeconds = runRulesHands(rulesHands);
    std::printf("dealright: %ld hands of four automatic seats by the rules alone in %.2f s: %.0f hands per second\n",
                rulesHands, rulesSeconds, rulesHands / rulesSeconds);
    const double seconds = runHands(speedHands, false);
    std::printf("dealright: %ld hands of four automatic seats drawn at speed 1 in %.2f s: %.0f hands per second\n",
                speedHands, seconds, speedHands / seconds);

    const double soakSeconds = runHands(soakHands, true);
    const long rssEnd = residentKb();
    const double n = soak.stakes;
    const double perDollar = soak.results / n;
    // Ratio estimate over hands: variance of (result - R * stake).
    const double residual =
        soak.sumSquares - 2 * perDollar * soak.sumCross + perDollar * perDollar * soak.sumStakeSquares;
    const double standardError = std::sqrt(std::max(0.0, residual)) / n;
    std::printf("soak: %ld hands in %.1f s, %ld money faults\n", soak.hands, soakSeconds, soak.faults);
    std::printf("soak: resident memory %ld kB after 1000 hands, %ld kB after %ld (%+ld kB)\n", soak.rssAtStart, rssEnd,
                soak.hands, rssEnd - soak.rssAtStart);
    std::printf("soak: automatic seats won %.0f dollars on %.0f bet: %+.4f per dollar bet, standard error %.4f\n",
                soak.results, soak.stakes, perDollar, standardError);
    return soak.faults == 0 ? 0 : 1;
}
