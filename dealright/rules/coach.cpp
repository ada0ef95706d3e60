// The coach: the optimum play of a manual seat's hand from the strategy's
// own rules, the record of every decision against it, and the session's
// summary.
#include "dealright/rules/rules.hpp"

#include <algorithm>
#include <cstdlib>

namespace dealright {

namespace {
// Finds the best play for a hand, compares it with the play made and turns the tally into text.
// optimumFor reads a seat's hand and the dealer's up card from table() as they stand, so it has to
// run before the play changes the hand. Its Advice goes to recordDecision with the play made.
// Decisions and money gather in the one CoachRecord held here, from which coachSummary builds its
// lines.
CoachRecord record;

bool upBetween(uint8_t upRank, int low, int high) { return upRank >= low && upRank <= high; }

// A pair refused here is judged by its total instead: two 5s are a 10 and may double. Tens and
// aces as up cards lie outside the ranges below, so just aces and 8s split against them.
bool pairSplits(uint8_t pairRank, uint8_t upRank) {
    switch (pairRank) {
    case 1:
    case 8: return true;
    case 2:
    case 3:
    case 6:
    case 7: return upBetween(upRank, 2, 7);
    case 9: return upBetween(upRank, 2, 6) || upRank == 8 || upRank == 9;
    default: return false;  // 4s, 5s and tens
    }
}

// The total counts aces as 1, so an ace and a 7 arrive as 8 and are judged as soft 18. A hand
// whose ace cannot count 11 goes on to the hard totals.
bool totalDoubles(int total, bool hasAce, uint8_t upRank, const HouseRules& rules) {
    if (isSoft(total, hasAce)) {
        const int soft = bestTotal(total, hasAce);
        if (soft >= 13 && soft <= 16) return upBetween(upRank, 4, 6);
        if (soft == 17) return upBetween(upRank, 3, 6);
        // A dealer who hits a soft 17 busts more often from a low up card:
        // a soft 18 doubles on a 2 too, a soft 19 on a 6.
        if (soft == 18) return upBetween(upRank, rules.dealerHitsSoft17 ? 2 : 3, 6);
        if (soft == 19) return rules.dealerHitsSoft17 && upRank == 6;
        return false;
    }
    if (total == 11) return true;
    if (total == 10 || total == 9) return upBetween(upRank, 2, 9);
    return false;
}

// As the strategy groups them: ten, jack, queen and king are one up card.
std::string upCardText(uint8_t upRank) {
    if (upRank == 1) return "an ace";
    if (isTen(upRank)) return "a ten-card";
    return (upRank == 8 ? "an " : "a ") + std::to_string(upRank);
}

std::string situationText(int total, bool hasAce, uint8_t pairRank, uint8_t upRank) {
    std::string hand;
    if (pairRank == 1) hand = "pair of aces";
    else if (pairRank != 0) hand = "pair of " + std::to_string(pointValue(pairRank)) + "s";
    else if (isSoft(total, hasAce)) hand = "soft " + std::to_string(bestTotal(total, hasAce));
    else hand = "hard " + std::to_string(total);
    return hand + " against " + upCardText(upRank);
}
}  // namespace

std::string_view playName(Play play) {
    switch (play) {
    case Play::Hit: return "HIT";
    case Play::Stand: return "STAND";
    case Play::Double: return "DOUBLE";
    case Play::Split: return "SPLIT";
    }
    return "";
}

Advice optimumPlay(int total, bool hasAce, uint8_t pairRank, uint8_t upRank, bool doubleAllowed, bool splitAllowed) {
    Advice advice;
    // Without leave to split, the pair is dropped from the wording as well as the play: two 8s
    // become hard 16.
    const uint8_t pair = splitAllowed ? pairRank : 0;
    advice.situation = situationText(total, hasAce, pair, upRank);
    // Split and double come before the draw rule, which has an answer for any hand and would hide
    // them.
    if (pair != 0 && pairSplits(pair, upRank)) advice.play = Play::Split;
    else if (doubleAllowed && totalDoubles(total, hasAce, upRank, table().house)) advice.play = Play::Double;
    else advice.play = automaticDrawsFor(total, hasAce, upRank) ? Play::Hit : Play::Stand;
    return advice;
}

Advice optimumFor(int seat) {
    const TableState& t = table();
    const uint8_t upRank = t.hands[0].secondCard.rank;
    const HandState& hand = t.hands[seat];
    const Seat& s = t.seats[seat];
    // Ranks are compared, not values, so a ten and a king are no pair.
    const uint8_t pairRank = hand.twoCards && hand.firstCard.rank == hand.secondCard.rank ? hand.firstCard.rank : 0;
    return optimumPlay(hand.total, hand.hasAce, pairRank, upRank, mayDouble(hand, s), maySplit(hand, s));
}

void setCoaching(bool on) { record.enabled = on; }

void resetCoach() {
    // Saved first, because the fresh record would reset the switch along with the counts.
    const bool enabled = record.enabled;
    record = CoachRecord{};
    record.enabled = enabled;
}

const CoachRecord& coachRecord() { return record; }

bool recordDecision(const Advice& optimum, Play played) {
    ++record.decisions;
    // One entry a decision, in order: the size before a seat's turn is the index of that turn's
    // first decision, which drillTurnPlayed relies on.
    record.followedByDecision.push_back(played == optimum.play);
    if (played == optimum.play) {
        ++record.followed;
        return true;
    }
    // The play made is not part of the match, so different wrong plays in one situation add to the
    // same departure.
    auto same = [&](const Departure& d) { return d.situation == optimum.situation && d.optimum == optimum.play; };
    auto found = std::find_if(record.departures.begin(), record.departures.end(), same);
    if (found == record.departures.end()) record.departures.push_back({optimum.situation, optimum.play, 1});
    else ++found->count;
    return false;
}

// Rounds to the nearest whole percent without floating point: 2 of 3 gives (400 + 3) / 6 = 67. A
// whole of 0 gives 0 instead of dividing by zero.
int percentOf(int part, int whole) { return whole == 0 ? 0 : (200 * part + whole) / (2 * whole); }

void recordSeatResult(int seat, int32_t result) {
    record.moneyResult[seat] += result;
    ++record.handsPlayed[seat];
}

std::vector<std::string> coachSummary() {
    std::vector<std::string> lines;
    const int n = record.decisions, m = record.followed;
    lines.push_back(std::to_string(n) + (n == 1 ? " decision, " : " decisions, ") + std::to_string(m) +
                    " followed the optimum strategy (" + std::to_string(percentOf(m, n)) + "%)");
    // Sorting a copy leaves the record in order of first occurrence, and the stable sort keeps
    // that order among equal counts.
    std::vector<Departure> departures = record.departures;
    std::stable_sort(departures.begin(), departures.end(),
                     [](const Departure& a, const Departure& b) { return a.count > b.count; });
    if (!departures.empty()) lines.push_back("Departures, most frequent first:");
    for (size_t i = 0; i < departures.size() && i < 10; ++i)
        lines.push_back("  " + std::to_string(departures[i].count) + " x " + departures[i].situation + ": optimum " +
                        std::string(playName(departures[i].optimum)));
    for (int s = 1; s <= seatCount; ++s) {
        if (record.handsPlayed[s] == 0) continue;
        const int32_t result = record.moneyResult[s];
        const char* sign = result < 0 ? "-" : result > 0 ? "+" : "";
        // The sign goes before the dollar mark: a loss of 25 reads -$25.00, and zero has no sign.
        const std::string amount = sign + ("$" + std::to_string(std::abs(result))) + ".00";
        lines.push_back("Seat " + std::to_string(s) + ": " + amount + " over " + std::to_string(record.handsPlayed[s]) +
                        (record.handsPlayed[s] == 1 ? " hand" : " hands"));
    }
    return lines;
}

}  // namespace dealright
