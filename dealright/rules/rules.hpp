// The rules of the game, apart from any screen: the shoe, hand totals, the
// dealer's drawing, when a double or split may be made, settlement money,
// upkeep, making change, the automatic bets, the strategy and the count.
// Nothing here draws or reads a key; everything works on table() and plays
// by its house rules.
#pragma once

#include "dealright/rules/table_state.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dealright {

// ------------------------------------------------------------------- shoe
struct DealtCard {
    Card card;
    // Rank text and suit glyph, made only where a card is shown.
    CardLabel label() const { return cardLabel(card); }
};
// Builds the shoe for deckCount and shuffles it; the next card is entry 1
// (entry 0 is the burned card) and the counts start again. The clock (ms
// since start) seeds the generator.
void shuffleOrder(uint32_t clock_ms);
// Takes the next card of the shoe into a total and ace flag, counting it.
DealtCard takeCard(uint8_t& total, bool& hasAce);
// Every card up to the last has been taken: the shoe must be shuffled.
bool shoeUsedUp();
// A uniform number in 0..highest, from the generator of shuffles,
// dissolves and automatic bets.
int randomBelowOrEqual(int highest);
// Puts the shuffle count and generator back to their start.
void resetShoe();
// Test hook: the next shuffle deals these card numbers first, in this order.
void stackShoe(std::vector<int16_t> cardNumbers);

// -------------------------------------------------------------- strategy
// The pair advice for the rank of a pair (1..13).
std::string_view pairAdvice(uint8_t rank);
// The total advice for a total with aces as 1 (its soft 18 and 19 by the
// house rules' soft 17).
std::string_view totalAdvice(int total, bool hasAce);
// Draw (true) or stand for a total and ace flag against the dealer's up rank.
bool automaticDrawsFor(int total, bool hasAce, uint8_t upRank);
bool automaticDraws(int seat);
// What is left in the shoe, for the card-count hint.
struct CountFigures {
    int tensLeft = 0, nonTensLeft = 0, acesLeft = 0, aces = 0;
};
CountFigures countFigures();

// ------------------------------------------------------------- the hand
// Every hand empty and holding two cards to come, no split, no bust, the
// history texts of the deal's slot empty: the start of a deal.
void clearHands();
// The dealer draws to 16 and stands on 17; a soft 17 by the house rules.
bool dealerDraws(int total, bool hasAce);
// The dealer's play begins: at 16 or less he is to draw, so his hand no
// longer counts as two cards.
void beginDealerPlay();
// A double: the first two cards, and chips to match the bet.
bool mayDouble(const HandState& hand, const Seat& seat);
// A split: a pair of the same rank, and chips to match the bet.
bool maySplit(const HandState& hand, const Seat& seat);
// The seat doubles: the bet twice over, the chips less the bet.
void doubleBet(int seat);
// One of position p's two cards of the deal (0 the dealer: the hole card,
// then the up card): the hand's first card, then its second, in its history
// text too.
DealtCard dealOpeningCard(int position);
// Position p (0 the dealer) takes the next card: into its hand, no longer
// two cards for a seat, and into its history text.
DealtCard hitHand(int position);
// The seat's pair becomes two hands, each for the bet: the right one (its
// own hand) from the first card, the left one (the split hand) from the
// second; the second hand's stake leaves the chips.
void splitPair(int seat);
enum class SplitSide : uint8_t { Right, Left };
// A card to one split hand; split cards stay out of the history.
DealtCard hitSplitHand(int seat, SplitSide side);
bool splitHandBusted(int seat, SplitSide side);
// The end of a seat's turn: a hand over 21 loses its bet at once. True when
// it busted.
bool closeHand(int seat);
// The end of a split: the seat counts as busted when both hands are. True
// when they are.
bool closeSplitHands(int seat);

// ------------------------------------------------------------ settlement
enum class Outcome : uint8_t { Busted, Lose, Draw, Win, Natural };
struct SeatSettlement {
    bool empty = false;  // the seat sat out: nothing to show
    int total = 0;       // the best total of the hand (the right hand of a split)
    int splitTotal = 0;  // the left hand's; 0 when the seat did not split
    Outcome outcome = Outcome::Busted;
    Outcome splitOutcome = Outcome::Busted;
    int bet = 0;        // the bet each hand was played for
    int paid = 0;       // what the hand (the right one) brought back to the chips
    int splitPaid = 0;  // the left hand's
};
// A hand's outcome against the dealer's best total. `natural`: 21 in the
// first two cards of an unsplit hand while the dealer has no natural.
Outcome outcomeOf(int total, bool natural, int dealerTotal);
// Every total turned into its best (an ace as 11 where it does not bust).
void bestTotals();
// Pays seat s from its outcome: a win brings back twice the bet, a natural
// the bet and its winnings by the house rules, a draw keeps its bet on the
// square; records the chips in the history (0 for an empty seat). Call after
// bestTotals().
SeatSettlement settleSeat(int seat);

