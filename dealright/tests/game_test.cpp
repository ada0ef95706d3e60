// Whole games through the real program with a stacked shoe: what the screen
// shows after bets, hits, stands, a double, a split and the menu mid-turn.
#include "dealright/program.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/table/table.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/testing/screen_golden.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dealright {
namespace {

namespace hk = pc::headless;
using pc::key::Enter;
using pc::key::Esc;
using pc::key::F10;
using pc::key::F5;
using pc::key::Space;
using pc::key::Up;

constexpr int hearts = 3, diamonds = 4, clubs = 5, spades = 6;
int16_t card(int rank, int suit) { return static_cast<int16_t>((suit - 3) * 13 + rank - 1); }
uint16_t letter(char c) { return pc::key::forChar(static_cast<uint8_t>(c)); }

// Seats 1-3 (automatic) stand on 18, 19 and 17; the dealer shows ten and seven.
std::vector<int16_t> deckWithSeat4(int first, int firstSuit, int second, int secondSuit, std::vector<int16_t> after) {
    std::vector<int16_t> deck{card(10, spades),   card(10, clubs),  card(13, clubs), card(first, firstSuit),
                              card(8, spades),    card(9, clubs),   card(7, clubs),  card(second, secondSuit),
                              card(10, diamonds), card(7, diamonds)};
    deck.insert(deck.end(), after.begin(), after.end());
    return deck;
}

// In a key list: let the deal's animations finish first, since they read and
// drop any key but F10.
constexpr uint16_t settle = 0xFFFF;

// Title box and menu passed with a key each, then the game's own keys.
hk::RunResult play(std::vector<int16_t> deck, std::vector<uint16_t> gameKeys, uint32_t idleLimit_ms = 3600000) {
    hk::install();
    hk::setIdleLimit(idleLimit_ms);
    stackShoe(std::move(deck));
    hk::keys({Enter, Enter});
    for (uint16_t k : gameKeys) {
        if (k == settle) hk::wait(60000);
        else hk::key(k);
    }
    return hk::run([] { runProgram(); });
}

// 1-based column and row, as the table is laid out.
std::string at(int column, int row, int count) { return hk::textAt(column - 1, row - 1, count); }

const std::vector<int16_t> lowCards =
    deckWithSeat4(2, hearts, 3, hearts, {card(4, hearts), card(5, hearts), card(9, hearts)});

TEST(Game, BetByKeysThenTwoHits) {
    auto r = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, Space});
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    const TableState& t = table();
    EXPECT_EQ(t.seats[4].bet, 30);
    EXPECT_EQ(t.seats[4].chips, 270);
    EXPECT_EQ(t.hands[4].total, 14);
    EXPECT_EQ(historyCards(4, 1), "2\x03 3\x03 4\x03 5\x03 ");
    // Seat 4's last card lies on top at column 5, row 11, its bet box says
    // $30; the dealer's up card 7 beside the hole card face down.
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "table_in_play.txt");
}

TEST(Game, TheBettingScreen) {
    // Seat 4 has put a blue chip on its square and waits for the next key.
    auto r = play(lowCards, {Up});
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "betting.txt");
}

TEST(Game, MenuInTheMiddleOfATurnComesBackToTheSameCards) {
    auto before = play(lowCards, {Up, Up, Up, Enter, settle, Space});
    ASSERT_TRUE(before.scriptRanDry) << before.failure;
    const std::string screen = hk::screenText();
    std::vector<std::string> colours;
    for (int row = 0; row < 25; ++row) colours.push_back(hk::rowAttributes(row));

    auto inMenu = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, F10});
    ASSERT_TRUE(inMenu.scriptRanDry);
    EXPECT_TRUE(hk::find("PLAY !")) << hk::screenText();
    EXPECT_TRUE(hk::find("Review Play"));

    auto back = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, F10, Enter});
    ASSERT_TRUE(back.scriptRanDry);
    EXPECT_EQ(hk::screenText(), screen);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(hk::rowAttributes(row), colours[row]) << "row " << row + 1;

    // The turn goes on with the same hand: one more hit is the five.
    auto after = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, F10, Enter, settle, Space});
    ASSERT_TRUE(after.scriptRanDry);
    EXPECT_EQ(table().hands[4].total, 14);
}

