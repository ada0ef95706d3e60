// One deal's rules: the dealer's drawing, doubles and splits, the money of
// settlement, and the upkeep between deals.
#include "dealright/rules/rules.hpp"

namespace dealright {

namespace {
// Carries the table through a deal: clears and deals hands, doubles and splits bets, then settles
// them and readies the seats for the next deal. The functions share the state behind table(),
// where position 0 is the dealer and seats start at 1. During play totals count aces as 1, and
// bestTotals has to raise them before settleSeat compares them. upkeep has to run before
// applyPendingTypes, since it finds arriving and leaving seats by the difference between the
// current and pending flags.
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

void clearHands() {
    TableState& t = table();
    for (int p = 0; p <= seatCount; ++p) {
        HandState& hand = t.hands[p];
        hand.total = 0;
        hand.hasAce = false;
        hand.twoCards = true;
        hand.firstCard = hand.secondCard = Card{};
        historyHand(p, t.handSlot) = KeptCards{};
    }
    for (int s = 1; s <= seatCount; ++s) {
        // A split total of 0 is how settleSeat knows that the seat did not split.
        t.splitHands[s] = SplitHandState{};
        t.busted[s] = false;
    }
}

bool dealerDraws(int total, bool hasAce) {
    const int best = bestTotal(total, hasAce);
    // An ace and a 6 make a soft 17, which draws only under the house rule; a 10 and a 7 stand.
    return best <= 16 || (best == 17 && isSoft(total, hasAce) && table().house.dealerHitsSoft17);
}

void beginDealerPlay() {
    HandState& dealer = table().hands[0];
    // hitHand leaves the dealer's flag alone, so it is cleared here. Otherwise a 21 reached by
    // drawing would pass for a natural in settleSeat.
    if (dealer.total <= 16) dealer.twoCards = false;
}

bool mayDouble(const HandState& hand, const Seat& seat) { return hand.twoCards && seat.chips >= seat.bet; }

bool maySplit(const HandState& hand, const Seat& seat) {
    return hand.twoCards && hand.firstCard.rank == hand.secondCard.rank && seat.chips >= seat.bet;
}

void doubleBet(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    t.doubled[seat] = true;
    // The chips go first, while bet still holds the old stake: 50 chips and a bet of 10 become 40
    // and 20.
    s.chips = static_cast<int16_t>(s.chips - s.bet);
    s.bet = static_cast<int16_t>(2 * s.bet);
}

DealtCard dealOpeningCard(int position) {
    TableState& t = table();
    HandState& hand = t.hands[position];
    // clearHands left both cards blank; a card dealt has rank 1 or more.
    const bool first = hand.firstCard.rank == 0;
    const DealtCard dealt = takeCard(hand.total, hand.hasAce);
    (first ? hand.firstCard : hand.secondCard) = dealt.card;
    keepCard(historyHand(position, t.handSlot), dealt.card);
    return dealt;
}

DealtCard hitHand(int position) {
    TableState& t = table();
    HandState& hand = t.hands[position];
    if (position != 0) hand.twoCards = false;
    const DealtCard dealt = takeCard(hand.total, hand.hasAce);
    keepCard(historyHand(position, t.handSlot), dealt.card);
    return dealt;
}

void splitPair(int seat) {
    TableState& t = table();
    Seat& s = t.seats[seat];
    HandState& right = t.hands[seat];
    SplitHandState& left = t.splitHands[seat];
    // Stakes the second hand. The bet field stays the stake of one hand, and settleSeat pays both
    // sides from it. Two 8s become a right and a left total of 8.
    s.chips = static_cast<int16_t>(s.chips - s.bet);
    right.total = static_cast<uint8_t>(pointValue(right.firstCard.rank));
    right.hasAce = right.firstCard.rank == 1;
    left.total = static_cast<uint8_t>(pointValue(right.secondCard.rank));
    left.hasAce = right.secondCard.rank == 1;
}

DealtCard hitSplitHand(int seat, SplitSide side) {
    TableState& t = table();
    if (side == SplitSide::Right) return takeCard(t.hands[seat].total, t.hands[seat].hasAce);
    return takeCard(t.splitHands[seat].total, t.splitHands[seat].hasAce);
}

bool splitHandBusted(int seat, SplitSide side) {
    const TableState& t = table();
    return (side == SplitSide::Right ? t.hands[seat].total : t.splitHands[seat].total) > 21;
}

bool closeHand(int seat) {
    TableState& t = table();
    if (t.hands[seat].total <= 21) return false;
    // Aces already count 1, so no ace can rescue the hand. With the bet gone, settleSeat has
    // nothing to pay or carry over.
    t.seats[seat].bet = 0;
    t.busted[seat] = true;
    return true;
}

bool closeSplitHands(int seat) {
    TableState& t = table();
    // One busted side leaves the seat in play, as the other can still win.
    if (splitHandBusted(seat, SplitSide::Right) && splitHandBusted(seat, SplitSide::Left)) t.busted[seat] = true;
    return t.busted[seat];
}

// The order of the tests decides: a busted hand loses even if the dealer busts too, and a natural
// beats a dealer's 21 made with more cards. settleSeat passes false for natural when the dealer
// has one, so two naturals draw.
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
    if (s.empty) {
        historyChips(seat, t.handSlot) = 0;
        return SeatSettlement{.empty = true};
    }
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
    // Payment includes the stake, so a bet of 10 that wins pays 20. A draw pays 0 because its
    // stake stays on the table. Both calls have to come before s.bet is rewritten below.
    auto paid = [&](Outcome outcome) {
        if (outcome == Outcome::Natural) return s.bet + naturalWinnings(t.house, s.bet);
        if (outcome == Outcome::Win) return 2 * s.bet;
        return 0;
    };
    result.paid = paid(result.outcome);
    result.splitPaid = paid(result.splitOutcome);
    s.chips = static_cast<int16_t>(s.chips + result.paid + result.splitPaid);
    const int draws = (result.outcome == Outcome::Draw) + (result.splitOutcome == Outcome::Draw);
    // Drawn stakes carry over: from a bet of 10, one draw leaves 10, two drawn split hands leave
    // 20 and no draw leaves 0.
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
        // A drawn bet still on the table counts as money, so a seat with no chips but a bet gets
        // no new stake.
        if (!seat.empty && seat.chips == 0 && seat.bet == 0) newStake(seat);
    }
}

bool upkeep() {
    TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        Seat& seat = t.seats[s];
        if (seat.pendingEmpty && !seat.empty) {
            // The balance began at minus the starting chips, so cashing in chips and bet leaves
            // the net result of the stay.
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
            // Chips above the cap are moved, not lost: 50 over the cap adds 50 to the balance.
            seat.balance = static_cast<int16_t>(seat.balance + seat.chips - chipCap);
            seat.chips = chipCap;
        }
    }
    return false;
}

// Turns a ring by advancing its start, so the kept hands need no copying.
void rollHistory() {
    TableState& t = table();
    // Slot 1 becomes slot 100, to be written by the next hand.
    t.historyStart = static_cast<int16_t>((t.historyStart + 1) % historySlots);
    ++t.firstHandNumber;
    t.handSlot = historySlots;
}

}  // namespace dealright