// ---------------------------------------------------------------- upkeep
// Pending player types become current; `doubled` is cleared. At the start
// of every deal, and when the player types change before the game.
void applyPendingTypes();
// A seat that ran out and was made a player again joins with a new stake.
void giveNewStakes();
// After a deal: leaving seats fold their money into the balance, joining
// ones get 300 against -300, a seat without money leaves, chips above 800
// go to the balance. True when the last seat has run out: GAME OVER.
bool upkeep();
// The review history moves up a slot once all 100 are used.
void rollHistory();

// ------------------------------------------------------------------ chips
int stacksValue(const ChipStacks& stacks);
// No colour empty while a more valuable one has chips.
void makeChange(ChipStacks& stacks);
// Splits chips into brown, blue, red, white and makes change; the bet into
// blue, red, white.
void rebuildStacks(int seat);
void normaliseSquare(ChipStacks& square);
void normaliseSeatStacks(ChipStacks& stacks);
constexpr int maxSquareChips = 5;
// A chip of a colour from the seat's stack onto the bet, where the square
// has room, the stack has one and the bet stays within the house's cap.
// False when refused.
bool addChip(Seat& seat, int colour);
// A chip of a colour from the bet back onto the stack, keeping change so
// no smaller stack is left empty under a larger one. False when refused.
bool takeBackChip(Seat& seat, int colour);

// An automatic seat's bet, laid in three steps: tens, fives, ones.
struct AutomaticBet {
    int16_t tens = 0, fives = 0, ones = 0;
};
// An automatic seat takes its old bet back and draws its new one, still to
// be laid on the square step by step with placeBetStep.
AutomaticBet takeUpAutomaticBet(int seat);
// Dollars from the seat's chips onto its bet.
inline void placeBetStep(Seat& seat, int16_t amount) {
    seat.bet = static_cast<int16_t>(seat.bet + amount);
    seat.chips = static_cast<int16_t>(seat.chips - amount);
}
// From the seat's chips with its old bet taken back and a drawn amount of
// $10..$39: never more than the chips, never less than the old bet.
AutomaticBet automaticBetFor(int chips, int oldBet, int drawn);
// Draws the amount with randomBelowOrEqual.
int drawAutomaticAmount();

// ------------------------------------------------------------------- bank
constexpr int16_t bankStep = 10;  // dollars a transfer moves
// $10 of a seat's chips into its account; refused for an empty seat, one
// with $10 or less in chips, or an account that would pass the top of a
// 16-bit number. True when made.
bool turnInChips(Seat& seat);
enum class Credit : uint8_t { Given, Denied, NoSeat };
// $10 of chips bought against the account: denied at $800 or more on the
// table, or where the account would wrap round; an empty seat gets nothing.
Credit buyChips(Seat& seat);

// ------------------------------------------------------------------ coach
enum class Play : uint8_t { Hit, Stand, Double, Split };
// "HIT", "STAND", "DOUBLE", "SPLIT".
std::string_view playName(Play play);
struct Advice {
    Play play = Play::Stand;
    std::string situation;  // "hard 13 against a 6", "soft 18 against an ace", "pair of 8s against a ten-card"
};
// The optimum play of a hand against the dealer's up rank: a split or a
// double by the hint texts' conditions where the turn allows one (against a
// dealer who hits a soft 17, soft 18 doubles on a 2 and soft 19 on a 6),
// else the automatic drawing rule. pairRank is the rank of a two-card pair, 0 for
// none; a pair is a situation of its own only where it may be split.
Advice optimumPlay(int total, bool hasAce, uint8_t pairRank, uint8_t upRank, bool doubleAllowed, bool splitAllowed);
// The same for seat s's hand as it stands (not a split hand: those are
// coached by optimumPlay with no double and no split).
Advice optimumFor(int seat);

struct Departure {
    std::string situation;
    Play optimum = Play::Stand;
    int count = 0;
};
struct CoachRecord {
    bool enabled = false;
    int decisions = 0;
    int followed = 0;
    std::vector<Departure> departures;     // in the order first seen
    std::vector<bool> followedByDecision;  // each decision in turn: was it the optimum
    std::array<int32_t, seatCount + 1> moneyResult{};
    std::array<int, seatCount + 1> handsPlayed{};
};
void setCoaching(bool on);
// A new session: everything but `enabled` cleared.
void resetCoach();
const CoachRecord& coachRecord();
// Counts a decision; true when it was the optimum play.
bool recordDecision(const Advice& optimum, Play played);
// part of whole in per cent, rounded; 0 of 0 is 0.
int percentOf(int part, int whole);
// A manual seat's money after a deal against before it.
void recordSeatResult(int seat, int32_t result);
// "N decisions, M followed the optimum strategy (P%)", the departures by
// situation (most frequent first, at most ten), each manual seat's result.
std::vector<std::string> coachSummary();

}  // namespace dealright
