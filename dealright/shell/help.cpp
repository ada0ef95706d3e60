// The three help boxes shown with F1, and the four instruction pages kept in
// virtual screens 1..4.
#include "dealright/shell/shell.hpp"

#include <array>
#include <string>
#include <vector>

namespace dealright {

namespace {

// Explains the game in windows that stay up for one key, and in full-screen pages that the user
// leafs through. buildInstructionPages joins the fixed page text with the sentences ruleLines
// makes from the table's house rules, and draws the result into screens. showInstructions only
// switches between those screens, so they must have been built before it is called. In the page
// tables a row of 0 marks the end of a page's text, and some rows are left open for ruleLines.
struct PageLine {
    int row = 0;
    bool heading = false;
    std::string_view text;
};

struct Page {
    std::string_view footer;
    // Room for 22 lines; the ones a page leaves out keep row 0, which stops the drawing loop. A
    // line with row 0 in the middle would hide the lines after it.
    std::array<PageLine, 22> lines;
};

// A body line starts at column 3, which leaves 78 characters on an 80-column screen. Page 1 row
// 19, page 2 from row 19 on and page 3 row 5 are filled by ruleLines, whose wording continues the
// line before. A change to a neighbouring line must still read on into it.
constexpr std::array<Page, 4> pages{{
    {"  Page Dn = MORE  Esc = Menu  ",
     {{{3, true, "INTRODUCTION:"},
       {4, false, "This program helps you improve your play of the card game '21' or 'Blackjack'."},
       {5, false, "Books on the game show that playing the 'optimum strategy' makes Blackjack"},
       {6, false, "an even money game. The optimum strategy was developed in 1956 in a"},
       {7, false, "mathematical paper. It depends on the player's count and on the dealer's up"},
       {8, false, "card, and it decides whether the player should draw or stand."},
       {9, false, "By keeping track of the cards already played, a player can vary the bets"},
       {10, false, "and push the odds in the player's favour by a few percentage points."},
       {12, true, "PLAYERS:"},
       {13, false, "Up to four players oppose the dealer. Each one can be automatic, manual or"},
       {14, false, "non-existent. The 'Player Types' option of the menu (press F10) changes the"},
       {15, false, "set-up at any time; the changes take effect when the current hand is"},
       {16, false, "finished."},
       {17, true, "BETTING:"},
       {18, false, "New players start with $300 in chips [white=$1, red=$5, blue=$10, brown=$100]."},
       {20, false, "needed. The arrow keys or the mouse select a stack and move chips to the"},
       {21, false, "betting square; the left mouse button or the spacebar also move them."},
       {22, false, "Betting is finished with the Enter key or the right mouse button."}}}},
    {"  Page Dn = MORE   Page Up = PREVIOUS   Esc = MENU  ",
     {{
         {3, true, "BANK:"},
         {4, false, "A player who runs out of chips becomes a non-player. More chips can be had"},
         {5, false, "from the bank at any time, or some turned in; the bank keeps a running"},
         {6, false, "account of the balance. Changing between automatic and manual changes"},
         {7, false, "neither the balance nor the chips on the table. To start from scratch, make"},
         {8, false, "the seat a non-player for one deal and change it back during that hand."},
         {9, true, "OBJECT:"},
         {10, false, "Each player plays only against the dealer. The object is to come as close"},
         {11, false, "to 21 as possible without going over. Number cards count their face value;"},
         {12, false, "jacks, queens, kings and 10's count 10; aces count 1 or 11. Two cards are"},
         {13, false, "dealt at first. A 'HIT' (another card) is asked for with the spacebar or the"},
         {14, false, "left mouse button, 'STAND' with the Enter key or the right mouse button."},
         {15, false, "Over 21 is 'BUSTED' and the bet is lost at once."},
         {17, true, "DEALER:"},
         {18, false, "The dealer plays his own hand after everyone has their cards. He hits on 16"},
     }}},
    {"  Page Up = PREVIOUS   Page Dn = NEXT  Esc = MENU  ",
     {{{3, true, "PAYOFF:"},
       {4, false, "If neither busts, the larger card count wins. A winning player gets an"},
       {6, false, "the bet. On a draw the bet stays on the board and should not be reduced for"},
       {7, false, "the next hand. The betting squares show the total of chips (bets plus"},
       {8, false, "winnings) after each hand."},
       {9, true, "DOUBLING:"},
       {10, false, "The bet may be doubled after the first two cards, receiving exactly one more"},
       {11, false, "card. Doubling is allowed only with just two cards."},
       {12, true, "SPLITTING PAIRS:"},
       {13, false, "Two first cards of equal rank (PAIRS) may be split, each getting another"},
       {14, false, "card; each is then played as a separate deal. There is no doubling or"},
       {15, false, "further splitting on split pairs. Split aces get only one more card each,"},
       {16, false, "and a natural on them pays only as 21."},
       {17, true, "HINTS:"},
       {18, false, "Hints based on the optimum strategy come with the 'H' key; they are not"},
       {19, false, "available when splitting pairs. A 'HARD' hand has no aces or must count its"},
       {20, false, "aces as one; hands whose aces can count as eleven are 'SOFT'."},
       {21, false, "Automatic players play the optimum strategy and make random-sized bets."}}}},
    {"  Page Up = PREVIOUS   Esc = MENU  ",
     {{{3, true, "CARD COUNTING:"},
       {4, false, "The optimum strategy gives an even game; any advantage comes from card"},
       {5, false, "counting. The ratio of 10's to non-10's in a full deck is 16/36 or 0.44 at"},
       {6, false, "the start. The higher this ratio goes as cards are dealt, the greater the"},
       {7, false, "player's advantage. Asking for a hint while betting shows this ratio and"},
       {8, false, "the number of aces played against the starting total; more aces remaining"},
       {9, false, "also favour the player. Betting higher when the deck is good and lower"},
       {10, false, "when it is bad should win over the long run."},
       {12, true, "PLAYING SPEED:"},
       {13, false, "The speed of play can be adjusted to suit the computer with the menu's"},
       {14, false, "'Playing Speed' topic: choose a number from one (fast) to nine (slow)."},
       {15, true, "REVIEW:"},
       {16, false, "The 'Review' option of the menu summarises the last 100 hands: the dealer's"},
       {17, false, "and the player's cards of each hand, a graph and the player's chip count at"},
       {18, false, "the end of each hand. The arrow keys scroll and change players."},
       {19, false, "For a hard copy use the copy or screenshot function of your terminal; no"},
       {20, false, "key of this program prints."}}}},
}};

// The lines that put the house rules in words, as (page, row, text).
struct RuleLine {
    // Counts from 1 like the screen numbers, so page 3 is pages[2].
    int page = 0;
    int row = 0;
    // Owns its text, since it is put together at run time; a string_view would dangle here.
    std::string text;
};

// Only the exact pair 3 and 2 gets words. 6 and 5 gives "6/5", and 6 and 4 gives "6/4", as nothing
// is reduced. The result has to read well before "times" on page 3.
std::string payoutWords(const HouseRules& rules) {
    if (rules.naturalNumerator == 3 && rules.naturalDenominator == 2) return "one and a half";
    return intToText(rules.naturalNumerator) + "/" + intToText(rules.naturalDenominator);
}

// The rows must stay in the gaps of the page text, or one sentence would be printed over another.
// With a bet cap of 500 the first line starts "The maximum bet is $500."
std::vector<RuleLine> ruleLines(const HouseRules& rules) {
    std::vector<RuleLine> lines{
        {1, 19,
         "The maximum bet is $" + intToText(rules.betCap) + ". Chips are changed into other stacks automatically as"},
        {3, 5, "amount equal to the bet, except a natural, which pays " + payoutWords(rules) + " times"},
    };
    // The soft 17 wording needs rows 19 to 21, the other one only 19 and 20. Both go on from row
    // 18 of page 2, which ends in "He hits on 16".
    if (rules.dealerHitsSoft17) {
        lines.push_back({2, 19, "or less and on a soft 17, and stands on any other 17 or more. With a NATURAL"});
        lines.push_back({2, 20, "(21 in the first two cards) no further cards are dealt; a player's natural"});
        lines.push_back({2, 21, "ties with his."});
    } else {
        lines.push_back({2, 19, "or less and stands on 17 or more. With a NATURAL (21 in the first two"});
        lines.push_back({2, 20, "cards) no further cards are dealt; a player's natural ties with his."});
    }
    return lines;
}

// One row of a key table: the key as a label on red and, to its right, what it does.
struct KeyHelp {
    int row = 0;
    std::string_view key;
    std::string_view meaning;
};

// Waits for a key of the keyboard and takes it whole, so an extended key
// leaves no scan code behind.
void waitAndDiscardKey() {
    waitForKeyboard(-1);
    // An extended key comes as 0 followed by its scan code. F10 gives 0 and 68, and a 68 left in
    // the queue would be read next as the letter D, the key for doubling.
    if (readRawKey() == 0) readRawKey();
}

// The columns are left to the caller because the labels differ in width: " Spacebar " takes
// columns 20 to 29, so the meanings beside it start at 33.
void showKeyHelp(int keyColumn, int meaningColumn, const KeyHelp* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        printAt(keyColumn, rows[i].row, colour::LightGrey, colour::Red, rows[i].key);
        printAt(meaningColumn, rows[i].row, colour::Black, colour::LightGrey, rows[i].meaning);
    }
}

}  // namespace

