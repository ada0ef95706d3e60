// The drill's choice of hands, its record of the session, and its summary.
#include "dealright/rules/drill.hpp"

#include "dealright/rules/rules.hpp"

#include <algorithm>
#include <cstdint>

namespace dealright {

namespace {
// Arranges the coming deal so that manual seats get hands of a chosen kind, then scores their
// play. arrangeDrillDeal lets planDrill choose ranks from the undealt cards and swaps them to the
// places they will be dealt from. drillDealDone then checks the dealt hands against the plan, and
// drillTurnPlayed reads a seat's decisions from the coach's record. A wrong first decision goes on
// the comingBack list in session, which the next planDrill reads. The three calls share one
// DrillPlan and have to come in that order.
DrillRecord session;

// Indexed by DrillKind, so the order has to follow the enum, with All last.
constexpr std::array<std::string_view, handKinds + 1> kindNames{"hard", "soft", "pairs", "doubles", "all"};
constexpr uint8_t lowestRank = 1, highestRank = 13;
using RankCounts = std::array<int, highestRank + 1>;  // 1..13

int kindIndex(DrillKind kind) { return static_cast<int>(kind); }

// The hand of a cell as the coach sees it: the pair's rank, the total with
// aces as 1 and the ace flag.
Advice optimumOf(Situation s) {
    const uint8_t upRank = s.up;
    switch (s.shape) {
    case HandShape::Pair: return optimumPlay(2 * s.total, s.total == 1, s.total, upRank, true, true);
    // Undoes the 10 that situationOf added: soft 18 goes in as 8 with an ace.
    case HandShape::Soft: return optimumPlay(s.total - 10, true, 0, upRank, true, true);
    case HandShape::Hard: break;
    }
    return optimumPlay(s.total, false, 0, upRank, true, true);
}

// A kind by the hand's shape and total; doubles by the answer given for it.
template <typename Doubles>
bool kindHolds(Situation s, DrillKind kind, Doubles doubles) {
    switch (kind) {
    case DrillKind::Hard: return s.shape == HandShape::Hard && s.total >= 12 && s.total <= 16;
    case DrillKind::Soft: return s.shape == HandShape::Soft && s.total >= 13 && s.total <= 20;
    case DrillKind::Pairs: return s.shape == HandShape::Pair;
    // An up value of 0 means the up card is unknown, and whether a hand doubles cannot be told
    // without it.
    case DrillKind::Doubles: return s.up != 0 && doubles(s);
    case DrillKind::All: break;
    }
    // The loop stops before All, so the recursion goes one level deep.
    for (int k = 0; k < handKinds; ++k)
        if (kindHolds(s, static_cast<DrillKind>(k), doubles)) return true;
    return false;
}

// The cells of the strategy under the house rules in play: which double,
// and how many each kind has (the weight of a fresh hand). Worked out once
// a deal, as the house rules may change between sessions.
constexpr int maxTotal = 21, maxUp = 10;
using CellFlags = std::array<std::array<std::array<bool, maxUp + 1>, maxTotal + 1>, 3>;
// drawRanks may test 13 x 13 x 13 = 2197 rank combinations in one pass. Looking the doubles up
// here spares an optimumPlay call, with the text it builds, for each of them.
struct Cells {
    CellFlags doubling{};
    std::array<int, handKinds> count{};
    bool doubles(Situation s) const { return doubling[static_cast<int>(s.shape)][s.total][s.up]; }
    bool holds(Situation s, DrillKind kind) const {
        return kindHolds(s, kind, [this](Situation c) { return doubles(c); });
    }
};

Cells strategyCells() {
    Cells cells;
    // Some of these combinations match no two-card hand. They do no harm, because lookups use
    // cells that situationOf returned.
    for (int shape = 0; shape < 3; ++shape)
        for (int total = 1; total <= maxTotal; ++total)
            for (int up = 1; up <= maxUp; ++up)
                cells.doubling[shape][total][up] =
                    optimumOf({static_cast<HandShape>(shape), static_cast<uint8_t>(total), static_cast<uint8_t>(up)})
                        .play == Play::Double;
    CellFlags seen{};
    // The second rank starts at the first because the order of the two cards does not change the
    // situation.
    for (uint8_t first = lowestRank; first <= highestRank; ++first)
        for (uint8_t second = first; second <= highestRank; ++second)
            for (uint8_t up = 1; up <= maxUp; ++up) {
                const Situation s = situationOf(first, second, up);
                bool& once = seen[static_cast<int>(s.shape)][s.total][s.up];
                // Different ranks can share a cell, as 10 and 6 or 9 and 7 both make hard 16, and
                // a cell must weigh one. It may still count under two kinds: soft 17 against a 4
                // is both soft and a double.
                if (once) continue;
                once = true;
                for (int k = 0; k < handKinds; ++k) cells.count[k] += cells.holds(s, static_cast<DrillKind>(k)) ? 1 : 0;
            }
    return cells;
}

// Splitting and doubling both take a second stake, so a seat without the chips could not play
// these hands as the strategy wants.
bool needsChips(DrillKind kind) { return kind == DrillKind::Pairs || kind == DrillKind::Doubles; }

struct Ranks {
    uint8_t first = 0, second = 0, up = 0;  // up 0: not placed
};

// Every (up,) first, second of ranks that `fits`, weighted by the ways the
// free cards give it; one drawn. A fixed up rank is already taken from
// `free`; with neither placeUp nor a fixed rank the up card is left out.
template <typename Fits>
std::optional<Ranks> drawRanks(const RankCounts& free, bool placeUp, uint8_t fixedUp, Fits fits,
                               const RandomSource& random) {
    // Counts the ways to take distinct cards, so a rank used twice has one fewer card the second
    // time. With two 8s free, a pair of 8s has 2 x 1 = 2 ways, and none if the up card is to be an
    // 8 as well. A fixed up card is not subtracted, as it has already left the counts.
    auto ways = [&](uint8_t first, uint8_t second, uint8_t up) -> int64_t {
        const int upCards = placeUp ? free[up] : 1;
        const int firstCards = free[first] - (placeUp && first == up ? 1 : 0);
        const int secondCards = free[second] - (first == second ? 1 : 0) - (placeUp && second == up ? 1 : 0);
        if (upCards <= 0 || firstCards <= 0 || secondCards <= 0) return 0;
        return fits(first, second, up) ? int64_t{upCards} * firstCards * secondCards : 0;
    };
    // Without placeUp the up loop runs once, with the fixed rank or with 0 for unknown.
    const uint8_t upLow = placeUp ? lowestRank : fixedUp, upHigh = placeUp ? highestRank : fixedUp;
    int64_t total = 0;
    for (uint8_t up = upLow; up <= upHigh; ++up)
        for (uint8_t first = lowestRank; first <= highestRank; ++first)
            for (uint8_t second = lowestRank; second <= highestRank; ++second) total += ways(first, second, up);
    if (total == 0) return std::nullopt;
    // Subtracting ways until the pick goes below 0 chooses in proportion to them: with ways of 2
    // and 3, picks 0 and 1 take the first combination and 2 to 4 the second.
    int64_t pick = random(static_cast<int>(total - 1));
    for (uint8_t up = upLow; up <= upHigh; ++up)
        for (uint8_t first = lowestRank; first <= highestRank; ++first)
            for (uint8_t second = lowestRank; second <= highestRank; ++second) {
                pick -= ways(first, second, up);
                // A fixed up card is reported as 0 so that planDrill does not claim it a second
                // time.
                if (pick < 0) return Ranks{first, second, placeUp ? up : uint8_t{0}};
            }
    return std::nullopt;
}

struct Claim {
    int place = 0;
    uint8_t rank = 0;
};

// Each claimed rank brought to its place from the nearest card of that rank
// not yet placed; the card it finds there goes where the wanted one was.
std::vector<CardExchange> exchangesFor(std::span<const int16_t> remaining, const std::vector<Claim>& claims) {
    // The swaps are played out on a copy, since a later claim has to see where earlier ones moved
    // the cards. With ranks 5, 9, 1, claiming an ace for place 0 gives the exchange 0 and 2 and
    // leaves 1, 9, 5.
    std::vector<int16_t> cards(remaining.begin(), remaining.end());
    std::vector<bool> placed(cards.size(), false);
    std::vector<CardExchange> exchanges;
    for (const Claim& claim : claims) {
        size_t from = static_cast<size_t>(claim.place);
        if (cardRank(cards[from]) != claim.rank) {
            from = 0;
            while (from < cards.size() && (placed[from] || cardRank(cards[from]) != claim.rank)) ++from;
            if (from == cards.size()) continue;  // the counts never allow it
            std::swap(cards[from], cards[static_cast<size_t>(claim.place)]);
            exchanges.push_back({static_cast<int16_t>(claim.place), static_cast<int16_t>(from)});
        }
        // Marked even when no swap was needed, or a later claim for the same rank could take this
        // card away again.
        placed[static_cast<size_t>(claim.place)] = true;
    }
    return exchanges;
}

std::string countText(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

constexpr std::array<std::string_view, apartReasons> apartTexts{"no such hand left in the shoe",
                                                                "the shoe shuffled during the deal", "a dealer natural",
                                                                "too few chips to double or split"};
}  // namespace

std::string_view drillKindName(DrillKind kind) { return kindNames[kindIndex(kind)]; }

std::optional<DrillKind> drillKindNamed(std::string_view name) {
    for (size_t k = 0; k < kindNames.size(); ++k)
        if (kindNames[k] == name) return static_cast<DrillKind>(k);
    return std::nullopt;
}

Situation situationOf(uint8_t firstRank, uint8_t secondRank, uint8_t upRank) {
    const auto up = static_cast<uint8_t>(upRank == 0 ? 0 : pointValue(upRank));
    // Tested before the soft total, so two aces are a pair of value 1 and not soft 12. Equal ranks
    // are needed: a king and a queen are hard 20.
    if (firstRank == secondRank) return {HandShape::Pair, static_cast<uint8_t>(pointValue(firstRank)), up};
    const int total = pointValue(firstRank) + pointValue(secondRank);
    const bool hasAce = firstRank == 1 || secondRank == 1;
    // An ace and a 6 add up to 7 and become soft 17.
    if (isSoft(total, hasAce)) return {HandShape::Soft, static_cast<uint8_t>(total + 10), up};
    return {HandShape::Hard, static_cast<uint8_t>(total), up};
}

bool ofKind(Situation s, DrillKind kind) {
    // Asks the strategy directly, which suits a single hand; planDrill uses the Cells table for
    // its many tests.
    return kindHolds(s, kind, [](Situation c) { return optimumOf(c).play == Play::Double; });
}

void recordFirstDecision(DrillRecord& record, Situation situation, DrillKind kind, bool followed) {
    // The kind is part of the match, so one situation missed under two kinds has two entries with
    // separate counts.
    auto same = [&](const ComingBack& c) { return c.situation == situation && c.kind == kind; };
    auto found = std::find_if(record.comingBack.begin(), record.comingBack.end(), same);
    if (!followed) {
        if (found == record.comingBack.end()) record.comingBack.push_back({situation, kind, 0});
        else found->rightInARow = 0;
    } else if (found != record.comingBack.end() && ++found->rightInARow >= rightToStop) {
        record.comingBack.erase(found);
    }
}

void recordDealtApart(DrillRecord& record, DealtApart reason) { ++record.apart[static_cast<int>(reason)]; }

DrillPlan planDrill(std::span<const int16_t> remaining, const std::array<DrillSeat, seatCount + 1>& seats,
                    const DrillRecord& record, const RandomSource& random) {
    DrillPlan plan;
    int dealtSeats = 0;
    for (int s = 1; s <= seatCount; ++s) dealtSeats += seats[s].dealt ? 1 : 0;
    // Two cards for each dealt seat and two for the dealer. With fewer left, the planned places
    // would not hold for the whole deal.
    const bool dealFits = remaining.size() >= static_cast<size_t>(2 * dealtSeats + 2);
    // With three seats dealt, places 0 to 2 are the first cards, 3 to 5 the second, 6 the hole
    // card and 7 the up card.
    const int upPlace = 2 * dealtSeats + 1;
    RankCounts free{};
    for (int16_t card : remaining) ++free[cardRank(card)];
    uint8_t upRank = 0;  // placed by an earlier seat's hand
    std::vector<Claim> claims;
    const Cells cells = strategyCells();
    int index = -1;
    for (int s = 1; s <= seatCount; ++s) {
        if (!seats[s].dealt) continue;
        // Automatic seats advance the index too, because they take cards and shift the places of
        // later seats.
        ++index;
        DrilledHand& hand = plan.hands[s];
        hand.manual = seats[s].manual;
        if (!hand.manual) continue;
        if (!dealFits) {
            hand.apart = DealtApart::ShoeShuffled;
            continue;
        }
        std::vector<DrillKind> kinds;
        for (int k = 0; k < handKinds; ++k) {
            const auto kind = static_cast<DrillKind>(k);
            // Under All, a seat short of chips can still be drilled on hard and soft hands; under
            // pairs or doubles it is left with no kind.
            if ((record.kind == DrillKind::All || record.kind == kind) && (seats[s].mayDouble || !needsChips(kind)))
                kinds.push_back(kind);
        }
        if (kinds.empty()) {
            hand.apart = DealtApart::TooFewChips;
            continue;
        }
        auto drilledHere = [&](DrillKind kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };

        // The situations coming back that the free cards can still give.
        std::vector<const ComingBack*> candidates;
        int freshWeight = 0;
        for (DrillKind kind : kinds) freshWeight += cells.count[kindIndex(kind)];
        for (const ComingBack& back : record.comingBack) {
            if (!drilledHere(back.kind)) continue;
            // A listed situation leaves the fresh weight even if the free cards cannot give it
            // now, so it is not weighed as a fresh cell.
            --freshWeight;
            auto isIt = [&](uint8_t a, uint8_t b, uint8_t u) { return situationOf(a, b, u) == back.situation; };
            // Used just to learn whether a draw exists; the constant source spares the real
            // generator a number.
            if (drawRanks(free, upRank == 0, upRank, isIt, [](int) { return 0; })) candidates.push_back(&back);
        }
        // Keeps the range given to random valid when the listed situations use up the whole fresh
        // weight.
        freshWeight = std::max(freshWeight, 1);
        const int backWeight = comebackWeight * static_cast<int>(candidates.size());
        // For hard hands there are 50 cells. With two listed and possible, the weights are 40 and
        // 48, so the pick is 0 to 87: 0 to 19 is the first, 20 to 39 the second and 40 upwards a
        // fresh hand.
        const int pick = random(backWeight + freshWeight - 1);

        std::optional<Ranks> ranks;
        if (pick < backWeight) {
            const ComingBack& back = *candidates[static_cast<size_t>(pick / comebackWeight)];
            auto isIt = [&](uint8_t a, uint8_t b, uint8_t u) { return situationOf(a, b, u) == back.situation; };
            ranks = drawRanks(free, upRank == 0, upRank, isIt, random);
            hand.kind = back.kind;
            hand.comesBack = true;
        } else {
            // A fresh hand: for doubles its up card too, unless placed already.
            auto fitsKind = [&cells](DrillKind kind) {
                return
                    [&cells, kind](uint8_t a, uint8_t b, uint8_t u) { return cells.holds(situationOf(a, b, u), kind); };
            };
            auto draw = [&](DrillKind kind, const RandomSource& source) {
                // Other kinds do not depend on the up card, so it is left to the shoe unless an
                // earlier seat fixed it.
                const bool placeUp = kind == DrillKind::Doubles && upRank == 0;
                return drawRanks(free, placeUp, upRank, fitsKind(kind), source);
            };
            std::vector<DrillKind> possible;
            for (DrillKind kind : kinds)
                if (draw(kind, [](int) { return 0; })) possible.push_back(kind);
            if (!possible.empty()) {
                // Kinds that can be dealt are equally likely here, whatever their number of cells.
                const int which = possible.size() == 1 ? 0 : random(static_cast<int>(possible.size()) - 1);
                hand.kind = possible[static_cast<size_t>(which)];
                ranks = draw(hand.kind, random);
            }
        }
        if (!ranks) {
            hand.apart = DealtApart::NoSuchHand;
            continue;
        }
        hand.drilled = true;
        if (ranks->up != 0) {
            // The up card is now fixed for the seats that follow. It leaves the free counts, as do
            // the two hand cards below, so no later seat can claim a card already spoken for.
            upRank = ranks->up;
            --free[upRank];
            claims.push_back({upPlace, upRank});
        }
        --free[ranks->first];
        --free[ranks->second];
        claims.push_back({index, ranks->first});
        claims.push_back({dealtSeats + index, ranks->second});
    }
    plan.exchanges = exchangesFor(remaining, claims);
    return plan;
}

void applyDrillPlan(std::span<int16_t> remaining, const DrillPlan& plan) {
    // The offsets hold for the same run of cards the plan was made from, and the swaps have to
    // keep their order because later ones build on earlier ones.
    for (const CardExchange& e : plan.exchanges)
        std::swap(remaining[static_cast<size_t>(e.place)], remaining[static_cast<size_t>(e.from)]);
}

std::vector<std::string> drillSummary(const DrillRecord& record) {
    std::vector<std::string> lines;
    for (int k = 0; k < handKinds; ++k) {
        const DrillTally& tally = record.tallies[k];
        // A hand may have been played without a decision; percentOf then gives 0%.
        if (tally.hands == 0) continue;
        lines.push_back("Drill " + std::string(kindNames[k]) + ": " + countText(tally.hands, "hand") + ", " +
                        countText(tally.decisions, "decision") + ", " + std::to_string(tally.followed) + " followed (" +
                        std::to_string(percentOf(tally.followed, tally.decisions)) + "%)");
    }
    int apart = 0;
    for (int count : record.apart) apart += count;
    if (apart > 0) lines.push_back("Dealt as they came: " + countText(apart, "hand"));
    for (int r = 0; r < apartReasons; ++r)
        if (record.apart[r] > 0)
            lines.push_back("  " + std::to_string(record.apart[r]) + " x " + std::string(apartTexts[r]));
    return lines;
}

// ------------------------------------------------ the session on table()
void setDrill(std::optional<DrillKind> kind) {
    session.enabled = kind.has_value();
    if (kind) {
        session.kind = *kind;
        // Turning the drill off leaves coaching as it was.
        setCoaching(true);
    }
}

void resetDrill() {
    const DrillRecord settings = session;
    session = DrillRecord{};
    session.enabled = settings.enabled;
    session.kind = settings.kind;
}

const DrillRecord& drillRecord() { return session; }

DrillPlan arrangeDrillDeal() {
    TableState& t = table();
    std::array<DrillSeat, seatCount + 1> seats{};
    // Stands in for a hand not yet dealt, so that mayDouble comes down to whether the chips cover
    // the bet.
    HandState twoCards;
    twoCards.twoCards = true;
    for (int s = 1; s <= seatCount; ++s) {
        const Seat& seat = t.seats[s];
        seats[s] = {!seat.empty, !seat.empty && !seat.automatic, mayDouble(twoCards, seat)};
    }
    // lastIndex is itself a card to deal, hence the 1 added: from 10 to 51 there are 42 cards. The
    // span views the shoe's own order, so the swaps change it in place.
    const std::span<int16_t> remaining(t.order.data() + t.nextIndex,
                                       static_cast<size_t>(t.lastIndex + 1 - t.nextIndex));
    DrillPlan plan = planDrill(remaining, seats, session, randomBelowOrEqual);
    applyDrillPlan(remaining, plan);
    return plan;
}

void drillDealDone(DrillPlan& plan, bool dealerNatural) {
    const TableState& t = table();
    for (int s = 1; s <= seatCount; ++s) {
        DrilledHand& hand = plan.hands[s];
        if (!hand.manual) continue;
        if (hand.drilled) {
            const HandState& cards = t.hands[s];
            hand.situation = situationOf(cards.firstCard.rank, cards.secondCard.rank, t.hands[0].secondCard.rank);
            // Checked before the dealer's natural, so a hand spoiled by a shuffle is counted under
            // that reason even when both apply.
            if (!ofKind(hand.situation, hand.kind)) {
                hand.drilled = false;
                hand.apart = DealtApart::ShoeShuffled;
            } else if (dealerNatural) {
                hand.drilled = false;
                hand.apart = DealtApart::DealerNatural;
            }
        }
        // Also counts the hands planDrill gave up on, since planning just notes the reason. A
        // second call for the same deal would count them again.
        if (!hand.drilled) recordDealtApart(session, hand.apart);
    }
}

void drillTurnPlayed(const DrillPlan& plan, int seat, size_t firstDecision) {
    const DrilledHand& hand = plan.hands[seat];
    if (!hand.drilled) return;
    const std::vector<bool>& followed = coachRecord().followedByDecision;
    DrillTally& tally = session.tallies[kindIndex(hand.kind)];
    ++tally.hands;
    // Later decisions of the turn count in the tally, but the first alone decides whether the
    // situation comes back.
    for (size_t d = firstDecision; d < followed.size(); ++d) {
        ++tally.decisions;
        tally.followed += followed[d] ? 1 : 0;
    }
    // A turn without decisions counts as a hand but leaves the comingBack list as it was.
    if (firstDecision < followed.size())
        recordFirstDecision(session, hand.situation, hand.kind, followed[firstDecision]);
}

}  // namespace dealright
