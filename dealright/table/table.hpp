// The table: the shuffle window, card pictures and deal animations, the
// betting screen, the turns' key loops, the dealer's play and settlement on
// screen, and the routines every screen shares (the timed message box, the
// key lines on row 25, the arrow marker). The rules it plays by are in
// rules/; what lies above it (the main menu, the help boxes) it reaches only
// through the shell hook.
#pragma once

#include "dealright/rules/rules.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/box_drawing.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace dealright {

// -------------------------------------------------------------- shell hook
// What a key read may ask of the shell above the table: F10 the main menu,
// F1 the help box of the betting screen or of a turn.
enum class ShellCall : uint8_t { MainMenu, BetHelp, PlayHelp };
using ShellHook = void (*)(ShellCall call);
void installShellHook(ShellHook hook);
// Does nothing until a hook is installed.
void callShell(ShellCall call);

// --------------------------------------------------------- shared routines
// A one-line box that waits up to `timeout_100ms` steps of 100 ms for a
// key; F10 in it opens the main menu first. The key's code, 0 on a time-out.
KeyCode showMessage(std::string_view message, int16_t timeout_100ms);
// Discards every key typed ahead.
void flushKeys();
// Row 25 back to the table's shading (columns 1..78).
void clearKeyLine();
void showBetKeys();
void showHitStandKeys();
void showPlayKeys();
void showMenuKey();
// The two-cell marker: ▲ at (column, row), ▼ below it.
void drawMarker(int column, int row);
void drawMarkerUp(int column, int row);
void drawMarkerDown(int column, int row);
// Background green gives the table's shading, any other blanks on it.
void eraseMarker(int column, int row, int background);
// An amount of dollars as "$300.00" or "-$300.00".
std::string moneyText(int32_t amount);
// F10 opens the main menu from the table's key loops; the key line comes
// back after it.
void openMenuFromTable(void (*keyLine)());

// ----------------------------------------------------------- screen flags
// What the screens must know of the game's progress, kept apart from the
// rules' record.
struct ScreenFlags {
    // From the first shuffle on: the decks screen reshuffles, the types
    // screen leaves the pending types for the next deal.
    bool gameRunning = false;
    // The chip stacks are on the screen (not the cards of a deal), so a bank
    // transfer made from the menu redraws them.
    bool bettingScreenShown = false;
};
ScreenFlags& screenFlags();

// ---------------------------------------------------------- seat geometry
// A seat's area is 20 columns wide, seat 1 rightmost. Its bet box spans
// seatColumn to seatColumn + 12 on rows betBoxTop..betBoxBottom; the first
// hit lands at seatColumn, each further card two columns left of the last.
constexpr int seatColumn(int seat) { return 87 - 20 * seat; }
constexpr int betBoxRight(int seat) { return seatColumn(seat) + 12; }
// The bet box's text ("Bet=$", " BUSTED !! ") starts one column inside it.
constexpr int betTextColumn(int seat) { return seatColumn(seat) + 1; }
// The two cards of the deal: the first lies right of the second.
constexpr int firstCardColumn(int seat) { return seatColumn(seat) + 4; }
constexpr int secondCardColumn(int seat) { return seatColumn(seat) + 2; }
// A split's right hand; its left hand lies splitHandGap columns further left.
constexpr int splitColumn(int seat) { return seatColumn(seat) + 5; }
constexpr int splitHandGap = 10;
constexpr int betBoxTop = 22, betBoxMiddle = 23, betBoxBottom = 24;
// The row of a seat's first card (and of a split pair); every later card of
// the hand lies one row higher than the one before.
constexpr int seatCardRow = 14;
// The waiting card, and the dealer's cards, on the table's second row.
constexpr int waitingCardRow = 2;

// ------------------------------------------------------------------- shoe
// Shuffles the shoe with its window: the riffles and the burned card.
void shuffleShoe();
// A used-up shoe is shuffled at once, mid-deal if need be; the card just
// dealt passes through.
DealtCard keepShoeGoing(DealtCard dealt);
// Deals the next card into hand position p (0 dealer, 1..4 seats), keeping
// the shoe going.
DealtCard dealCard(int position);

// ---------------------------------------------------------- table display
constexpr uint8_t tableChar = pc::box::LightShade;
constexpr uint8_t tableForeground = colour::Black, tableBackground = colour::Green;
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
// Both cards of every seat and the dealer's two, with their animations.
void dealCards();
// The felt with the framed "GAME OVER" and its shadow.
void drawGameOverScreen();

// ----------------------------------------------------------- chip betting
void drawChipStack(int colour, int x, int y, int height, int count);
// Rebuilds seat s's chip stacks from chips and bet and draws them with both
// amounts on the betting screen.
void drawSeatChips(int seat);
void drawBettingScreen();
void manualBet(int seat);
void automaticBet(int seat);
void showCountHint();
// "0.44", or "all tens" when no non-ten is left.
std::string countRatioText(int tensLeft, int nonTensLeft);

// ------------------------------------------------------------ player turn
// The pair advice, then the total's, each for four seconds.
void showHints(int seat);
void playTurn(int seat);

// -------------------------------------------------- dealer and settlement
void dealerPlay();
void settleDeal();

}  // namespace dealright
