// One deal's rules: the dealer's drawing, doubles and splits, the money of
// settlement, and the upkeep between deals.
#include "dealright/rules/rules.hpp"

namespace dealright {

namespace {
void newStake(Seat& seat) {
    seat.chips = startingChips;
    seat.balance = -startingChips;
}

bool everySeatLeaving() {
    const TableState& t = table();
    for (int s = 1; s <= seatCount; ++s)
        if (!t.seats[s].pendingEmpty) return false;
    return true;
}
}  // namespace

bool dealerDraws(int total, bool hasAce) {
    return total <= 16 && !(hasAce && total + 10 >= 17 && total + 10 <= 21);
}

bool mayDouble(const HandState& hand, const Seat& seat) { return hand.twoCards && seat.chips >= seat.bet; }

bool maySplit(const HandState& hand, const Seat& seat) {
    return hand.twoCards && hand.firstCard.rank == hand.secondCard.rank && seat.chips >= seat.bet;
}

void doubleBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    t.doubled[seat] = true;
    s.chips = static_cast<int16_t>(s.chips - s.bet);
    s.bet = static_cast<int16_t>(2 * s.bet);
}

Outcome outcomeOf(int total, bool natural, int dealerTotal) {
    if (total > 21) return Outcome::Busted;
    if (natural) return Outcome::Natural;
    if (total == dealerTotal) return Outcome::Draw;
    if (dealerTotal < total || dealerTotal > 21) return Outcome::Win;
    return Outcome::Lose;
}

void bestTotals() {
    TableState& t = table();
    for (HandState& hand : t.hands) hand.total = static_cast<uint8_t>(bestTotal(hand.total, hand.hasAce));
    for (SplitHandState& hand : t.splitHands)
        if (hand.total > 0) hand.total = static_cast<uint8_t>(bestTotal(hand.total, hand.hasAce));
}

SeatSettlement settleSeat(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    const HandState& dealer = t.hands[0];
    const bool dealerNatural = dealer.total == 21 && dealer.twoCards;
    const HandState& hand = t.hands[seat];
    SeatSettlement result;
    result.bet = s.bet;
    result.total = hand.total;
    result.splitTotal = t.splitHands[seat].total;
    const bool natural = result.splitTotal == 0 && hand.total == 21 && hand.twoCards && !dealerNatural;
    result.outcome = outcomeOf(hand.total, natural, dealer.total);
    result.splitOutcome = result.splitTotal == 0 ? Outcome::Busted : outcomeOf(result.splitTotal, false, dealer.total);
    int draws = 0;
    for (const Outcome outcome : {result.outcome, result.splitOutcome}) {
        if (outcome == Outcome::Natural) s.chips = static_cast<int16_t>(s.chips + s.bet + 3 * s.bet / 2);
        if (outcome == Outcome::Win) s.chips = static_cast<int16_t>(s.chips + 2 * s.bet);
        if (outcome == Outcome::Draw) ++draws;
    }
    s.bet = static_cast<int16_t>(s.bet * draws);
    historyChips(seat, t.handSlot) = s.chips;
    return result;
}

void applyPendingTypes() {
    TableState& t = table();
    for (int k = 1; k <= seatCount; ++k) {
        Seat& s = t.seats[static_cast<size_t>(k)];
        s.automatic = s.pendingAutomatic;
        s.empty = s.pendingEmpty;
        t.doubled[static_cast<size_t>(k)] = false;
    }
}

void giveNewStakes() {
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = table().seats[s];
        if (!seat.empty && seat.chips == 0 && seat.bet == 0) newStake(seat);
    }
}

bool upkeep() {
    TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        if (seat.pendingEmpty && !seat.empty) {
            seat.balance = static_cast<int16_t>(seat.balance + seat.chips + seat.bet);
            seat.chips = 0;
            seat.bet = 0;
        }
        if (seat.empty && !seat.pendingEmpty) newStake(seat);
        if (seat.chips == 0 && seat.bet == 0) {
            seat.pendingAutomatic = false;
            seat.pendingEmpty = true;
            if (everySeatLeaving()) return true;
        }
        if (seat.chips > chipCap) {
            seat.balance = static_cast<int16_t>(seat.balance + seat.chips - chipCap);
            seat.chips = chipCap;
        }
    }
    return false;
}

void rollHistory() {
    TableState& t = table();
    // Slot 1 becomes slot 100, to be written by the next hand.
    t.historyStart = static_cast<int16_t>((t.historyStart + 1) % historySlots);
    ++t.firstHandNumber;
    t.handSlot = historySlots;
}

}  // namespace dealright
