// The rules that can break, case by case: the strategy, doubles and splits,
// the dealer, settlement, chips, the shoe, upkeep and the history.
#include "dealright/program.hpp"
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/headless/headless.hpp"
#include "pc/pc.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dealright {
namespace {

// Gives a test a fresh in-memory screen, table and shoe. Table and shoe are shared by the whole
// process, so a test that changes them without this fixture has to reset them itself.
class Rules : public ::testing::Test {
protected:
    // Safe to repeat within one test: the settlement and dealer loops call it for each row, so
    // that texts, cards or history left by one row cannot satisfy the checks of the next.
    void SetUp() override {
        pc::headless::install();
        setupToolkit();
        resetTable();
        resetShoe();
    }
};

// ------------------------------------------------------------ automatic play
// One row per total, one column per up card A 2 3 4 5 6 7 8 9 10 (J Q K as 10).
struct ChartRow {
    // Aces count as 1 here, so soft 18 is written as total 8 with hasAce set, and an ace with five
    // and six is 12.
    int total;
    bool hasAce;
    const char* upCards;  // D draw, S stand
};
// The rows sit on the edges where the answer changes. Soft 18 is the odd one: with total 8 and an
// ace it stands on A, 2, 7 and 8 but draws on 3 to 6, 9 and 10. A total of 22 is listed to show
// that a busted hand takes no more cards.
constexpr ChartRow drawingChart[] = {
    // hard totals, no ace
    {4, false, "DDDDDDDDDD"},
    {8, false, "DDDDDDDDDD"},
    {11, false, "DDDDDDDDDD"},
    {12, false, "DDDSSSDDDD"},
    {13, false, "DSSSSSDDDD"},
    {16, false, "DSSSSSDDDD"},
    {17, false, "SSSSSSSSSS"},
    {21, false, "SSSSSSSSSS"},
    {22, false, "SSSSSSSSSS"},
    // an ace counted as 11: soft 12 .. soft 21
    {2, true, "DDDDDDDDDD"},
    {7, true, "DDDDDDDDDD"},
    {8, true, "SSDDDDSSDD"},
    {9, true, "SSSSSSSSSS"},
    {11, true, "SSSSSSSSSS"},
    // aces that must count as 1 are hard
    {12, true, "DDDSSSDDDD"},
    {16, true, "DSSSSSDDDD"},
    {17, true, "SSSSSSSSSS"},
};

// Up cards run to 13 although a row has ten columns, which proves that jack, queen and king are
// handled like a ten.
TEST(AutomaticDraws, FollowChartForEveryTotalUpCard) {
    for (const ChartRow& row : drawingChart)
        for (uint8_t up = 1; up <= 13; ++up) {
            // Rank 1, the ace, reads column 0. Ranks 10 to 13 are cut to 10 and read column 9, so
            // the index stays inside the ten characters.
            const char expected = row.upCards[std::min<int>(up, 10) - 1];
            EXPECT_EQ(automaticDrawsFor(row.total, row.hasAce, up), expected == 'D')
                << "total " << row.total << (row.hasAce ? " with ace" : "") << " against " << int(up);
        }
}

// States the strategy as general rules and tries them on every total from 4 to 26, so a slip
// between two chart rows shows up. Hard 12 and soft 18 follow none of these rules and are left to
// the chart.
TEST(AutomaticDraws, CoversEveryTotalBetweenTheChartRows) {
    for (int total = 4; total <= 26; ++total)
        for (int ace = 0; ace <= 1; ++ace)
            for (uint8_t up = 1; up <= 13; ++up) {
                const bool draws = automaticDrawsFor(total, ace, up);
                // Counts an ace as 11 where that does not pass 21: total 8 with an ace gives 18,
                // while 12 with an ace stays 12. The limits below therefore refer to the hand's
                // real worth, not to the stored total.
                const int best = bestTotal(total, ace);
                if (best >= 19 || total > 21) {
                    EXPECT_FALSE(draws);
                }
                // Reached without an ace only. From total 4 up, an ace makes the hand worth at
                // least 12, for instance 4 becomes 14 and 12 stays 12.
                if (best <= 11) {
                    EXPECT_TRUE(draws);
                }
                // The hard 13 to 16 band stands against 2 to 6 and draws against an ace or 7 and
                // up. The isSoft test keeps out hands such as 4 with an ace, worth 14, which draw
                // against every up card.
                if (!isSoft(total, ace) && best >= 13 && best <= 16) {
                    EXPECT_EQ(draws, up == 1 || up >= 7);
                }
                if (isSoft(total, ace) && best <= 17) {
                    EXPECT_TRUE(draws);
                }
            }
}

// ------------------------------------------------------------------ hints
TEST(Hints, PairAdviceForEveryRank) {
    // Ranks 10 and 13 share one answer, since a pair of kings counts like a pair of tens. The
    // texts are compared in full, so a change of wording in the hints has to be made here too.
    const std::vector<std::pair<uint8_t, std::string>> cases{
        {1, "Always split aces!"},
        {2, "Split 2's or 3's only if dealer shows 2-7."},
        {3, "Split 2's or 3's only if dealer shows 2-7."},
        {4, "Never split 4's or 5's!"},
        {5, "Never split 4's or 5's!"},
        {6, "Split 6's or 7's only if dealer has 2-7."},
        {7, "Split 6's or 7's only if dealer has 2-7."},
        {8, "Always split 8's!"},
        {9, "Split 9's only if dealer shows 2-6, 8 or 9."},
        {10, "Total is too good - don't split!"},
        {13, "Total is too good - don't split!"},
    };
    for (const auto& [rank, text] : cases) EXPECT_EQ(pairAdvice(rank), text) << int(rank);
}

// Totals count aces as 1, so 11 with an ace is a 21 and 3 with an ace a soft 14. Once the ace can
// no longer be 11 the hard advice applies, as the rows for 12 and 17 with an ace show.
TEST(Hints, TotalAdviceBySoftAndHardTotal) {
    struct Case {
        int total;
        bool hasAce;
        std::string text;
    };
    const std::vector<Case> cases{
        {11, true, "You've got to be kidding!"},
        {9, true, "Always stand on 19 and up, soft hand."},
        {10, true, "Always stand on 19 and up, soft hand."},
        {8, true, "Soft 18: Double on dealer's 3-6, draw on his 9 or 10, otherwise stand."},
        {7, true, "Soft 17: Double if dealer has 3-6 else draw."},
        {3, true, "Soft 13-16: Double if dealer has 4-6 else draw."},
        {6, true, "Soft 13-16: Double if dealer has 4-6 else draw."},
        {2, true, " Draw. "},
        {12, true, "Stand on hard 12 only if dealer has 4-6."},  // ace, five, six
        {17, true, "Always stand with 17 and up, hard hand."},
        {20, false, "Always stand with 17 and up, hard hand."},
        {16, false, "Stand on hard 13-16 if dealer has 2-7."},
        {13, false, "Stand on hard 13-16 if dealer has 2-7."},
        {12, false, "Stand on hard 12 only if dealer has 4-6."},
        {11, false, "Always double 11 if possible, else draw."},
        {10, false, "Double 10, (if possible), if dealer has 2-9 else draw."},
        {9, false, "If possible, double 9 if dealer has 2-9 else draw."},
        {4, false, " Draw. "},
        {8, false, " Draw. "},
    };
    for (const Case& c : cases) EXPECT_EQ(totalAdvice(c.total, c.hasAce), c.text) << c.total;
}

// ------------------------------------------------------------- settlement
struct SettleCase {
    const char* name;
    // Aces count as 1, so a natural is total 11 with hasAce and twoCards set, and a 21 drawn with
    // more cards can be stored as plain 21.
    int total;
    bool hasAce;
    bool twoCards;
    // The split hand's total also counts aces as 1. When it is not 0, total and hasAce above
    // describe the first of the two hands.
    int splitTotal;  // 0: no split
    bool splitAce;
    int dealerTotal;
    bool dealerAce;
    bool dealerTwoCards;
    // The stake of one hand, already taken out of the 100 chips. A plain win on 10 therefore ends
    // at 120: the stake comes back together with an equal amount.
    int bet;
    int chipsAfter;  // chips start at 100
    // What stays on the square. A draw leaves the stake there instead of returning it to the
    // chips, and two drawn split hands leave both stakes.
    int betAfter;
    const char* shown;  // a text that must be on the screen
};

// A natural returns two and a half times the bet in whole dollars: 10 gives 25, 5 gives 12 and 1
// gives 2. After a split, ace and ten is an ordinary 21, so a bet of 10 returns 20, not 25. Each
// split hand is settled for one bet: with 25 busted and 19 against 18, the winner alone brings 20
// and chips end at 120.
const SettleCase settleCases[] = {
    {"natural against 20", 11, true, true, 0, false, 20, false, true, 10, 125, 0, " WIN "},
    {"natural bet 5 drops the half", 11, true, true, 0, false, 20, false, true, 5, 112, 0, "$12"},
    {"natural bet 1", 11, true, true, 0, false, 18, false, false, 1, 102, 0, " WIN "},
    {"natural against dealer natural", 11, true, true, 0, false, 11, true, true, 10, 100, 10, " DRAW "},
    {"natural against a drawn 21", 11, true, true, 0, false, 21, false, false, 10, 125, 0, "$25"},
    {"three-card 21 against a drawn 21", 21, false, false, 0, false, 21, false, false, 10, 100, 10, " DRAW "},
    {"win", 19, false, false, 0, false, 18, false, false, 10, 120, 0, "$20"},
    {"loss", 17, false, false, 0, false, 18, false, false, 10, 100, 0, " LOSE "},
    {"draw leaves the bet", 18, false, false, 0, false, 18, false, false, 20, 100, 20, " DRAW "},
    {"dealer busts", 15, false, false, 0, false, 24, false, false, 10, 120, 0, " WIN "},
    {"busted hand loses when dealer busts", 25, false, false, 0, false, 24, false, false, 0, 100, 0, ""},
    {"split ace and ten pays as 21", 11, true, true, 19, false, 20, false, false, 10, 120, 0, " WIN "},
    {"split 21 against dealer 21 draws", 11, true, true, 21, false, 21, false, false, 10, 100, 20, "A DRAW "},
    {"split both drawn doubles the bet", 18, false, false, 18, false, 18, false, false, 20, 100, 40, "A DRAW "},
    {"split one busted one won", 25, false, false, 19, false, 18, false, false, 10, 120, 0, " WIN "},
    {"split both lose", 17, false, false, 16, false, 20, false, false, 10, 100, 0, " LOSE "},
    {"split against a dealer bust", 12, false, false, 26, false, 23, false, false, 10, 120, 0, " WIN "},
};

TEST_F(Rules, SettlementPaysEveryKindOfHand) {
    for (const SettleCase& c : settleCases) {
        // Clears the screen as well as the table; otherwise a WIN or a dealer total shown for an
        // earlier row would still be found.
        SetUp();
        TableState& t = table();
        // With the other seats empty, any result text on the screen must come from seat 4.
        for (int s = 1; s <= 3; ++s) t.seats[s].empty = 1;
        Seat& seat = t.seats[4];
        seat.chips = 100;
        seat.bet = static_cast<int16_t>(c.bet);
        // Settlement reads the totals and flags, not the cards, so the card fields can stay blank.
        t.hands[4] = HandState{static_cast<uint8_t>(c.total), c.hasAce, c.twoCards, {}, {}};
        t.splitHands[4] = SplitHandState{static_cast<uint8_t>(c.splitTotal), c.splitAce};
        t.hands[0] = HandState{static_cast<uint8_t>(c.dealerTotal), c.dealerAce, c.dealerTwoCards, {}, {}};
        // Plants a wrong value for an empty seat. The later check for 0 then proves that
        // settleDeal writes that slot, which a slot that was 0 from the start could not show.
        historyChips(1, 1) = 77;
        settleDeal();
        EXPECT_EQ(seat.chips, c.chipsAfter) << c.name;
        EXPECT_EQ(seat.bet, c.betAfter) << c.name;
        // The history records the chips after payment and leaves a drawn bet out: a draw on 20
        // stores 100, not 120.
        EXPECT_EQ(historyChips(4, 1), c.chipsAfter) << c.name;
        EXPECT_EQ(historyChips(1, 1), 0) << "an empty seat's history holds 0";
        // A row whose text is empty makes no claim about the screen and skips this search.
        if (*c.shown) {
            EXPECT_TRUE(pc::headless::find(c.shown)) << c.name << "\n" << pc::headless::screenText();
        }
        const bool dealerShown = pc::headless::find(" Dealer has ");
        // The dealer's total is announced for 21 or less and left out when he busts. It must be
        // the best total, because a soft hand such as 11 with an ace is 21.
        EXPECT_EQ(dealerShown, bestTotal(c.dealerTotal, c.dealerAce) <= 21) << c.name;
    }
}

// ------------------------------------------------------------ dealer play
// The dealer's hole and up card, then the cards he would draw (card numbers of two decks).
struct DealerCase {
    const char* name;
    // The first card is the hole card and the second the up card; the rest are what he would draw.
    // A row where he should stand still lists a card, so that a wrong draw would be a known one.
    std::vector<int16_t> cards;
    int drawn;         // cards he takes
    int totalAfter;    // aces as 1
    // The text holds twelve characters at most, so a long hand shows its first cards and not the
    // later ones.
    const char* text;  // his history text
};

// Deals the opening cards by hand and leaves the rest to dealerPlay, then checks count, total,
// history and screen. In the soft 16 row, 5 and ace are stored as 6; a ten makes 16, now hard
// because the ace must be 1, so he draws again and the second ace makes 17.
TEST_F(Rules, DealerDrawsTo16AndStandsOnEvery17) {
    namespace hk = pc::headless;
    // Two decks: n mod 13 + 1 is the rank, n div 26 + 3 the suit.
    const std::vector<DealerCase> cases{
        {"ace and six stand", {0, 5, 9}, 0, 7, "A\x03 6\x03 "},
        {"ace, two, three draws to soft 17", {0, 1, 2, 26, 9}, 2, 7, "A\x03 2\x03 3\x03 A\x04 "},
        {"soft 16 draws a ten, then an ace to a hard 17", {4, 0, 9, 26, 2}, 2, 17, "5\x03 A\x03 10\x03 A\x04"},
        {"hard 16 draws and busts", {9, 5, 22}, 1, 26, "10\x03 6\x03 10\x03 "},
        {"six cards drawn, the sixth over the hole card",
         {1, 14, 27, 40, 53, 66, 79, 2},
         6,
         17,
         "2\x03 2\x03 2\x04 2\x04 "},
    };
    for (const DealerCase& c : cases) {
        SetUp();
        TableState& t = table();
        // Must be set before the shuffle, since the suit of a card number depends on the number of
        // decks. With two decks, card 26 is the ace of diamonds; with one it would be the ace of
        // clubs.
        t.deckCount = 2;
        // Stacking comes before the shuffle: the shuffle then puts these cards at the front of the
        // new order.
        stackShoe(c.cards);
        shuffleShoe();
        clearToTable(1, 1, 80, 25);
        // The dealer starts with nothing in his hand and the two-card flag set. The deals below
        // add to the total, so a leftover value would change when he stops.
        t.hands[0] = HandState{0, 0, 1, {}, {}};
        historyHand(0, 1) = KeptCards{};
        // The hole card has to be dealt first, because the cards come off the shoe in the order of
        // the row.
        for (Card* place : {&t.hands[0].firstCard, &t.hands[0].secondCard}) {
            DealtCard dealt = dealCard(0);
            *place = dealt.card;
            // keepCard appends to the history hand, which is why that hand was emptied above. The
            // opening cards go in here, ahead of those dealerPlay draws.
            keepCard(historyHand(0, 1), dealt.card);
        }
        dealerPlay();
        // The next index is 1 after a shuffle and 3 after the two opening cards, so what lies
        // beyond 3 was drawn by dealerPlay.
        EXPECT_EQ(t.nextIndex - 3, c.drawn) << c.name;
        EXPECT_EQ(t.hands[0].total, c.totalAfter) << c.name;
        EXPECT_EQ(historyCards(0, 1), c.text) << c.name;
        // The sixth drawn card starts one column to the left of the hole card and covers its
        // frame, so the turned-up hole card can be looked for only with fewer than six.
        if (c.drawn < 6) {
            EXPECT_EQ(hk::textAt(26, 1, 9), "┌───────┐") << c.name << ": the hole card turned up";
        }
        EXPECT_EQ(hk::find(" BUSTED !! "), c.totalAfter > 21) << c.name;
        // The drawn cards lie at columns 50, 60, 70, then 5, 15, 25.
        const int columns[] = {50, 60, 70, 5, 15, 25, 35};
        // Drawing columns count from 1 and textAt from 0, hence the minus 1. The seventh place,
        // column 35, is filled in none of the rows and proves that no extra card was laid.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(hk::textAt(columns[i] - 1, 1, 1) == "┌", i < c.drawn) << c.name << ", card " << i + 1 << "\n"
                                                                            << hk::screenText();
    }
}

// ------------------------------------------------------------------ coach
// Up cards A 2 3 4 5 6 7 8 9 10 in a row: H hit, S stand, D double, P split.
struct CoachRow {
    const char* hand;
    int total;  // aces as 1
    bool hasAce;
    // Ranks as on the cards, with 1 for aces. The total is given besides, because a pair that is
    // not split is played by it.
    uint8_t pairRank;  // 0: no pair
    // Whether the table permits the move at this moment, which is separate from whether it would
    // be wise.
    bool doubleAllowed, splitAllowed;
    // Column 0 is the ace and column 9 the ten, as in the drawing chart.
    const char* plays;
};
// The answer is found in steps: a split if allowed and advised, then a double if allowed and
// advised, then draw or stand. Sixes against a 7 split; against an 8 they fall through to hard 12
// and hit. Fives do not split and double like any 10. Nines against a 7 are not split and stand as
// 18.
constexpr CoachRow coachTable[] = {
    // hard totals with two cards: 9 and 10 double on 2-9, 11 on everything
    {"hard 8", 8, false, 0, true, false, "HHHHHHHHHH"},
    {"hard 9", 9, false, 0, true, false, "HDDDDDDDDH"},
    {"hard 10", 10, false, 0, true, false, "HDDDDDDDDH"},
    {"hard 11", 11, false, 0, true, false, "DDDDDDDDDD"},
    // no double allowed (after a hit, or no chips): the drawing rule decides
    {"hard 11 after a hit", 11, false, 0, false, false, "HHHHHHHHHH"},
    {"hard 9 after a hit", 9, false, 0, false, false, "HHHHHHHHHH"},
    // the drawing rule's edges: 12 stands on 4-6, 13-16 on 2-6 (a 7 draws), 17 stands
    {"hard 12", 12, false, 0, true, false, "HHHSSSHHHH"},
    {"hard 13", 13, false, 0, true, false, "HSSSSSHHHH"},
    {"hard 16", 16, false, 0, true, false, "HSSSSSHHHH"},
    {"hard 17", 17, false, 0, true, false, "SSSSSSSSSS"},
    {"hard 21", 21, false, 0, false, false, "SSSSSSSSSS"},
    // soft totals: 13-16 double on 4-6, 17 and 18 on 3-6; soft 18 stands on A 2 7 8
    {"soft 13", 3, true, 0, true, false, "HHHDDDHHHH"},
    {"soft 16", 6, true, 0, true, false, "HHHDDDHHHH"},
    {"soft 17", 7, true, 0, true, false, "HHDDDDHHHH"},
    {"soft 18", 8, true, 0, true, false, "SSDDDDSSHH"},
    {"soft 18 after a hit", 8, true, 0, false, false, "SSHHHHSSHH"},
    {"soft 19", 9, true, 0, true, false, "SSSSSSSSSS"},
    // pairs: aces and eights always; 2s, 3s, 6s, 7s on 2-7; 9s on 2-6, 8, 9; never 4s, 5s or tens
    {"aces", 2, true, 1, true, true, "PPPPPPPPPP"},
    {"eights", 16, false, 8, true, true, "PPPPPPPPPP"},
    {"twos", 4, false, 2, true, true, "HPPPPPPHHH"},
    {"threes", 6, false, 3, true, true, "HPPPPPPHHH"},
    {"sixes", 12, false, 6, true, true, "HPPPPPPHHH"},
    {"sevens", 14, false, 7, true, true, "HPPPPPPHHH"},
    {"nines", 18, false, 9, true, true, "SPPPPPSPPS"},
    {"fours", 8, false, 4, true, true, "HHHHHHHHHH"},
    {"fives double as a 10", 10, false, 5, true, true, "HDDDDDDDDH"},
    {"tens", 20, false, 10, true, true, "SSSSSSSSSS"},
    // a pair that may not be split plays as its total
    {"eights, no split", 16, false, 8, false, false, "HSSSSSHHHH"},
    {"aces, no split", 2, true, 1, false, false, "HHHHHHHHHH"},
};

TEST(Coach, OptimumPlayForEveryHandAndUpCard) {
    for (const CoachRow& row : coachTable) {
        // Ranks 11 to 13 are not tried here; the situation test below passes a queen and a king as
        // up cards.
        for (uint8_t up = 1; up <= 10; ++up) {
            const Advice advice =
                optimumPlay(row.total, row.hasAce, row.pairRank, up, row.doubleAllowed, row.splitAllowed);
            const char expected = row.plays[up - 1];
            // Turns the play into a letter by its numeric value, so it relies on Hit, Stand,
            // Double, Split being 0 to 3 in that order. Reordering the enum would make this test
            // fail or compare the wrong plays.
            const char got = "HSDP"[static_cast<int>(advice.play)];
            EXPECT_EQ(got, expected) << row.hand << " against " << int{up};
        }
    }
}

// The situation text is also what the summary groups by, so equal situations need equal words: a
// ten and a queen as up card both read as a ten-card, and a pair of queens reads as 10s. A pair
// that may not be split is named by its total, and an ace that must count as 1 makes the hand
// hard.
TEST(Coach, SituationsNameTheHandAndTheUpCard) {
    struct Case {
        int total;
        bool hasAce;
        uint8_t pairRank;
        uint8_t up;
        bool splitAllowed;
        const char* situation;
    };
    const std::vector<Case> cases{
        {13, false, 0, 6, false, "hard 13 against a 6"},
        {7, true, 0, 1, false, "soft 17 against an ace"},
        {16, false, 8, 13, true, "pair of 8s against a ten-card"},
        {2, true, 1, 8, true, "pair of aces against an 8"},
        {12, false, 0, 10, false, "hard 12 against a ten-card"},
        {12, false, 0, 12, false, "hard 12 against a ten-card"},
        {20, false, 12, 2, true, "pair of 10s against a 2"},
        {16, false, 8, 9, false, "hard 16 against a 9"},
        {12, true, 0, 4, false, "hard 12 against a 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optimumPlay(c.total, c.hasAce, c.pairRank, c.up, true, c.splitAllowed).situation, c.situation);
}

// The coach's records outlive a single test, so they are reset at the start, between the parts and
// at the end. recordDecision returns true when the move made is the advised one.
TEST(Coach, SummaryCountsGroupsAndRounds) {
    setCoaching(true);
    resetCoach();
    const Advice hitOn12{Play::Hit, "hard 12 against a 2"};
    const Advice standOn17{Play::Stand, "hard 17 against a 2"};
    const Advice doubleOn11{Play::Double, "hard 11 against a 6"};
    EXPECT_FALSE(recordDecision(standOn17, Play::Hit));
    EXPECT_FALSE(recordDecision(hitOn12, Play::Stand));
    EXPECT_FALSE(recordDecision(hitOn12, Play::Stand));
    EXPECT_TRUE(recordDecision(doubleOn11, Play::Double));
    EXPECT_FALSE(recordDecision(doubleOn11, Play::Hit));
    // Following the advice on hard 12 raises the followed count to 2 of 6, or 33%, but leaves the
    // two departures for that situation as they were.
    EXPECT_TRUE(recordDecision(hitOn12, Play::Hit));
    // Seat 4 reports before seat 2, yet the summary lists seats by number. Its two results add up:
    // -30 and 15 make -15 over 2 hands.
    recordSeatResult(4, -30);
    recordSeatResult(4, 15);
    recordSeatResult(2, 10);
    // Departures are ordered by count. The last two have one each and appear in the order they
    // were first recorded, so the sort has to keep ties in place.
    const std::vector<std::string> expected{
        "6 decisions, 2 followed the optimum strategy (33%)",
        "Departures, most frequent first:",
        "  2 x hard 12 against a 2: optimum HIT",
        "  1 x hard 17 against a 2: optimum STAND",
        "  1 x hard 11 against a 6: optimum DOUBLE",
        "Seat 2: +$10.00 over 1 hand",
        "Seat 4: -$15.00 over 2 hands",
    };
    EXPECT_EQ(coachSummary(), expected);
    // At most ten situations are listed.
    resetCoach();
    // Twelve different situations with one departure each. The summary then has the count line,
    // the heading and ten entries, and the other two are dropped.
    for (int i = 0; i < 12; ++i) recordDecision({Play::Hit, "hard " + std::to_string(i) + " against a 2"}, Play::Stand);
    EXPECT_EQ(coachSummary().size(), 1u + 1u + 10u);
    EXPECT_EQ(coachSummary()[0], "12 decisions, 0 followed the optimum strategy (0%)");
    // One decision is singular.
    resetCoach();
    recordDecision(hitOn12, Play::Hit);
    EXPECT_EQ(coachSummary()[0], "1 decision, 1 followed the optimum strategy (100%)");
    // Switches the shared coach off again so that later tests do not run with it on.
    setCoaching(false);
    resetCoach();
}

// ------------------------------------------------------------------ the hand
TEST(Hand, DoubleAndSplitOnlyWhenTheyMayBeMade) {
    struct Case {
        const char* name;
        bool twoCards;
        uint8_t first, second;
        int chips, bet;
        bool doubleAllowed, splitAllowed;
    };
    const std::vector<Case> cases{
        {"two cards", true, 5, 6, 270, 30, true, false},
        {"after a hit", false, 2, 3, 270, 30, false, false},
        {"a pair", true, 8, 8, 270, 30, true, true},
        {"a pair after a hit is no pair", false, 8, 8, 270, 30, false, false},
        {"ten and king are no pair", true, 10, 13, 290, 10, true, false},
        {"chips just match the bet", true, 4, 4, 30, 30, true, true},
        {"nothing left to double with", true, 5, 6, 0, 10, false, false},
        {"a dollar short", true, 9, 9, 29, 30, false, false},
    };
    for (const Case& c : cases) {
        HandState hand;
        hand.twoCards = c.twoCards;
        // The two cards get different suits, so a pair can be recognised by rank alone.
        hand.firstCard = Card{c.first, 3};
        hand.secondCard = Card{c.second, 4};
        Seat seat;
        seat.chips = static_cast<int16_t>(c.chips);
        seat.bet = static_cast<int16_t>(c.bet);
        EXPECT_EQ(mayDouble(hand, seat), c.doubleAllowed) << c.name;
        EXPECT_EQ(maySplit(hand, seat), c.splitAllowed) << c.name;
    }
}

// Checks the rule by itself, without cards or screen. Total 6 with an ace is soft 16 and draws, 7
// is soft 17 and stands; 12 with an ace cannot use it as 11 and draws like any hard 12.
TEST(Hand, TheDealerDrawsTo16AndStandsOnEvery17) {
    struct Case {
        int total;  // aces as 1
        bool hasAce;
        bool draws;
    };
    for (const Case c :
         {Case{2, false, true}, Case{16, false, true}, Case{17, false, false}, Case{21, false, false},
          Case{6, true, true} /* soft 16 */, Case{7, true, false} /* soft 17 */, Case{11, true, false} /* soft 21 */,
          Case{12, true, true} /* hard 12 with an ace */, Case{16, true, true}, Case{17, true, false}})
        EXPECT_EQ(dealerDraws(c.total, c.hasAce), c.draws) << c.total << (c.hasAce ? " with an ace" : "");
}

// Totals here are final, with aces already resolved, so a natural is 21 and not 11. The first two
// rows fix the order of the checks: a player over 21 is busted even if the dealer is at 23. A
// natural beats a dealer's 21 here; two naturals meeting is covered by the settlement table.
TEST(Settlement, OutcomeOfEveryKindOfHand) {
    struct Case {
        int total;
        bool natural;
        int dealer;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {22, false, 17, Outcome::Busted}, {22, false, 23, Outcome::Busted}, {21, true, 21, Outcome::Natural},
        {21, false, 21, Outcome::Draw},   {18, false, 18, Outcome::Draw},   {19, false, 18, Outcome::Win},
        {12, false, 22, Outcome::Win},    {17, false, 18, Outcome::Lose},   {4, false, 21, Outcome::Lose},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(c.total, c.natural, c.dealer), c.outcome) << c.total << " against " << c.dealer;
}

// The three results are dollars in each colour, not numbers of chips. An old bet is a lower limit:
// 65 against a drawn 20 stays 65, as 50 in tens and 15 in fives. Tens stop at 50 and fives at 25,
// so 80 needs 5 in ones. Chips limit a new bet: 12 chips with 37 drawn give 10 and 2.
TEST(AutomaticBet, TensFivesOnesNeverBelowADrawnBet) {
    struct Case {
        int chips, oldBet, drawn;
        AutomaticBet bet;
    };
    const std::vector<Case> cases{
        {300, 0, 37, {30, 5, 2}},   {300, 0, 10, {10, 0, 0}},   {12, 0, 37, {10, 0, 2}},
        {300, 65, 20, {50, 15, 0}}, {300, 80, 10, {50, 25, 5}}, {4, 0, 39, {0, 0, 4}},
    };
    for (const Case& c : cases) {
        const AutomaticBet bet = automaticBetFor(c.chips, c.oldBet, c.drawn);
        EXPECT_EQ(bet.tens, c.bet.tens) << c.chips << " " << c.oldBet << " " << c.drawn;
        EXPECT_EQ(bet.fives, c.bet.fives) << c.chips << " " << c.oldBet << " " << c.drawn;
        EXPECT_EQ(bet.ones, c.bet.ones) << c.chips << " " << c.oldBet << " " << c.drawn;
    }
}

// ----------------------------------------------------------------- chips
TEST(ChipStacks, RebuildLeavesNoSmallerColourEmpty) {
    struct Case {
        int chips, bet;
        std::array<int, 4> stacks;     // white, red, blue, brown
        std::array<int, 3> betStacks;  // white, red, blue
    };
    const std::vector<Case> cases{
        {300, 0, {5, 1, 9, 2}, {0, 0, 0}},  {0, 80, {0, 0, 0, 0}, {5, 5, 5}},  {12, 37, {2, 2, 0, 0}, {2, 1, 3}},
        {100, 5, {5, 1, 9, 0}, {0, 1, 0}},  {7, 95, {2, 1, 0, 0}, {20, 5, 5}}, {805, 0, {5, 2, 9, 7}, {0, 0, 0}},
        {210, 0, {5, 1, 10, 1}, {0, 0, 0}}, {5, 0, {5, 0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        resetTable();
        Seat& seat = table().seats[1];
        seat.chips = static_cast<int16_t>(c.chips);
        seat.bet = static_cast<int16_t>(c.bet);
        rebuildStacks(1);
        // Colours are numbered from 1 and the expected arrays from 0. The loops also rely on
        // white, red, blue and brown being consecutive.
        for (int k = white; k <= brown; ++k) EXPECT_EQ(seat.stacks[k], c.stacks[k - 1]) << c.chips << " colour " << k;
        for (int k = white; k <= blue; ++k)
            EXPECT_EQ(seat.betStacks[k], c.betStacks[k - 1]) << c.bet << " colour " << k;
        // A brown is not used on the square, so even a large bet must be made of the three lower
        // colours.
        EXPECT_EQ(seat.betStacks[brown], 0);
        // However the chips are divided, the stacks must add up to the stored amount; the two are
        // kept side by side and could drift apart.
        EXPECT_EQ(stacksValue(seat.stacks), c.chips);
        EXPECT_EQ(stacksValue(seat.betStacks), c.bet);
    }
}

// Two blues make 20. A third would make 30 and is refused, a red brings the bet to exactly 25 and
// is accepted, and a white would make 26. The cap itself can be reached but not passed.
TEST(ChipStacks, NoChipTakesTheBetPastTheHouseCap) {
    resetTable();
    table().house.betCap = 25;
    Seat& seat = table().seats[1];
    rebuildStacks(1);
    EXPECT_TRUE(addChip(seat, blue));
    EXPECT_TRUE(addChip(seat, blue));
    EXPECT_FALSE(addChip(seat, blue)) << "$30 would pass the cap";
    EXPECT_TRUE(addChip(seat, red));
    EXPECT_FALSE(addChip(seat, white));
    // The refused chips must leave no trace in the bet.
    EXPECT_EQ(seat.bet, 25);
    resetTable();
}

// Moving one chip can call for change in both directions, so this follows sequences of moves and
// checks that amounts and stacks still agree. Five whites on the square turn into a red, which is
// why that row can take back a red that was not placed as one.
TEST(ChipStacks, ChipMovedKeepsSmallerStacksFilled) {
    struct Case {
        const char* name;
        int chips, bet;
        std::vector<int> added, takenBack;  // colours, in this order
        int finalBet;
    };
    const std::vector<Case> cases{
        {"a blue taken back from $310 folds into a brown and is broken again", 310, 0, {blue}, {blue}, 0},
        {"a blue taken back from $300", 300, 0, {blue, blue}, {blue}, 10},
        {"a red taken back", 300, 0, {red}, {red}, 0},
        {"whites made a red on the square", 300, 0, {white, white, white, white, white}, {red}, 0},
        {"nothing to take back", 300, 0, {}, {blue}, 0},
    };
    for (const Case& c : cases) {
        resetTable();
        Seat& seat = table().seats[1];
        seat.chips = static_cast<int16_t>(c.chips);
        seat.bet = static_cast<int16_t>(c.bet);
        rebuildStacks(1);
        for (int colour : c.added) {
            EXPECT_TRUE(addChip(seat, colour)) << c.name;
        }
        // The result is not checked, since one row asks for a blue that is not on the square;
        // there the bet must simply stay 0.
        for (int colour : c.takenBack) takeBackChip(seat, colour);
        EXPECT_EQ(seat.bet, c.finalBet) << c.name;
        EXPECT_EQ(stacksValue(seat.stacks), seat.chips) << c.name;
        EXPECT_EQ(stacksValue(seat.betStacks), seat.bet) << c.name;
        // The rule that keeps a seat playable: while a colour still has chips, the one below it is
        // not empty. If it failed, a player with browns left could find no blue to bet.
        for (int k = white; k < brown; ++k) {
            EXPECT_TRUE(seat.stacks[k + 1] == 0 || seat.stacks[k] > 0) << c.name << ": colour " << k << " empty";
        }
        EXPECT_TRUE(addChip(seat, blue)) << c.name << ": blue takes a chip again";
    }
}

// Fills an empty stack by breaking one chip of the next colour and leaves the others alone. From
// two browns, one becomes 10 blues, one blue becomes 2 reds and one red 5 whites, leaving 5, 1, 9
// and 1, still 200. In the second case just the blue stack is empty, so a single brown is broken.
TEST(ChipStacks, MakingChangeBreaksTheNextColourUp) {
    ChipStacks stacks;
    stacks[brown] = 2;  // 200 in browns only: a brown becomes 10 blues, a blue 2 reds, a red 5 whites
    makeChange(stacks);
    EXPECT_EQ(stacks.count, (std::array<uint8_t, 4>{5, 1, 9, 1}));
    ChipStacks lastBlue;
    lastBlue[blue] = 0;
    lastBlue[red] = 1;
    lastBlue[white] = 3;
    lastBlue[brown] = 1;
    makeChange(lastBlue);
    EXPECT_EQ(lastBlue.count, (std::array<uint8_t, 4>{3, 1, 10, 0}));
}

// Normalising goes the other way and folds small chips into dearer ones without changing the
// value. On the square, 5 reds and 2 blues are 45 and become 3 and 3, again 45. Five whites next
// to one red become a second red.
TEST(ChipStacks, NormalisingTheSquareAndTheSeat) {
    ChipStacks square;
    square[red] = 5;
    square[blue] = 2;
    normaliseSquare(square);
    EXPECT_EQ(square.count, (std::array<uint8_t, 4>{0, 3, 3, 0}));
    square = ChipStacks{};
    square[white] = 5;
    square[red] = 1;
    normaliseSquare(square);
    EXPECT_EQ(square.count, (std::array<uint8_t, 4>{0, 2, 0, 0}));
    square = ChipStacks{};
    square[white] = 5;
    square[red] = 5;
    square[blue] = 5;
    normaliseSquare(square);  // full: nothing to change into
    EXPECT_EQ(square.count, (std::array<uint8_t, 4>{5, 5, 5, 0}));

    // One exchange leads to the next. Five whites make the tenth red, two reds make the tenth
    // blue, and ten blues make a brown. The value stays 145, but the blue stack ends empty under a
    // brown, a gap of the kind makeChange fills.
    ChipStacks seat;
    seat[white] = 10;
    seat[red] = 9;
    seat[blue] = 9;
    normaliseSeatStacks(seat);  // whites to a red, then reds to a blue, then blues to a brown
    EXPECT_EQ(seat.count, (std::array<uint8_t, 4>{5, 8, 0, 1}));
}

// ------------------------------------------------------------------- shoe
TEST(Shoe, CardNumbersToRankAndSuit) {
    struct Case {
        int16_t number;
        int decks;
        uint8_t rank, suit;
    };
    const std::vector<Case> cases{
        {0, 1, 1, 3},   {51, 1, 13, 6}, {12, 1, 13, 3}, {13, 1, 1, 4}, {26, 1, 1, 5},   {39, 1, 1, 6},
        {25, 2, 13, 3}, {26, 2, 1, 4},  {52, 2, 1, 5},  {78, 2, 1, 6}, {103, 2, 13, 6}, {311, 6, 13, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardRank(c.number), c.rank) << c.number;
        EXPECT_EQ(cardSuit(c.number, c.decks), c.suit) << c.number << " with " << c.decks;
    }
}

// Position 0 of the order is the burned card and is not dealt, so dealing starts at 1 and 51 cards
// remain. The test deals 50, compares the counts with the order, then deals the last one to
// trigger the new shuffle.
TEST_F(Rules, OneDeckDeals51CardsBetweenShuffles) {
    shuffleShoe();
    TableState& t = table();
    EXPECT_EQ(t.lastIndex, 51);
    EXPECT_EQ(t.nextIndex, 1);
    std::vector<int> seen(52, 0);
    for (int i = 1; i <= 50; ++i) {
        // Empties the hand before each deal, as dealCard adds to it and fifty cards would run its
        // small total far past any real hand.
        t.hands[1] = HandState{};
        // Read before dealCard, which moves nextIndex on.
        ++seen[t.order[t.nextIndex]];
        dealCard(1);
    }
    EXPECT_EQ(t.nextIndex, 51);
    EXPECT_EQ(t.tensDealt + t.nonTensDealt, 50);
    // A deck has 16 tens. The burned card at 0 and the card at 51, not yet dealt, are missing from
    // the count if they are tens.
    EXPECT_EQ(t.tensDealt, 16 - (isTen(cardRank(t.order[0])) ? 1 : 0) - (isTen(cardRank(t.order[51])) ? 1 : 0));
    // The last card is noted before it is dealt, because that deal reshuffles and overwrites the
    // order.
    ++seen[t.order[51]];
    // The headless clock moves when the program waits, so a later time afterwards shows that the
    // shuffle took place on the screen.
    const uint32_t before = pc::headless::now();
    dealCard(1);  // the 51st card empties the shoe: a new one at once
    EXPECT_GT(pc::headless::now(), before) << "the shuffle window showed";
    EXPECT_EQ(t.nextIndex, 1);
    EXPECT_EQ(t.tensDealt + t.nonTensDealt + t.acesDealt, 0);
    int dealtOnce = 0;
    for (int n : seen) dealtOnce += n == 1;
    EXPECT_EQ(dealtOnce, 51) << "every card but the burned one";
}

// Counts by face instead of by card number: two numbers stand for each card of a two-deck shoe,
// and both must appear.
TEST_F(Rules, AShuffleHoldsEveryCardOfEveryDeck) {
    table().deckCount = 2;
    shuffleShoe();
    const TableState& t = table();
    EXPECT_EQ(t.lastIndex, 103);
    std::vector<int> count(52, 0);
    for (int i = 0; i <= t.lastIndex; ++i) {
        const int16_t n = t.order[i];
        // Suits run from 3 and ranks from 1, so this maps the ace of suit 3 to 0 and the king of
        // suit 6 to 51.
        ++count[(cardSuit(n, 2) - 3) * 13 + cardRank(n) - 1];
    }
    for (int c : count) EXPECT_EQ(c, 2);
}

// The first stacked card is the first one dealt, not the burned one. Dealing must update the hand
// and the shoe counts together.
TEST_F(Rules, StackedCardsComeFirstAndCountsFollowThem) {
    stackShoe({0, 9, 10, 13});  // ace of hearts, ten of hearts, jack of hearts, ace of diamonds
    shuffleShoe();
    DealtCard a = dealCard(1);
    DealtCard ten = dealCard(1);
    EXPECT_EQ(a.label(), "A\x03");
    EXPECT_EQ(ten.label(), "10\x03");
    EXPECT_EQ(dealCard(2).label(), "J\x03");
    EXPECT_EQ(dealCard(2).label(), "A\x04");
    const TableState& t = table();
    EXPECT_EQ(t.hands[1].total, 11);
    EXPECT_EQ(t.hands[1].hasAce, 1);
    // A jack adds 10 and an ace 1, so the sum is 11 in this hand too.
    EXPECT_EQ(t.hands[2].total, 11);
    EXPECT_EQ(t.tensDealt, 2);
    EXPECT_EQ(t.nonTensDealt, 2);
    // Aces are counted a second time on their own: the four cards are 2 tens and 2 others, and
    // those others are the aces.
    EXPECT_EQ(t.acesDealt, 2);
}

// The first number is divided by the second and rounded to two places, so 16 to 35, or 0.457,
// reads 0.46. With no other cards left there is nothing to divide by, and words take the place of
// the number.
TEST(CountHint, RatioText) {
    EXPECT_EQ(countRatioText(16, 36), "0.44");
    EXPECT_EQ(countRatioText(32, 72), "0.44");
    EXPECT_EQ(countRatioText(16, 35), "0.46");
    EXPECT_EQ(countRatioText(3, 0), "all tens");
}

// --------------------------------------------------------------- upkeep
struct UpkeepCase {
    const char* name;
    int chips, bet, balance;
    bool empty, pendingEmpty;
    int chipsAfter, betAfter, balanceAfter;
    bool pendingEmptyAfter;
};
// Money moves between chips and balance without loss. Chips over 800 go to the balance: 900 leaves
// 800 and turns -300 into -200; a bet on the square does not count towards that limit. A leaving
// seat cashes in both: 150 and 10 turn -300 into -140. A joining seat drops its old balance of 455
// and starts with 300 chips and -300.
const UpkeepCase upkeepCases[] = {
    {"cap", 900, 0, -300, false, false, 800, 0, -200, false},
    {"exactly the cap", 800, 10, -300, false, false, 800, 10, -300, false},
    {"leaving with a drawn bet", 150, 10, -300, false, true, 0, 0, -140, true},
    {"joining starts from scratch", 0, 0, 455, true, false, 300, 0, -300, false},
    {"out of money", 0, 0, -300, false, false, 0, 0, -300, true},
    {"a drawn bet is still money", 0, 20, -300, false, false, 0, 20, -300, false},
};

// The pending fields hold what the seat is to become, and upkeep applies them between deals. A
// seat with neither chips nor bet is marked to become empty, while a drawn bet of 20 keeps it in
// the game.
TEST_F(Rules, UpkeepAfterTheDeal) {
    for (const UpkeepCase& c : upkeepCases) {
        resetTable();
        Seat& seat = table().seats[2];
        seat.chips = static_cast<int16_t>(c.chips);
        seat.bet = static_cast<int16_t>(c.bet);
        seat.balance = static_cast<int16_t>(c.balance);
        seat.empty = c.empty;
        seat.pendingEmpty = c.pendingEmpty;
        seat.pendingAutomatic = !c.pendingEmpty;
        upkeep();
        EXPECT_EQ(seat.chips, c.chipsAfter) << c.name;
        EXPECT_EQ(seat.bet, c.betAfter) << c.name;
        EXPECT_EQ(seat.balance, c.balanceAfter) << c.name;
        EXPECT_EQ(seat.pendingEmpty, c.pendingEmptyAfter) << c.name;
        if (c.pendingEmptyAfter) {
            EXPECT_EQ(pendingType(seat), PlayerType::None) << c.name;
        }
    }
}

// The last seat has neither chips nor bet and the others are empty, so upkeepOrGameOver ends the
// program. It therefore runs inside the headless runner, which reports the exit instead of letting
// it end the tests.
TEST(Upkeep, GameOverWhenTheLastSeatRunsOut) {
    pc::headless::install();
    auto r = pc::headless::run([] {
        setupToolkit();
        resetTable();
        for (int s = 1; s <= 3; ++s) {
            table().seats[s].pendingEmpty = table().seats[s].empty = 1;
            table().seats[s].chips = 0;
        }
        table().seats[4].chips = 0;
        table().seats[4].bet = 0;
        upkeepOrGameOver();
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(r.exitCode, 0);
    // The clock counts in milliseconds.
    EXPECT_GE(pc::headless::now(), 3000u) << "GAME OVER stays three seconds";
    // Row 10 is where the GAME OVER text stood, so a blank row shows that it was wiped.
    EXPECT_EQ(pc::headless::rowText(10).find_first_not_of(' '), std::string::npos) << "screen cleared at the end";
    EXPECT_TRUE(pc::textScreen().cursorVisible);
}

TEST_F(Rules, GameOverScreen) {
    namespace hk = pc::headless;
    // Repeats a string instead of a character, because the frame and block signs take several
    // bytes each in UTF-8.
    auto times = [](int n, const std::string& utf8) {
        std::string out;
        for (int i = 0; i < n; ++i) out += utf8;
        return out;
    };
    drawGameOverScreen();
    EXPECT_EQ(hk::textAt(24, 9, 30), "┌" + times(28, "─") + "┐");
    EXPECT_EQ(hk::textAt(24, 10, 30), "│" + std::string(9, ' ') + "GAME OVER" + std::string(10, ' ') + "│");
    EXPECT_EQ(hk::textAt(24, 11, 30), "└" + times(28, "─") + "┘");
    // The high digit of an attribute is the background and the low digit the foreground, so 0x30
    // is colour 0 on colour 3.
    EXPECT_EQ(hk::attributeAt(34, 10), 0x30) << "black on cyan";
    EXPECT_EQ(hk::attributeAt(24, 10), 0x74) << "red on light grey";
    // The shadow lies one column to the left of the box and one row below it, so it shows beside
    // rows 10 and 11 and along the whole of row 12.
    EXPECT_EQ(hk::textAt(23, 10, 1) + hk::textAt(23, 11, 1), "██");
    EXPECT_EQ(hk::textAt(23, 12, 30), times(30, "█"));
    EXPECT_EQ(hk::attributeAt(40, 12), 0x08);
    EXPECT_EQ(hk::textAt(0, 0, 3), "░░░");
}

// Cards are placed by columns and rows from 1, while the checks read from 0. Each card is 9
// columns by 7 rows, and the three sorts compared differ: a number card, a picture card and a
// back.
TEST_F(Rules, CardFacesAndBacks) {
    namespace hk = pc::headless;
    drawCardFace(1, 1, Card{10, 3});
    const std::vector<std::string> ten{"┌───────┐", "│10 ♥   │", "│  ♥♥♥  │", "│  ♥ ♥  │",
                                       "│  ♥♥♥  │", "│   ♥ 10│", "└───────┘"};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(hk::textAt(0, row, 9), ten[row]) << row;
    EXPECT_EQ(hk::attributeAt(4, 2), 0x74) << "a red suit in red on light grey";
    drawCardFace(11, 1, Card{12, 6});
    const std::vector<std::string> queen{"┌───────┐", "│♠Q     │", "│▒▓▒▓▒  │", "│ ▒▓▒▓▒ │",
                                         "│  ▒▓▒▓▒│", "│     ♠Q│", "└───────┘"};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(hk::textAt(10, row, 9), queen[row]) << row;
    EXPECT_EQ(hk::attributeAt(12, 1), 0x70);
    drawCardBack(21, 1);
    EXPECT_EQ(hk::textAt(20, 3, 9), "│▓▓▓▓▓▓▓│");
    EXPECT_EQ(hk::attributeAt(20, 3), 0x13) << "cyan on blue";
    // Changed after the colour checks because it applies to everything drawn from here on. A
    // diamond then gets the same attribute as a black suit.
    pc::textScreen().adapter = pc::Adapter::Monochrome;
    drawCardFace(31, 1, Card{1, 4});
    EXPECT_EQ(hk::textAt(30, 3, 9), "│   ♦   │");
    EXPECT_EQ(hk::attributeAt(34, 3), 0x70) << "black on a monochrome screen";
}

// Includes 0, where 0 is the single possible result, and 51 and 311, the last positions in a shoe
// of one and of six decks. Both ends must be reachable, or some cards would not move properly in a
// shuffle.
TEST(Shoe, RandomNumbersCoverTheirWholeRangeEvenly) {
    resetShoe();
    for (const int highest : {0, 1, 28, 51, 311}) {
        std::vector<int> seen(static_cast<size_t>(highest) + 1);
        const int draws = 2000 * (highest + 1);
        for (int i = 0; i < draws; ++i) {
            const int n = randomBelowOrEqual(highest);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, highest);
            ++seen[static_cast<size_t>(n)];
        }
        // 2000 expected each: far outside 1700..2300 is a biased draw.
        for (int n = 0; n <= highest; ++n) EXPECT_NEAR(seen[static_cast<size_t>(n)], 2000, 300) << highest << ": " << n;
    }
    // This is 992436542, which still fits a 32-bit int. It is much too wide to count each value,
    // so just the upper limit is checked.
    const int wide = 63 * 63 * 63 * 63 * 63 - 1;  // the dissolve's five cells at once
    for (int i = 0; i < 1000; ++i) ASSERT_LE(randomBelowOrEqual(wide), wide);
}

// ------------------------------------------------------------- history
TEST(History, CardTextIsCutAtTwelveCharacters) {
    auto card = [](uint8_t rank, uint8_t suit) { return Card{rank, suit}; };
    auto label = [&](uint8_t rank, uint8_t suit) { return cardLabel(card(rank, suit)); };
    KeptCards kept;
    for (auto [rank, suit] : {std::pair{10, 3}, {5, 5}, {6, 5}, {2, 5}}) keepCard(kept, card(rank, suit));
    EXPECT_EQ(keptCardsText(kept), "10\x03 5\x05 6\x05 2\x05");  // the two keeps its glyph, loses its blank
    kept = KeptCards{};
    for (auto [rank, suit] : {std::pair{10, 6}, {10, 5}, {3, 5}, {4, 5}, {5, 5}}) keepCard(kept, card(rank, suit));
    EXPECT_EQ(keptCardsText(kept), "10\x06 10\x05 3\x05 4");
    // The label's text has no trailing blank; that is added when the kept cards are joined.
    EXPECT_EQ(label(10, 3).text().size(), 3u);
    EXPECT_EQ(label(12, 6), "Q\x06");
}

// Writes more hands than the history holds and checks that the oldest drop out while the numbering
// stays right. After hand 100 the first hand kept is 2, after hand 200 it is 102, so 99 hands
// remain and slot 100 is free for the next.
TEST(History, RollsAfterAHundredHands) {
    // Hand n is marked by two cards, ranks n mod 13 + 1 and n div 13 mod 13 + 1.
    auto marked = [](int hand) {
        KeptCards kept;
        for (int rank : {hand % 13 + 1, hand / 13 % 13 + 1}) keepCard(kept, Card{static_cast<uint8_t>(rank), 3});
        return kept;
    };
    for (int hands : {99, 100, 150, 200}) {
        resetTable();
        TableState& t = table();
        for (int hand = 1; hand <= hands; ++hand) {
            historyHand(0, t.handSlot) = marked(hand);
            // Stores the hand number itself, so the chips row shows directly which hand a slot
            // holds.
            historyChips(1, t.handSlot) = static_cast<int16_t>(hand);
            ++t.handSlot;
            // The roll comes after the slot has been filled and stepped past the end. It moves the
            // hands down by one and returns handSlot to 100, which keeps the next write inside the
            // history.
            if (t.handSlot > historySlots) rollHistory();
        }
        const int expectedFirst = hands < 100 ? 1 : hands - 98;
        EXPECT_EQ(t.firstHandNumber, expectedFirst) << hands;
        EXPECT_EQ(t.handSlot, hands < 100 ? hands + 1 : 100) << hands;
        for (int slot = 1; slot < t.handSlot; ++slot) {
            // Cards and chips are both checked, since they are separate rows and have to move
            // together; slot 1 belongs to firstHandNumber, hence the minus 1.
            EXPECT_EQ(historyCards(0, slot), keptCardsText(marked(t.firstHandNumber + slot - 1)))
                << hands << " slot " << slot;
            EXPECT_EQ(historyChips(1, slot), t.firstHandNumber + slot - 1);
        }
    }
}

}  // namespace
}  // namespace dealright