TEST(Game, BankDuringATurnRestoresTable) {
    auto before = play(lowCards, {Up, Up, Up, Enter, settle, Space});
    ASSERT_TRUE(before.scriptRanDry) << before.failure;
    const std::string screen = pc::testing::screenGoldenText();

    auto back = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, F10, letter('6'), Esc, letter('7')});
    ASSERT_TRUE(back.scriptRanDry) << back.failure;
    EXPECT_EQ(pc::testing::screenGoldenText(), screen);
}

TEST(ManualBet, BlueTakenBackAfterBuyingBetsAgain) {
    // $310 in chips: taking back the only blue bet folds ten blues into a
    // brown, which must be broken again so blue can take chips.
    hk::install();
    hk::setIdleLimit(1000);
    stackShoe(lowCards);
    hk::keys({Enter, letter('6'), pc::key::Left, pc::key::Left, pc::key::Left, pc::key::Down, Esc, letter('7')});
    hk::wait(60000);  // the shuffle and the automatic bets
    hk::keys({Up, pc::key::Down, Up, Up, Enter});
    auto r = hk::run([] { runProgram(); });
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    const Seat& seat = table().seats[4];
    EXPECT_EQ(seat.bet, 20);
    EXPECT_EQ(seat.chips, 290);
    EXPECT_EQ(seat.balance, -310);
    EXPECT_GT(seat.stacks[blue], 0);
}

TEST(Game, F10DuringTheDealOpensTheMenuAndTheDealGoesOn) {
    auto inMenu = play(lowCards, {Up, Enter, F10});
    ASSERT_TRUE(inMenu.scriptRanDry);
    EXPECT_TRUE(hk::find("PLAY !")) << hk::screenText();
    EXPECT_EQ(table().hands[0].total, 0) << "the dealer has no card yet";

    auto dealt = play(lowCards, {Up, Enter, F10, Enter});
    ASSERT_TRUE(dealt.scriptRanDry);
    EXPECT_FALSE(hk::find("PLAY !"));
    EXPECT_NE(hk::rowText(24).find("Space=HIT"), std::string::npos) << hk::screenText();
    EXPECT_EQ(table().hands[4].total, 5);
    EXPECT_EQ(table().hands[0].total, 17);
}

TEST(Game, StandSettlesEverySeat) {
    auto r = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, Space, settle, Enter}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(hk::find("Press a key to continue.")) << hk::screenText();
    EXPECT_EQ(at(6, 3, 15), " Dealer has 17 ");
    EXPECT_EQ(at(10, 24, 6), " LOSE ") << "seat 4: 14 against 17";
    EXPECT_EQ(at(73, 22, 2), "18");
    EXPECT_EQ(at(71, 24, 5), " WIN ") << "seat 1: 18";
    EXPECT_NE(at(69, 23, 9).find('$'), std::string::npos) << "twice seat 1's bet";
    EXPECT_EQ(at(31, 24, 6), " DRAW ") << "seat 3: 17";
    const TableState& t = table();
    EXPECT_EQ(t.seats[4].chips, 270);
    EXPECT_EQ(t.seats[4].bet, 0);
    EXPECT_GT(t.seats[3].bet, 0) << "a drawn bet stays on the square";
    EXPECT_EQ(historyChips(3, 1), t.seats[3].chips);
}

