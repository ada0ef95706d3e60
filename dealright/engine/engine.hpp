// The blackjack engine: shoe, deal cycle, turns, dealer and settlement,
// strategy, table display and chip betting. All of it works on table().
#pragma once

#include "dealright/engine/table_state.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace dealright {

// ------------------------------------------------------------------- shoe
struct DealtCard {
    Card card;
    std::string label;  // rank text and suit glyph
};
// Deals the next card into hand position p (0 dealer, 1..4 seats).
DealtCard dealCard(int position);
// The same into any total and ace flag (the left split hand).
DealtCard dealCardInto(uint8_t& total, uint8_t& hasAce);
// The generator of shuffles, dissolves and automatic bets.
std::mt19937& randomGenerator();
// A uniform number in 0..highest.
int randomBelowOrEqual(int highest);
// Puts the shuffle count and generator back to their start.
void resetShoe();
// Test hook: the next shuffle deals these card numbers first, in this order.
void stackShoe(std::vector<int16_t> cardNumbers);

// -------------------------------------------------------------- strategy
// The pair advice for the rank of a pair (1..13).
std::string_view pairAdvice(uint8_t rank);
// The total advice for a total with aces as 1.
std::string_view totalAdvice(int total, bool hasAce);
// Draw (true) or stand for a total and ace flag against the dealer's up rank.
bool automaticDrawsFor(int total, bool hasAce, uint8_t upRank);
bool automaticDraws(int seat);
void showHints(int seat);

// --------------------------------------------------------- table display
constexpr uint8_t tableChar = 176;
constexpr int tableForeground = 0, tableBackground = 2;
void clearToTable(int x1, int y1, int x2, int y2);
void drawCardFace(int x, int y, Card card);
void drawCardBack(int x, int y);
void drawCardShadow(int x, int y);
void turnOverWipe(int x, int y);
void dissolveCard(int x, int y, int background);
void slideWaitingCard(int x);
// keyLine: what to redraw on row 25 after a menu opened by F10 in the animation.
void animateSeatCard(int x, int row, Card card, void (*keyLine)());
void animateDealerCard(int x, Card card, void (*keyLine)());
void drawSplitLabel(int x, int y, Card card);
// Reads a waiting key, if any; F10 opens the main menu, then keyLine.
void checkForMenuKey(void (*keyLine)());
// The playing table of a deal: felt, key line, the seats' bet boxes.
void drawDealTable();
// "Bet=$" and the amount centred in 11 characters in seat s's bet box.
void writeBetBox(int seat);

// ---------------------------------------------------------- chip betting
// Splits chips into brown, blue, red, white and makes change; the bet into
// blue, red, white.
void rebuildStacks(int seat);
// No colour empty while a more valuable one has chips.
void makeChange(ChipStacks& stacks);
void normaliseSquare(ChipStacks& square);
void normaliseSeatStacks(ChipStacks& stacks);
int stacksValue(const ChipStacks& stacks);
void drawChipStack(int colour, int x, int y, int height, int count);
void drawBettingScreen();
void manualBet(int seat);
void automaticBet(int seat);
void showCountHint();
// "0.44", or "all tens" when no non-ten is left.
std::string countRatioText(int tensLeft, int nonTensLeft);

// ------------------------------------------------------------ player turn
void playTurn(int seat);

// ------------------------------------------------- dealer and settlement
void dealerPlay();
void settleDeal();

// ------------------------------------------------------------ deal cycle
void startUp();
void dealCards();
void playDeal();
void upkeep();
void gameOverCheck();
// The felt with the framed "GAME OVER" and its shadow.
void drawGameOverScreen();
void rollHistory();

// Test hook: called at these points of every deal (nullptr: none).
enum class DealPoint : uint8_t { DealStart, BetsPlaced, BeforeSettlement, AfterSettlement, AfterUpkeep };
using DealHook = void (*)(DealPoint point);
void setDealHook(DealHook hook);
void callDealHook(DealPoint point);

}  // namespace dealright
