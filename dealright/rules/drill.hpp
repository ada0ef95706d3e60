// The drill: a manual seat dealt, again and again, hands of one kind where
// the strategy is hard, taken from the shoe itself. The rule that chooses
// them is a pure function of the cards not yet dealt, the kind, the
// session's record and a random source: it only says which of those cards
// to exchange, so the shoe stays a shoe (every card dealt once a shuffle,
// the count exact) and the table deals as ever.
#pragma once

#include "dealright/rules/table_state.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dealright {

// A hand is drawn under one of the first four; All draws one of them a hand.
enum class DrillKind : uint8_t { Hard, Soft, Pairs, Doubles, All };
constexpr int handKinds = 4;
// "hard", "soft", "pairs", "doubles", "all".
std::string_view drillKindName(DrillKind kind);
std::optional<DrillKind> drillKindNamed(std::string_view name);

// A cell of the strategy: a two-card hand and the dealer's up card.
enum class HandShape : uint8_t { Hard, Soft, Pair };
struct Situation {
    HandShape shape = HandShape::Hard;
    uint8_t total = 0;  // the hard or soft total; a pair's card value (1 aces, 10 ten-cards)
    uint8_t up = 0;     // the up card's value: 1 an ace, 10 a ten-card
    bool operator==(const Situation&) const = default;
};
// Ranks 1..13; an up rank of 0 leaves the up card out (up 0).
Situation situationOf(uint8_t firstRank, uint8_t secondRank, uint8_t upRank);
// hard: hard 12-16, no pair; soft: soft 13-20; pairs: any pair; doubles:
// the optimum is DOUBLE (a seat that may double and split); all: any of them.
bool ofKind(Situation situation, DrillKind kind);

// Why a manual seat's hand was dealt as it came.
enum class DealtApart : uint8_t { NoSuchHand, ShoeShuffled, DealerNatural, TooFewChips };
constexpr int apartReasons = 4;

// A situation played wrong, until it has been played right often enough.
struct ComingBack {
    Situation situation;
    DrillKind kind = DrillKind::Hard;  // the kind it was drawn under
    uint8_t rightInARow = 0;
};
struct DrillTally {
    int hands = 0;
    int decisions = 0;
    int followed = 0;
};
struct DrillRecord {
    bool enabled = false;
    DrillKind kind = DrillKind::All;
    std::vector<ComingBack> comingBack;  // in the order first played wrong
    std::array<DrillTally, handKinds> tallies{};
    std::array<int, apartReasons> apart{};
};

// What comes back: a drilled hand whose first decision left the optimum
// puts its situation on the list; each time that situation is dealt again,
// a right first decision counts towards taking it off and a wrong one
// starts the count again; `rightToStop` right in a row take it off. While
// on the list, a situation weighs `comebackWeight` when the next hand is
// chosen, against one for each other cell of the kind (a fresh hand).
constexpr int comebackWeight = 20;
constexpr int rightToStop = 2;
void recordFirstDecision(DrillRecord& record, Situation situation, DrillKind kind, bool followed);
void recordDealtApart(DrillRecord& record, DealtApart reason);

// The seats as the coming deal finds them.
struct DrillSeat {
    bool dealt = false;      // takes part in the deal
    bool manual = false;     // a manual seat: drilled
    bool mayDouble = false;  // chips enough to double or split its bet
};
struct DrilledHand {
    bool manual = false;
    bool drilled = false;  // false for a manual seat: dealt as it came, for `apart`
    DealtApart apart = DealtApart::NoSuchHand;
    DrillKind kind = DrillKind::Hard;  // drawn under
    bool comesBack = false;
    Situation situation;  // as dealt, once the deal is done
};
// Offsets into the cards to come, exchanged in order.
struct CardExchange {
    int16_t place = 0;
    int16_t from = 0;
};
struct DrillPlan {
    std::vector<CardExchange> exchanges;
    std::array<DrilledHand, seatCount + 1> hands{};  // 1..4
};
// A uniform number in 0..highest.
using RandomSource = std::function<int(int highest)>;

// The next deal's manual hands from `remaining` (the cards from the next to
// deal to the last), dealt as the table deals: every seat's first card, every
// seat's second card, the hole card, the up card. A seat is given a
// situation coming back or a fresh hand of the kind; for doubles and for a
// situation coming back its up card is placed too, which later seats of the
// deal then keep to.
DrillPlan planDrill(std::span<const int16_t> remaining, const std::array<DrillSeat, seatCount + 1>& seats,
                    const DrillRecord& record, const RandomSource& random);
void applyDrillPlan(std::span<int16_t> remaining, const DrillPlan& plan);

// "Drill soft: 12 hands, 15 decisions, 11 followed (73%)" for each kind
// played, then "Dealt as they came: 3 hands" and a line for each reason,
// "  2 x a dealer natural".
std::vector<std::string> drillSummary(const DrillRecord& record);

// ------------------------------------------------ the session on table()
// A kind turns the drill on, and the coach with it; nullopt turns it off.
void setDrill(std::optional<DrillKind> kind);
// A new session: everything but the kind and `enabled` cleared.
void resetDrill();
const DrillRecord& drillRecord();
// Before the deal: plans it from table() with the shoe's generator and
// makes the exchanges in the shoe.
DrillPlan arrangeDrillDeal();
// After the deal: a hand that is not of its kind (the shoe was shuffled
// during the deal) or that meets a dealer natural counts as dealt apart.
void drillDealDone(DrillPlan& plan, bool dealerNatural);
// After seat s's turn: its decisions from the coach's `firstDecision` on.
void drillTurnPlayed(const DrillPlan& plan, int seat, size_t firstDecision);

}  // namespace dealright