TEST(Game, F5BetsTheMaximumAndTheDoubleTakesOneCard) {
    auto r = play(deckWithSeat4(5, hearts, 6, hearts, {card(10, hearts)}), {F5, settle, letter('d'), Esc}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    const TableState& t = table();
    EXPECT_EQ(t.doubled[4], 1);
    EXPECT_EQ(historyCards(4, 1), "5\x03 6\x03 10\x03 ");
    EXPECT_EQ(historyChips(4, 1), 300 - 160 + 320) << "$80 doubled, won with 21";
    EXPECT_EQ(at(13, 22, 2), "21");
    EXPECT_EQ(at(11, 24, 5), " WIN ");
    EXPECT_EQ(at(9, 23, 9), "  $320   ");
}

TEST(Game, SplitPlaysTwoHands) {
    auto r = play(
        deckWithSeat4(8, hearts, 8, diamonds, {card(3, hearts), card(2, clubs), card(10, hearts), card(9, spades)}),
        {Up, Enter, settle, letter('p'), settle, Space, settle, Enter, settle, Space, settle, Enter}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(historyChips(4, 1), 300 - 20 + 40) << "both hands beat 17";
    EXPECT_EQ(historyCards(4, 1), "8\x03 8\x04 ") << "split cards stay out of the history";
    EXPECT_EQ(at(15, 22, 2), "21") << hk::screenText();
    EXPECT_EQ(at(5, 22, 2), "19");
    EXPECT_EQ(at(13, 24, 5), " WIN ");
    EXPECT_EQ(at(3, 24, 5), " WIN ");
    EXPECT_EQ(at(13, 20, 2), "8♥") << "the split label under the stack";
    EXPECT_EQ(at(3, 20, 2), "8♦");
}

TEST(Game, PAfterDoublingMessageSplits) {
    auto r = play(deckWithSeat4(8, hearts, 8, diamonds, {card(3, hearts), card(2, clubs)}),
                  {Up, Enter, settle, letter('d'), letter('p'), settle, Enter, settle, Enter}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_EQ(historyCards(4, 1), "8\x03 8\x04 ") << "no card for the double";
    EXPECT_EQ(historyChips(4, 1), 300 - 10 - 10 - 20) << "11 and 10 both lose to 17 at $20 each";
    EXPECT_EQ(at(12, 23, 7), "       ");
    EXPECT_EQ(at(12, 24, 6), " LOSE ");
    EXPECT_EQ(at(2, 24, 6), " LOSE ");
}

TEST(Game, DealerNaturalSkipsTheTurns) {
    const std::vector<int16_t> deck{card(10, spades),   card(10, clubs), card(13, clubs), card(1, hearts),
                                    card(8, spades),    card(9, clubs),  card(7, clubs),  card(13, hearts),
                                    card(10, diamonds), card(1, spades)};
    auto shown = play(deck, {Up, Enter}, 1000);
    ASSERT_TRUE(shown.scriptRanDry) << shown.failure;
    EXPECT_TRUE(hk::find(" Dealer has a NATURAL! ")) << hk::screenText();
    EXPECT_EQ(at(28, 3, 2), "10") << "the hole card turned up";
    EXPECT_FALSE(hk::find("Space=HIT")) << "no seat plays";

    auto settled = play(deck, {Up, Enter}, 7000);  // the natural message times out
    ASSERT_TRUE(settled.scriptRanDry);
    EXPECT_EQ(at(6, 3, 15), " Dealer has 21 ");
    EXPECT_EQ(at(11, 24, 6), " DRAW ") << "seat 4's natural ties with the dealer's";
    EXPECT_EQ(table().seats[4].bet, 10);
    EXPECT_EQ(at(70, 24, 6), " LOSE ") << hk::screenText();
}

// Every seat holds a hard 16 against the dealer's 7 and draws a ten.
TEST(Game, TheDealerPlaysUnlessEverySeatBusted) {
    const std::vector<int16_t> allBust{card(10, spades),   card(10, clubs),   card(13, clubs),   card(10, hearts),
                                       card(6, spades),    card(6, clubs),    card(6, diamonds), card(6, hearts),
                                       card(10, diamonds), card(7, diamonds), card(11, spades),  card(12, clubs),
                                       card(13, spades),   card(11, hearts)};
    auto busted = play(allBust, {Up, Enter, settle, Space}, 1000);
    ASSERT_TRUE(busted.scriptRanDry) << busted.failure;
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(table().busted[s], 1) << s;
    EXPECT_EQ(at(28, 3, 7), "▓▓▓▓▓▓▓") << "the hole card stays face down\n" << hk::screenText();
    EXPECT_EQ(at(6, 3, 15), " Dealer has 17 ");
    EXPECT_EQ(table().hands[0].twoCards, 1) << "the dealer never played";

    // Seat 1 made NONE before the game: three seats bust, and the dealer still plays.
    hk::install();
    hk::setIdleLimit(1000);
    stackShoe({card(10, clubs), card(13, clubs), card(10, hearts), card(6, clubs), card(6, diamonds), card(6, hearts),
               card(10, diamonds), card(7, diamonds), card(12, clubs), card(13, spades), card(11, hearts)});
    hk::keys({Enter, letter('4'), Up, Enter, letter('7'), Up, Enter});
    hk::wait(60000);
    hk::key(Space);
    auto oneEmpty = hk::run([] { runProgram(); });
    ASSERT_TRUE(oneEmpty.scriptRanDry) << oneEmpty.failure;
    EXPECT_EQ(table().seats[1].empty, 1);
    for (int s = 2; s <= 4; ++s) EXPECT_EQ(table().busted[s], 1) << s;
    EXPECT_EQ(at(28, 3, 2), "10") << "the hole card turned up\n" << hk::screenText();
    EXPECT_EQ(at(6, 3, 15), " Dealer has 17 ");
}

TEST(Game, DoubleAndSplitOnlyWhenTheyMayBeMade) {
    auto afterHit = play(lowCards, {Up, Up, Up, Enter, settle, Space, settle, letter('d')}, 1000);
    ASSERT_TRUE(afterHit.scriptRanDry);
    EXPECT_FALSE(hk::find("Doubling")) << "D after a hit does nothing";
    EXPECT_EQ(table().seats[4].bet, 30);
    EXPECT_EQ(table().hands[4].total, 9);

    auto tenAndKing = play(deckWithSeat4(10, hearts, 13, hearts, {}), {Up, Enter, settle, letter('p')}, 1000);
    ASSERT_TRUE(tenAndKing.scriptRanDry);
    EXPECT_EQ(table().splitHands[4].total, 0) << "ten and king are no pair";
    EXPECT_EQ(table().seats[4].chips, 290);
    EXPECT_NE(hk::rowText(24).find("P=PAIRS"), std::string::npos);

    // Seat 4 turns in all but $10 at the bank, bets it, and has nothing left to double with.
    hk::install();
    hk::setIdleLimit(1000);
    stackShoe(deckWithSeat4(5, hearts, 6, hearts, {}));
    hk::keys({Enter, letter('6'), pc::key::Left, pc::key::Left, pc::key::Left});
    for (int i = 0; i < 29; ++i) hk::key(Up);
    hk::keys({Esc, letter('7')});
    hk::wait(60000);  // the shuffle and the automatic bets
    // $10 in chips is a red and five whites: all of them on the square.
    hk::keys({pc::key::Left, Up, pc::key::Left, Up, Up, Up, Up, Up, Enter});
    hk::wait(60000);
    hk::key(letter('d'));
    auto poor = hk::run([] { runProgram(); });
    ASSERT_TRUE(poor.scriptRanDry) << poor.failure;
    EXPECT_EQ(table().seats[4].balance, -300 + 290);
    EXPECT_EQ(table().seats[4].chips, 0) << hk::screenText();
    EXPECT_FALSE(hk::find("Doubling")) << hk::screenText();
    EXPECT_EQ(table().doubled[4], 0);
}

TEST(Game, HintsForAPairThenTheTotal) {
    const auto deck = deckWithSeat4(8, hearts, 8, diamonds, {});
    auto pair = play(deck, {Up, Enter, settle, letter('h')}, 1000);
    ASSERT_TRUE(pair.scriptRanDry);
    EXPECT_TRUE(hk::find(" Always split 8's! ")) << hk::screenText();
    auto total = play(deck, {Up, Enter, settle, letter('h'), Esc}, 1000);
    ASSERT_TRUE(total.scriptRanDry);
    EXPECT_TRUE(hk::find(" Stand on hard 13-16 if dealer has 2-7. ")) << hk::screenText();
}

// ------------------------------------------------------------------ coach
// Two deals against a dealer's 2. Seats 1-3 stand on 18, 19 and 17 both
// times; seat 4 has hard 12 (10, 2), then hard 17 (J, 7) and draws a 3.
const std::vector<int16_t> coachDeck{
    card(10, spades),   card(10, clubs),  card(13, clubs),   card(10, hearts),  // first cards
    card(8, spades),    card(9, clubs),   card(7, clubs),    card(2, clubs),    // second cards
    card(10, diamonds), card(2, hearts),  card(5, diamonds),                    // dealer: 12, draws 5
    card(11, spades),   card(12, spades), card(13, spades),  card(11, hearts),
    card(8, hearts),    card(9, hearts),  card(7, hearts),   card(7, spades),
    card(12, hearts),   card(2, spades),  card(3, diamonds), card(6, diamonds),  // dealer 12; seat 4's 3; dealer's 6
};

struct Coaching {
    Coaching() { setCoaching(true); }
    ~Coaching() { setCoaching(false); }
};

TEST(Coach, StandingOnHard12AndHittingHard17AgainstA2) {
    const Coaching coaching;
    // The first message is up two seconds at most; the run stops inside it.
    auto stand = play(coachDeck, {Up, Enter, settle, Enter}, 1000);
    ASSERT_TRUE(stand.scriptRanDry) << stand.failure;
    EXPECT_TRUE(hk::find(" Optimum: HIT - hard 12 against a 2 ")) << hk::screenText();
    EXPECT_EQ(table().hands[4].total, 12) << "the stand is carried out after the message";

    auto hit = play(coachDeck, {Up, Enter, settle, Enter, settle, settle, Up, Enter, settle, Space}, 1000);
    ASSERT_TRUE(hit.scriptRanDry) << hit.failure;
    EXPECT_TRUE(hk::find(" Optimum: STAND - hard 17 against a 2 ")) << hk::screenText();
    auto drawn = play(coachDeck, {Up, Enter, settle, Enter, settle, settle, Up, Enter, settle, Space, settle}, 1000);
    ASSERT_TRUE(drawn.scriptRanDry) << drawn.failure;
    EXPECT_EQ(table().hands[4].total, 20) << "the hit is carried out as pressed";
}

TEST(Coach, SplitHandsByTheDrawingRuleAlone) {
    const Coaching coaching;
    // Eights split against a 7 (the optimum), then the right hand of 8 and 3
    // stands: a hit is the optimum, never a double, in a split hand.
    auto r = play(deckWithSeat4(8, hearts, 8, diamonds, {card(3, hearts), card(2, clubs)}),
                  {Up, Enter, settle, letter('p'), settle, Enter}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(hk::find(" Optimum: HIT - hard 11 against a 7 ")) << hk::screenText();
    EXPECT_EQ(coachRecord().decisions, 2);
    EXPECT_EQ(coachRecord().followed, 1);
}

TEST(Coach, TheSessionSummary) {
    const Coaching coaching;
    // Stand on 12 (a departure), hit 17 (a departure), stand on 20 (followed),
    // then quit from the closing message.
    auto r = play(coachDeck, {Up, Enter, settle, Enter, settle, settle, Up, Enter, settle, Space, settle, Enter, settle,
                              F10, letter('9'), letter('y')});
    ASSERT_TRUE(r.exited) << r.failure << hk::screenText();
    const std::vector<std::string> expected{
        "3 decisions, 1 followed the optimum strategy (33%)",
        "Departures, most frequent first:",
        "  1 x hard 12 against a 2: optimum HIT",
        "  1 x hard 17 against a 2: optimum STAND",
        "Seat 4: $0.00 over 2 hands",
    };
    EXPECT_EQ(coachSummary(), expected);
}

TEST(Coach, WithoutCoachingNoMessageAndNoRecord) {
    auto r = play(coachDeck, {Up, Enter, settle, Enter}, 1000);
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_FALSE(hk::find("Optimum")) << hk::screenText();
    EXPECT_EQ(coachRecord().decisions, 0);
}

// ------------------------------------------------------------- house rules
// One shoe under either dealer's rule on a soft 17. The dealer holds an ace
// and shows a six; seat 4 stands on a soft 19 (ace, eight); the dealer's
// next card is a three.
const std::vector<int16_t> softSeventeenDeck{
    card(10, spades), card(10, clubs), card(13, clubs), card(1, hearts),  // first cards
    card(8, spades),  card(9, clubs),  card(7, clubs),  card(8, hearts),  // second cards
    card(1, spades),  card(6, spades), card(3, clubs),  card(9, clubs),   // the dealer's, then his draw
};

HouseRules rulesOfTheRun;
HandState dealerAtSettlement;
void playByTheRulesOfTheRun(DealPoint point) {
    if (point == DealPoint::DealStart) table().house = rulesOfTheRun;
    if (point == DealPoint::BeforeSettlement) dealerAtSettlement = table().hands[0];
}

TEST(HouseRules, DealerCoachAndHintsFollowTheSoft17Rule) {
    struct Case {
        bool hitsSoft17;
        int dealerTotal;  // aces as 1
        int dealerCards;  // in the history text
        bool departure;   // the stand on soft 19 leaves the optimum
    };
    const Coaching coaching;
    for (const Case c : {Case{false, 7, 2, false}, Case{true, 10, 3, true}}) {
        rulesOfTheRun = shippedRules;
        rulesOfTheRun.dealerHitsSoft17 = c.hitsSoft17;
        setDealHook(playByTheRulesOfTheRun);
        auto r = play(softSeventeenDeck, {Up, Enter, settle, Enter, settle});
        setDealHook(nullptr);
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        const std::string rule = c.hitsSoft17 ? "hits soft 17" : "stands on soft 17";
        EXPECT_EQ(dealerAtSettlement.total, c.dealerTotal) << rule;
        EXPECT_EQ(historyCards(0, 1), c.hitsSoft17 ? "A\x06 6\x06 3\x05 " : "A\x06 6\x06 ") << rule;
        const CoachRecord& record = coachRecord();
        EXPECT_EQ(record.decisions, 1) << rule;
        ASSERT_EQ(record.departures.size(), c.departure ? 1u : 0u) << rule;
        if (c.departure) {
            EXPECT_EQ(record.departures[0].situation, "soft 19 against a 6");
            EXPECT_EQ(record.departures[0].optimum, Play::Double);
        }
        // Seat 4's 19 beats the standing dealer's 17 and loses to his soft 20.
        EXPECT_EQ(table().seats[4].chips, c.hitsSoft17 ? 290 : 310) << rule;
        // The hint and the instructions say what the table plays by.
        EXPECT_EQ(totalAdvice(9, true), c.hitsSoft17 ? "Soft 19: Double if dealer has 6, otherwise stand."
                                                     : "Always stand on 19 and up, soft hand.");
        hk::install();
        setupToolkit();
        buildInstructionPages();
        showScreen(2);
        EXPECT_EQ(at(3, 19, 26), c.hitsSoft17 ? "or less and on a soft 17, " : "or less and stands on 17 o") << rule;
    }
    table().house = shippedRules;
}

// --------------------------------------------------------- manual betting alone
// Seat 4 bets on a fresh betting screen; `prepare` may change its money first.
hk::RunResult betAlone(std::function<void(Seat&)> prepare = {}) {
    return hk::run([prepare] {
        setupToolkit();
        resetTable();
        connectShell();
        drawBettingScreen();
        if (prepare) prepare(table().seats[4]);
        manualBet(4);
        pc::exitProgram(0);
    });
}

struct BetCase {
    const char* name;
    int chips;
    std::vector<uint16_t> keys;
    int bet;
};

TEST(ManualBet, ChipsMoveByKeysAndByTheFill) {
    const std::vector<BetCase> cases{
        {"five blues", 300, {Up, Up, Up, Up, Up, Enter}, 50},
        {"a sixth blue is refused", 300, {Up, Up, Up, Up, Up, Up, Enter}, 50},
        {"reds", 300, {pc::key::Left, Up, Up, Enter}, 10},
        {"whites become a red on the square",
         300,
         {pc::key::Left, pc::key::Left, Up, Up, Up, Up, Up, Up, Up, Enter},
         7},
        {"F5 with plenty", 300, {F5}, 80},
        {"F5 with 37", 37, {F5}, 37},
        {"F5 with 12", 12, {F5}, 12},
        {"removing", 300, {Up, Up, pc::key::Down, Enter}, 10},
        {"nothing bet is refused", 300, {Enter, Esc, Up, Enter}, 10},
    };
    for (const BetCase& c : cases) {
        hk::install();
        for (uint16_t k : c.keys) hk::key(k);
        auto r = betAlone([&c](Seat& seat) {
            seat.chips = static_cast<int16_t>(c.chips);
            drawSeatChips(4);
        });
        ASSERT_TRUE(r.exited) << c.name << "\n" << r.failure;
        const Seat& seat = table().seats[4];
        EXPECT_EQ(seat.bet, c.bet) << c.name;
        EXPECT_EQ(seat.chips, c.chips - c.bet) << c.name;
        EXPECT_EQ(stacksValue(seat.betStacks), c.bet) << c.name;
        EXPECT_EQ(stacksValue(seat.stacks), seat.chips) << c.name;
        EXPECT_LE(seat.betStacks[blue], 5);
        EXPECT_EQ(at(1, 2, 18).find(moneyText(c.bet)) != std::string::npos, true) << c.name << "\n" << hk::screenText();
    }
    EXPECT_EQ(table().seats[4].betStacks[white], 0);
}

TEST(ManualBet, TheMouseAddsAChipAndTheRightButtonBets) {
    hk::install();
    hk::setMouse(true);
    hk::mouse(1);  // left click: a blue chip
    hk::mouse(0);
    hk::mouse(0, 0, 40);  // pointer down: the chip comes back
    hk::mouse(1);
    hk::mouse(0);
    hk::mouse(2);  // right click: selection right and the bet placed
    hk::mouse(0);
    auto r = betAlone();
    ASSERT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(table().seats[4].bet, 10);
    EXPECT_EQ(table().seats[4].chips, 290);
}

TEST(ManualBet, F5EndsWithFiveOfEachColour) {
    hk::install();
    hk::key(F5);
    auto r = betAlone();
    ASSERT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(table().seats[4].betStacks.count, (std::array<uint8_t, 4>{5, 5, 5, 0}));
    EXPECT_EQ(at(10, 2, 8), " $80.00 ");
    EXPECT_EQ(at(10, 22, 8), "$220.00 ");
}

TEST(ManualBet, F5StopsWhenNoColourCanTakeAChip) {
    hk::install();
    hk::keys({F5, Enter});
    auto r = betAlone([](Seat& seat) {
        // Whites full on the square, reds full, no blue left to add: the fill cannot go on.
        seat.stacks = ChipStacks{{3, 0, 0, 0}};
        seat.chips = 3;
        seat.betStacks = ChipStacks{{5, 5, 4, 0}};
        seat.bet = 70;
    });
    ASSERT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(table().seats[4].bet, 70) << "placed by hand with Enter after the fill gave up";
    EXPECT_EQ(table().seats[4].chips, 3);
}

TEST(ManualBet, F5StopsWhenTheBlueIsGone) {
    hk::install();
    hk::keys({F5, Enter});
    auto r = betAlone([](Seat& seat) {
        // A drawn $5 and 11 in chips: after a red and a white the square holds
        // two reds and the seat a red, a white and no blue, so each red step
        // hands over to blue, which has nothing to give.
        seat.chips = 11;
        seat.bet = 5;
        drawSeatChips(4);
    });
    ASSERT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(table().seats[4].bet, 10) << "placed by hand with Enter after the fill gave up";
    EXPECT_EQ(table().seats[4].chips, 6);
}

TEST(ManualBet, LastBlueBreaksABrownHintCounts) {
    hk::install();
    hk::setIdleLimit(500);
    hk::keys({Up, letter('h')});
    auto r = betAlone([](Seat& seat) {
        seat.chips = 120;
        drawSeatChips(4);
    });
    ASSERT_TRUE(r.scriptRanDry);
    const Seat& seat = table().seats[4];
    EXPECT_EQ(seat.stacks.count, (std::array<uint8_t, 4>{5, 1, 10, 0}));
    for (const char* text : {" REMAINING IN DECK: ", " 16 Tens vs ", " 36 Non-Tens ", "RATIO = 0.44", " 4 Aces of ",
                             " 4 total Aces. ", " Press Key or Wait "})
        EXPECT_TRUE(hk::find(text)) << text << "\n" << hk::screenText();
}

TEST(Game, AutomaticSeatsOnlyPauseBeforeTheDeal) {
    hk::install();
    hk::setIdleLimit(1000);
    // Seat 4 made automatic in the start-up menu: topic 4, Left x3 to seat 4, Up (MAN to AUTO), Enter, PLAY.
    hk::keys({Enter, letter('4'), pc::key::Left, pc::key::Left, pc::key::Left, Up, Enter, letter('7')});
    auto r = hk::run([] { runProgram(); });
    ASSERT_TRUE(r.scriptRanDry) << r.failure;
    EXPECT_TRUE(hk::find("All Players on Automatic - Set Player Types from Menu (F10)")) << hk::screenText();
    EXPECT_TRUE(hk::find("Press a key to continue."));
    for (int s = 1; s <= 4; ++s) EXPECT_GE(table().seats[s].bet, 10);
}

// A seat that runs out of money and is made a player again in the closing
// message joins the next deal with a new stake, not with nothing.
namespace rejoin {
int deals = 0;
Seat seatOneAtSecondDeal;

void hook(DealPoint point) {
    Seat& seat = table().seats[1];
    if (point == DealPoint::AfterSettlement && deals == 1) {
        seat.chips = 0;  // as if its last chip was lost
        seat.bet = 0;
    }
    if (point == DealPoint::AfterUpkeep && deals == 1) {
        // Player types: seat 1 from NONE (where the upkeep put it) down to AUTO.
        hk::keys({F10, letter('4'), pc::key::Down, Enter, letter('7')});
    }
    if (point == DealPoint::DealStart && ++deals == 2) {
        seatOneAtSecondDeal = seat;
        pc::exitProgram(0);
    }
}
}  // namespace rejoin

TEST(Game, SeatThatRanOutGetsANewStake) {
    hk::install();
    rejoin::deals = 0;
    setDealHook(rejoin::hook);
    hk::keys({Enter, letter('4'), pc::key::Left, pc::key::Left, pc::key::Left, Up, Enter, letter('7')});
    auto r = hk::run([] { runProgram(); });
    setDealHook(nullptr);
    ASSERT_TRUE(r.exited) << r.failure;
    const Seat& seat = rejoin::seatOneAtSecondDeal;
    EXPECT_EQ(seat.empty, 0);
    EXPECT_EQ(seat.automatic, 1);
    EXPECT_EQ(seat.chips, 300);
    EXPECT_EQ(seat.balance, -300);
}

}  // namespace
}  // namespace dealright