// Waits for one key of the keyboard and then closes the window. The key is used up, so pressing 5
// here does not choose topic 5.
void showMenuHelp() {
    openWindow(10, 3, 70, 19, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(4, colour::Black, colour::Cyan, " Select a menu option ");
    printCentred(5, colour::Black, colour::Cyan, " by pressing the appropriate number ");
    printCentred(6, colour::Black, colour::Cyan, " or by using the up and down arrow keys ");
    printCentred(7, colour::Black, colour::Cyan, " and pressing the Enter key ");
    printAt(15, 9, colour::Black, colour::LightGrey, "The choices include:");
    // Numbers and order must match the topics of the main menu and the cases of its switch, since
    // they are typed into the text. The nine entries fill rows 10 to 18, the last free row above
    // the frame at 19.
    constexpr std::array<std::string_view, 9> choices{"1: About - And now, a word from our sponsor.",
                                                      "2: Instructions - Be sure to read these.",
                                                      "3: Speed - How fast to deal etc.",
                                                      "4: Types - Make players Auto, Manual or None.",
                                                      "5: Decks - How many decks of cards to use.",
                                                      "6: Bank - Get more chips or cash some in.",
                                                      "7: Play - Start or continue the game.",
                                                      "8: Review - A summary of cards delt.",
                                                      "9: Quit - When you're finished playing."};
    for (size_t i = 0; i < choices.size(); ++i)
        printAt(20, 10 + static_cast<int>(i), colour::Black, colour::LightGrey, choices[i]);
    waitAndDiscardKey();
    closeWindow();
}

void showBetHelp() {
    openWindow(10, 4, 70, 21, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printAt(20, 6, colour::Black, colour::LightGrey, " Chip values are: ");
    printAt(15, 7, colour::Black, colour::LightGrey, " white = $1 ");
    printAt(28, 7, colour::LightGrey, colour::Red, " red = $5 ");
    printAt(39, 7, colour::LightGrey, colour::Blue, " blue = $10 ");
    printAt(52, 7, colour::LightGrey, colour::Brown, " brown = $100 ");
    // The key labels hold CP437 arrow glyphs: 27 and 26 point left and right, 24 and 25 up and
    // down. The blank behind each pair also ends the hex escape.
    constexpr std::array<KeyHelp, 6> rows{{
        {9, " \x1b\x1a ", "Choose stack of chips to use."},
        {11, " \x18\x19 ", "Add or take chips from bet window."},
        {13, " 'H' ", "Get card stats as a Hint on how to bet."},
        {15, " F10 ", "Call up main menu."},
        {17, " F5 ", "Bet the maximum."},
        {19, " Enter ", "Bet satisfactory, continue."},
    }};
    showKeyHelp(20, 30, rows.data(), rows.size());
    waitAndDiscardKey();
    closeWindow();
}

void showPlayHelp() {
    openWindow(10, 3, 70, 19, colour::Black, colour::LightGrey, frame::SingleShadowed);
    printCentred(5, colour::Black, colour::LightGrey, " You may take a 'Hit' or 'Stand' ");
    constexpr std::array<KeyHelp, 6> rows{{
        {7, " Spacebar ", "Take another card (Hit)."},
        {9, " Enter ", "Cards are satisfactory (Stand)."},
        {11, " 'H' ", "Optimum play info as a Hint."},
        {13, " F10 ", "Call up main menu."},
        {15, " 'D' ", "Double bet and get one more card."},
        {17, " 'P' ", "Split Pairs, play each separately."},
    }};
    showKeyHelp(20, 33, rows.data(), rows.size());
    waitAndDiscardKey();
    closeWindow();
}

// The house rules are read here and become fixed text on the screens, so a later change of them
// shows up only after building again. Each page is written with its own screen selected, and the
// visible one is selected again after it.
void buildInstructionPages() {
    for (int n = 1; n <= static_cast<int>(pages.size()); ++n) {
        const Page& page = pages[static_cast<size_t>(n - 1)];
        createScreen(n, 25);
        selectScreen(n);
        // Gives the page its colours too: printChars takes none, so the body text shows in the
        // black on light grey set here.
        clearBox(1, 1, 80, 25, colour::Black, colour::LightGrey);
        printCentred(2, colour::White, colour::Red, " INSTRUCTIONS Dealright ");
        for (const PageLine& line : page.lines) {
            if (line.row == 0) break;
            if (line.heading) {
                printAt(1, line.row, colour::Black, colour::Cyan, line.text);
            } else {
                printChars(3, line.row, line.text);
            }
        }
        // The sentences are filtered by page number, so page 4 gets none and page 2 gets two or
        // three.
        for (const RuleLine& line : ruleLines(table().house))
            if (line.page == n) printChars(3, line.row, line.text);
        printCentred(25, colour::Black, colour::Cyan, page.footer);
        selectVisibleScreen();
    }
}

// Leaves the last page on view; the caller has to bring its own screen back, as mainMenu does with
// showScreen(menuScreen).
void showInstructions() {
    int page = 1;
    for (;;) {
        showScreen(page);
        hideCursor();
        const KeyCode key = readKey();
        // Stops at the ends instead of wrapping: on page 4 PgDn changes nothing. The 4 has to
        // follow the size of pages.
        if ((key == keycode::PgDn || key == keycode::PointerDown) && page < 4) ++page;
        if ((key == keycode::PgUp || key == keycode::PointerUp) && page > 1) --page;
        if (key == keycode::Enter || key == keycode::Esc || key == keycode::RightButton) break;
    }
}

}  // namespace dealright
