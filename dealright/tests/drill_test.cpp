// The drill: the choice of hands as a rule over a shoe, and drilled games
// through the real program, with the shoe followed card by card.
#include "dealright/rules/drill.hpp"
#include "dealright/program.hpp"
#include "dealright/rules/rules.hpp"
#include "dealright/table/table.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace dealright {
namespace {

namespace hk = pc::headless;
using Ranks = std::array<int, 14>;

// What each kind means, from the cards, apart from the rule's own reading.
bool handOfKind(uint8_t first, uint8_t second, uint8_t up, DrillKind kind) {
    const int a = pointValue(first), b = pointValue(second);
    const bool pair = first == second, ace = first == 1 || second == 1;
    switch (kind) {
    case DrillKind::Hard: return !pair && !ace && a + b >= 12 && a + b <= 16;
    case DrillKind::Soft: return !pair && ace && a + b >= 3 && a + b <= 10;
    case DrillKind::Pairs: return pair;
    case DrillKind::Doubles: return optimumPlay(a + b, ace, pair ? first : 0, up, true, true).play == Play::Double;
    case DrillKind::All: break;
    }
    for (int k = 0; k < handKinds; ++k)
        if (handOfKind(first, second, up, static_cast<DrillKind>(k))) return true;
    return false;
}

// Whether any two of the cards (and a third as the up card, for doubles)
// make a hand of the kind.
bool shoeHolds(const Ranks& left, DrillKind kind) {
    if (kind == DrillKind::All) {
        for (int k = 0; k < handKinds; ++k)
            if (shoeHolds(left, static_cast<DrillKind>(k))) return true;
        return false;
    }
    for (uint8_t a = 1; a <= 13; ++a)
        for (uint8_t b = 1; b <= 13; ++b)
            for (uint8_t u = 1; u <= 13; ++u) {
                Ranks n = left;
                if (n[a]-- <= 0 || n[b]-- <= 0) continue;
                if (kind == DrillKind::Doubles && n[u] <= 0) continue;
                if (handOfKind(a, b, u, kind)) return true;
            }
    return false;
}

// ------------------------------------------------------------ the rule
std::vector<int16_t> orderedDeck(int decks) {
    std::vector<int16_t> cards(static_cast<size_t>(52 * decks));
    std::iota(cards.begin(), cards.end(), int16_t{0});
    return cards;
}

std::array<DrillSeat, seatCount + 1> seatsWithManual(std::initializer_list<int> manual, bool mayDouble = true) {
    std::array<DrillSeat, seatCount + 1> seats{};
    for (int s = 1; s <= seatCount; ++s) seats[s].dealt = true;
    for (int s : manual) seats[s] = {true, true, mayDouble};
    return seats;
}

// A random source that gives the stacked numbers in turn and notes the
// range each call asked for.
struct StackedRandom {
    std::vector<int> values;
    std::vector<int> ranges;
    size_t next = 0;
    RandomSource source() {
        return [this](int highest) {
            ranges.push_back(highest);
            const int value = next < values.size() ? values[next++] : 0;
            return std::min(value, highest);
        };
    }
};

TEST(Drill, WrongSituationBackUntilRightTwice) {
    // Seat 4 alone is manual: its cards are the 4th and 8th of the deal, the
    // up card the 10th.
    const std::vector<int16_t> deck = orderedDeck(1);
    const auto seats = seatsWithManual({4});
    DrillRecord record;
    record.kind = DrillKind::Soft;
    const Situation soft17Against6{HandShape::Soft, 17, 6};
    recordFirstDecision(record, soft17Against6, DrillKind::Soft, false);
    const int softCells = 8 * 10;

    auto dealtFor = [&](StackedRandom& random) {
        std::vector<int16_t> cards = deck;
        const DrillPlan plan = planDrill(cards, seats, record, random.source());
        applyDrillPlan(cards, plan);
        EXPECT_TRUE(plan.hands[4].drilled);
        return std::pair{plan, situationOf(cardRank(cards[3]), cardRank(cards[7]), cardRank(cards[9]))};
    };
    // The first draw weighs the situation coming back against a fresh hand
    // for each other cell; its share of the range brings it back.
    StackedRandom back{{comebackWeight - 1}};
    auto [plan, dealt] = dealtFor(back);
    EXPECT_EQ(back.ranges.at(0), comebackWeight + softCells - 1 - 1);
    EXPECT_TRUE(plan.hands[4].comesBack);
    EXPECT_EQ(dealt, soft17Against6);
    StackedRandom fresh{{comebackWeight}};
    auto [freshPlan, freshHand] = dealtFor(fresh);
    EXPECT_FALSE(freshPlan.hands[4].comesBack);
    EXPECT_TRUE(ofKind(freshHand, DrillKind::Soft));

    // Right once, then wrong: the count starts again. Right twice: it is gone.
    recordFirstDecision(record, soft17Against6, DrillKind::Soft, true);
    recordFirstDecision(record, soft17Against6, DrillKind::Soft, false);
    recordFirstDecision(record, soft17Against6, DrillKind::Soft, true);
    ASSERT_EQ(record.comingBack.size(), 1u);
    StackedRandom stillBack{{0}};
    EXPECT_TRUE(dealtFor(stillBack).first.hands[4].comesBack);
    recordFirstDecision(record, soft17Against6, DrillKind::Soft, true);
    EXPECT_TRUE(record.comingBack.empty());
    StackedRandom gone{{0}};
    EXPECT_FALSE(dealtFor(gone).first.hands[4].comesBack);
    EXPECT_EQ(gone.ranges.at(0), softCells - 1);

    // A situation of another kind does not come back in a soft drill.
    recordFirstDecision(record, {HandShape::Pair, 8, 10}, DrillKind::Pairs, false);
    StackedRandom otherKind{{0}};
    EXPECT_FALSE(dealtFor(otherKind).first.hands[4].comesBack);
}

TEST(Drill, SeatsShareOneUpCardAndEveryCardOnce) {
    // Random plans for one to four manual seats, every kind, short and full
    // shoes, a dealer who stands or hits on soft 17: each drilled hand is of
    // its kind against the up card placed, and the exchanges only move cards
    // around.
    std::mt19937 generator(7);
    const RandomSource random = [&](int highest) { return std::uniform_int_distribution<int>(0, highest)(generator); };
    for (int round = 0; round < 400; ++round) {
        const auto kind = static_cast<DrillKind>(round % (handKinds + 1));
        table().house.dealerHitsSoft17 = round % 3 == 0;
        std::vector<int16_t> cards = orderedDeck(1 + round % 6);
        std::shuffle(cards.begin(), cards.end(), generator);
        cards.resize(static_cast<size_t>(10 + round % 40));
        const std::vector<int16_t> before = cards;
        const int manualSeats = 1 + round % 4;
        std::array<DrillSeat, seatCount + 1> seats{};
        for (int s = 1; s <= seatCount; ++s) seats[s] = {true, s > seatCount - manualSeats, true};
        DrillRecord record;
        record.kind = kind;
        const DrillPlan plan = planDrill(cards, seats, record, random);
        applyDrillPlan(cards, plan);

        std::vector<int16_t> sortedBefore = before, sortedAfter = cards;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(sortedAfter.begin(), sortedAfter.end());
        ASSERT_EQ(sortedAfter, sortedBefore) << "round " << round;
        const uint8_t up = cardRank(cards[9]);
        for (int s = 1; s <= seatCount; ++s) {
            const DrilledHand& hand = plan.hands[s];
            ASSERT_EQ(hand.manual, s > seatCount - manualSeats);
            if (!hand.drilled) continue;
            const uint8_t first = cardRank(cards[static_cast<size_t>(s - 1)]);
            const uint8_t second = cardRank(cards[static_cast<size_t>(s + 3)]);
            EXPECT_TRUE(handOfKind(first, second, up, hand.kind)) << "round " << round << " seat " << s;
            if (kind != DrillKind::All) {
                EXPECT_EQ(hand.kind, kind);
            }
        }
    }
    table().house = shippedRules;
}

TEST(Drill, HandsDealtAsTheyComeAndWhy) {
    StackedRandom random;
    DrillRecord record;
    record.kind = DrillKind::Pairs;
    // Nine cards cannot hold four seats' hands, the hole and the up card.
    std::vector<int16_t> short_ = orderedDeck(1);
    short_.resize(9);
    EXPECT_EQ(planDrill(short_, seatsWithManual({4}), record, random.source()).hands[4].apart,
              DealtApart::ShoeShuffled);
    // No two cards of a rank: no pair.
    std::vector<int16_t> noPair = orderedDeck(1);
    noPair.resize(13);
    DrillPlan plan = planDrill(noPair, seatsWithManual({4}), record, random.source());
    EXPECT_FALSE(plan.hands[4].drilled);
    EXPECT_EQ(plan.hands[4].apart, DealtApart::NoSuchHand);
    EXPECT_TRUE(plan.exchanges.empty());
    // Chips short of the bet: no pair drill; with all, a hard or soft hand.
    plan = planDrill(orderedDeck(1), seatsWithManual({4}, false), record, random.source());
    EXPECT_EQ(plan.hands[4].apart, DealtApart::TooFewChips);
    record.kind = DrillKind::All;
    for (int value = 0; value < 2; ++value) {
        random.values = {0, value};
        random.next = 0;
        plan = planDrill(orderedDeck(1), seatsWithManual({4}, false), record, random.source());
        EXPECT_TRUE(plan.hands[4].drilled);
        EXPECT_EQ(plan.hands[4].kind, value == 0 ? DrillKind::Hard : DrillKind::Soft);
    }
}

TEST(Drill, KindsByNameAndTheSummary) {
    for (DrillKind kind : {DrillKind::Hard, DrillKind::Soft, DrillKind::Pairs, DrillKind::Doubles, DrillKind::All})
        EXPECT_EQ(drillKindNamed(drillKindName(kind)), kind);
    EXPECT_FALSE(drillKindNamed("Soft"));
    EXPECT_FALSE(drillKindNamed(""));
    DrillRecord record;
    record.tallies[static_cast<int>(DrillKind::Pairs)] = {3, 4, 3};
    record.tallies[static_cast<int>(DrillKind::Doubles)] = {1, 1, 0};
    recordDealtApart(record, DealtApart::DealerNatural);
    recordDealtApart(record, DealtApart::DealerNatural);
    recordDealtApart(record, DealtApart::NoSuchHand);
    const std::vector<std::string> expected{
        "Drill pairs: 3 hands, 4 decisions, 3 followed (75%)",
        "Drill doubles: 1 hand, 1 decision, 0 followed (0%)",
        "Dealt as they came: 3 hands",
        "  1 x no such hand left in the shoe",
        "  2 x a dealer natural",
    };
    EXPECT_EQ(drillSummary(record), expected);
    EXPECT_TRUE(drillSummary(DrillRecord{}).empty());
}

// ------------------------------------------------- drilled games, headless
// Every deal: the seats' chips topped up, seat 4 bets a blue chip and
// stands. The shoe is followed from the bets to settlement.
struct Watch {
    DrillKind kind = DrillKind::All;
    int handsWanted = 0;
    std::array<int16_t, maxShoeCards> order{};
    int16_t firstToDeal = 0, lastIndex = 0;
    int dealtSeats = 0;
    DrillRecord before;
    Ranks shoeRanks{};  // dealt from the shoe in play so far
    int shoesFinished = 0, drilled = 0, hintsChecked = 0;
    size_t mostComingBack = 0;
    std::set<std::pair<int, int>> shapesSeen;  // (shape, total)
    std::vector<std::string> faults;
    int16_t gateMickey = 4;
    int splitHand = 0;  // 1 the right split hand in play, 2 the left, 3 both done
};
Watch* watch = nullptr;

void fault(const std::string& what) {
    if (watch->faults.size() < 20) watch->faults.push_back("hand " + std::to_string(table().handSlot) + ": " + what);
}

Ranks ranksOf(const TableState& t, int from, int to) {
    Ranks r{};
    for (int i = from; i <= to; ++i) ++r[cardRank(t.order[i])];
    return r;
}

void checkHint(const TableState& t) {
    const Ranks dealt = ranksOf(t, 1, t.nextIndex - 1);
    int tens = 0;
    for (int rank = 10; rank <= 13; ++rank) tens += dealt[rank];
    const int d = t.deckCount;
    const CountFigures hint = countFigures();
    if (hint.tensLeft != 16 * d - tens || hint.nonTensLeft != 36 * d - (t.nextIndex - 1 - tens) ||
        hint.acesLeft != 4 * d - dealt[1])
        fault("the count hint is not a recount of the cards dealt");
    ++watch->hintsChecked;
}

// The shoe that ran out: every card but the burned one dealt exactly once.
void finishShoe(const std::array<int16_t, maxShoeCards>& order, int lastIndex) {
    const int d = (lastIndex + 1) / 52;
    for (int rank = 1; rank <= 13; ++rank) {
        const int expected = 4 * d - (cardRank(order[0]) == rank ? 1 : 0);
        if (watch->shoeRanks[rank] != expected)
            fault("rank " + std::to_string(rank) + " dealt " + std::to_string(watch->shoeRanks[rank]) + " times of " +
                  std::to_string(expected));
    }
    ++watch->shoesFinished;
}

// The pointer twitch holds what follows back until the program reads the
// mouse: in the manual turn's key read (or a message box), not in a card
// animation's look for F10.
void gate() {
    hk::mouse(0, watch->gateMickey, 0);
    watch->gateMickey = static_cast<int16_t>(-watch->gateMickey);
}

// Seat 4 plays the optimum, except that it stands on every fourth hand's
// first decision, so situations come back and are then played right. Where
// the turn is over, the key closes the message that follows.
void playSeat4() {
    TableState& t = table();
    Watch& w = *watch;
    const HandState& dealer = t.hands[0];
    const uint8_t up = dealer.secondCard.rank;
    auto next = [] {
        gate();
        hk::step(playSeat4);
    };
    if (dealer.twoCards && dealer.total == 11 && dealer.hasAce) {
        hk::key(pc::key::Enter);
        return;
    }
    if (w.splitHand == 0) {
        const HandState& hand = t.hands[4];
        if (hand.total > 21 || t.doubled[4]) {
            hk::key(pc::key::Enter);
            return;
        }
        const Play play = hand.twoCards && t.handSlot % 4 == 0 ? Play::Stand : optimumFor(4).play;
        switch (play) {
        case Play::Stand: hk::key(pc::key::Enter); return;
        case Play::Double: hk::key(pc::key::forChar('d')); return;
        case Play::Hit: hk::key(pc::key::Space); break;
        case Play::Split:
            hk::key(pc::key::forChar('p'));
            w.splitHand = hand.firstCard.rank == 1 ? 3 : 1;  // split aces take no keys
            break;
        }
        next();
        return;
    }
    // The split hands by the drawing rule, the right one first.
    while (w.splitHand < 3) {
        const uint8_t total = w.splitHand == 1 ? t.hands[4].total : t.splitHands[4].total;
        const bool hasAce = w.splitHand == 1 ? t.hands[4].hasAce : t.splitHands[4].hasAce;
        if (total > 21) {
            ++w.splitHand;
            continue;
        }
        if (optimumPlay(total, hasAce, 0, up, false, false).play == Play::Hit) {
            hk::key(pc::key::Space);
        } else {
            hk::key(pc::key::Enter);
            ++w.splitHand;
        }
        next();
        return;
    }
    hk::key(pc::key::Enter);
}

void onDeal(DealPoint point) {
    TableState& t = table();
    Watch& w = *watch;
    if (point == DealPoint::DealStart) {
        hk::clearScript();
        if (w.drilled >= w.handsWanted) return;  // the script runs dry: the run ends
        for (int s = 1; s <= seatCount; ++s)
            if (t.seats[s].chips < 200) t.seats[s].chips = 300;
        w.splitHand = 0;
        hk::key(pc::key::Up);
        hk::key(pc::key::Enter);
        gate();
        hk::step(playSeat4);
    } else if (point == DealPoint::BetsPlaced) {
        w.order = t.order;
        w.firstToDeal = t.nextIndex;
        w.lastIndex = t.lastIndex;
        w.dealtSeats = 0;
        for (int s = 1; s <= seatCount; ++s) w.dealtSeats += t.seats[s].empty ? 0 : 1;
        w.before = drillRecord();
        w.mostComingBack = std::max(w.mostComingBack, w.before.comingBack.size());
        checkHint(t);
    } else if (point == DealPoint::BeforeSettlement) {
        const int n0 = w.firstToDeal, dealFirst = 2 * w.dealtSeats + 2;
        const bool fits = w.lastIndex + 1 - n0 >= dealFirst;
        const bool shuffled = t.nextIndex < n0 + dealFirst;
        if (!shuffled) {
            if (!std::equal(t.order.begin(), t.order.begin() + n0, w.order.begin()))
                fault("a card dealt before the deal, or the burned card, was moved");
            Ranks now = ranksOf(t, n0, w.lastIndex), then{};
            for (int i = n0; i <= w.lastIndex; ++i) ++then[cardRank(w.order[i])];
            if (now != then) fault("the cards to come are not the shoe's");
            const Ranks dealt = ranksOf(t, n0, t.nextIndex - 1);
            for (int rank = 1; rank <= 13; ++rank) w.shoeRanks[rank] += dealt[rank];
        } else {
            for (int i = n0; i <= w.lastIndex; ++i) ++w.shoeRanks[cardRank(w.order[i])];
            finishShoe(w.order, w.lastIndex);
            w.shoeRanks = ranksOf(t, 1, t.nextIndex - 1);
        }
        checkHint(t);

        const DrillRecord& after = drillRecord();
        auto apartRose = [&](DealtApart reason) {
            const int r = static_cast<int>(reason);
            return after.apart[r] == w.before.apart[r] + 1;
        };
        const HandState& hand = t.hands[4];
        const HandState& dealer = t.hands[0];
        Ranks left{};
        for (int i = n0; i <= w.lastIndex; ++i) ++left[cardRank(w.order[i])];
        if (!fits) {
            if (!apartRose(DealtApart::ShoeShuffled)) fault("a deal past the shoe's end was not counted apart");
        } else if (!shoeHolds(left, w.kind)) {
            if (!apartRose(DealtApart::NoSuchHand)) fault("a shoe without the hand was not counted apart");
        } else {
            if (!handOfKind(hand.firstCard.rank, hand.secondCard.rank, dealer.secondCard.rank, w.kind))
                fault("seat 4 was dealt a hand not of the kind");
            const Situation s = situationOf(hand.firstCard.rank, hand.secondCard.rank, dealer.secondCard.rank);
            w.shapesSeen.insert({static_cast<int>(s.shape), s.total});
            const uint8_t hole = dealer.firstCard.rank, up = dealer.secondCard.rank;
            if ((hole == 1 && isTen(up)) || (up == 1 && isTen(hole))) {
                if (!apartRose(DealtApart::DealerNatural)) fault("a dealer natural was not counted apart");
            } else {
                ++w.drilled;
            }
        }
    }
}

struct DrillGame {
    Watch w;
    explicit DrillGame(DrillKind kind, int hands, int decks = 1) {
        w.kind = kind;
        w.handsWanted = hands;
        watch = &w;
        setDrill(kind);
        setDealHook(onDeal);
        hk::install();
        hk::setMouse(true);
        hk::setIdleLimit(60000);
        hk::key(pc::key::Enter);  // the title box
        if (decks > 1) hk::keys({pc::key::forChar('5'), pc::key::forChar(static_cast<uint8_t>('0' + decks))});
        hk::key(pc::key::forChar('3'));  // the fastest speed
        hk::key(pc::key::forChar('1'));
        hk::key(pc::key::forChar('7'));  // PLAY !
        result = hk::run([] { runProgram(); });
    }
    ~DrillGame() {
        setDealHook(nullptr);
        setDrill(std::nullopt);
        setCoaching(false);
        watch = nullptr;
    }
    hk::RunResult result;
};

int tallied(const DrillRecord& record) {
    int hands = 0;
    for (const DrillTally& t : record.tallies) hands += t.hands;
    return hands;
}

TEST(DrillGame, ThousandDrilledHandsAllOfTheKind) {
    struct Row {
        DrillKind kind;
        std::vector<std::pair<int, int>> shapes;  // every (shape, total) the kind has
    };
    auto totals = [](HandShape shape, int low, int high) {
        std::vector<std::pair<int, int>> v;
        for (int total = low; total <= high; ++total) v.push_back({static_cast<int>(shape), total});
        return v;
    };
    const Row rows[] = {
        {DrillKind::Hard, totals(HandShape::Hard, 12, 16)},
        {DrillKind::Soft, totals(HandShape::Soft, 13, 20)},
        {DrillKind::Pairs, totals(HandShape::Pair, 1, 10)},
        {DrillKind::Doubles, {{0, 9}, {0, 10}, {0, 11}, {1, 13}, {1, 16}, {1, 17}, {1, 18}, {2, 5}}},
        {DrillKind::All, {{0, 12}, {0, 16}, {1, 13}, {1, 20}, {2, 1}, {2, 10}, {0, 11}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(drillKindName(row.kind)));
        DrillGame game(row.kind, 1000);
        ASSERT_TRUE(game.result.scriptRanDry) << game.result.failure;
        EXPECT_EQ(game.w.faults, std::vector<std::string>{});
        ASSERT_EQ(game.w.drilled, 1000) << hk::screenText();
        EXPECT_EQ(tallied(drillRecord()), 1000) << "the drill counts the hands it dealt";
        for (const auto& shape : row.shapes)
            EXPECT_TRUE(game.w.shapesSeen.count(shape)) << "shape " << shape.first << " total " << shape.second;
        EXPECT_GT(game.w.shoesFinished, 20);
        EXPECT_GT(game.w.mostComingBack, 0u) << "every fourth hand stands, right or wrong";
        for (int k = 0; k < handKinds; ++k)
            EXPECT_EQ(drillRecord().tallies[k].hands > 0,
                      row.kind == DrillKind::All || k == static_cast<int>(row.kind));
    }
}

TEST(DrillGame, EveryCardDealtOnceAndHintExact) {
    for (int decks : {1, 6}) {
        for (DrillKind kind : {DrillKind::Pairs, DrillKind::Doubles}) {
            SCOPED_TRACE(std::to_string(decks) + " decks, " + std::string(drillKindName(kind)));
            DrillGame game(kind, decks == 1 ? 300 : 600, decks);
            ASSERT_TRUE(game.result.scriptRanDry) << game.result.failure;
            ASSERT_EQ(game.w.drilled, game.w.handsWanted) << hk::screenText();
            EXPECT_EQ(table().deckCount, decks);
            EXPECT_EQ(game.w.faults, std::vector<std::string>{});
            EXPECT_GE(game.w.shoesFinished, decks == 1 ? 20 : 5);
            EXPECT_GT(game.w.hintsChecked, 2 * game.w.handsWanted);
        }
    }
}

}  // namespace
}  // namespace dealright
