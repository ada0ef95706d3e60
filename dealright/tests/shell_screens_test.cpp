// The shell's screens on the headless PC: the main menu and its quit
// question, the title box, the settings screens, the bank, the review and
// the help pages.
#include "dealright/program.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/table/table.hpp"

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

namespace hl = pc::headless;
using namespace pc::key;

// It has to differ from 0, the code TheQuitQuestion expects after a confirmed quit, so that the
// two ways out of mainMenu can be told apart.
constexpr int returned = 5;  // exit code of a run whose routine returned

// The cast goes through uint8_t because plain char may be signed, and a code above 127 would
// otherwise be sign-extended on its way to forChar.
uint16_t ch(char c) { return forChar(static_cast<uint8_t>(c)); }

// Several tests call SetUp again by hand before each of their cases, so one test can run many
// scripts on a fresh machine. Whatever a case changes in the table, the flags or the screen has to
// be put back there, and keys and settings are prepared after that call.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        hl::install();
        setupToolkit();
        resetTable();
        screenFlags() = ScreenFlags{};
        hideCursor();
        setupMainMenu();
        buildInstructionPages();
        connectShell();
        // The screen starts as a shaded pattern, not as blanks, so a routine that clears what it
        // covered instead of restoring it fails the comparisons with the earlier screen.
        for (auto& row : pc::textScreen().cells) row.fill(pc::Cell{176, 0x20});
    }
    // Exit code 5 is reached when the body comes back and exitProgram runs after it. A body that
    // ends the program itself gives its own code, and one that is stopped at a key wait gets as
    // far as neither.
    static hl::RunResult run(const std::function<void()>& body) {
        return hl::run([&] {
            body();
            pc::exitProgram(returned);
        });
    }
    // The run stops where the program waits for the next key.
    static hl::RunResult runUntilItWaits(const std::function<void()>& body) {
        // With no idle time allowed, the run ends as soon as the scripted keys are used up and
        // another is wanted. The screen then still shows what the program had drawn at that
        // moment, which is what the callers examine.
        hl::setIdleLimit(0);
        return run(body);
    }
    // Seats are numbered 1 to 4 in these tests and k is used as the index unchanged, so index 0 is
    // not one of them.
    static Seat& seat(int k) { return table().seats[static_cast<size_t>(k)]; }
};

// The text stands at (column, row), 1-based as the screens are laid out;
// a failure says where, if anywhere, it stands instead.
::testing::AssertionResult shownAt(std::string_view text, int column, int row) {
    // The width is counted in characters, because one screen cell may need several UTF-8 bytes.
    // Continuation bytes have the form 10xxxxxx and are left out, so the three bytes of an arrow
    // count as one cell.
    int cells = 0;
    for (const char c : text) cells += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    // The headless calls count from 0, hence the two subtractions here and the additions in the
    // failure message below.
    if (hl::textAt(column - 1, row - 1, cells) == text) return ::testing::AssertionSuccess();
    int foundColumn = 0;
    int foundRow = 0;
    if (!hl::find(text, &foundColumn, &foundRow))
        return ::testing::AssertionFailure() << '"' << text << "\" is not on the screen\n" << hl::screenText();
    return ::testing::AssertionFailure() << '"' << text << "\" stands at column " << foundColumn + 1 << ", row "
                                         << foundRow + 1 << ", not " << column << ", " << row;
}

// A topic counts as highlighted when its first letter has attribute 0x3F and character 16, the
// right-pointing triangle, stands two cells to its left. The search must come first in the
// condition, since it fills in the position the other two checks use.
bool highlighted(const std::string& topic) {
    int column = 0;
    int row = 0;
    return hl::find(topic, &column, &row) && hl::attributeAt(column, row) == 0x3F &&
           pc::cellAt(column - 2, row).ch == 16;
}

// ----------------------------------------------------------------- main menu
TEST_F(Screens, TheFirstMenuHighlightsPlay) {
    const auto r = runUntilItWaits(mainMenu);
    ASSERT_TRUE(r.scriptRanDry);
    EXPECT_TRUE(highlighted("7 PLAY !"));
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "main_menu.txt");
}

// Enter on a freshly opened menu takes the highlighted PLAY topic, and mainMenu returns. The exit
// code shows that it did, and the cell comparison shows that the menu removed itself.
TEST_F(Screens, EnterPlaysAtOnceAndLeavesTheScreenAsItWas) {
    const pc::TextScreen before = pc::textScreen();
    hl::key(Enter);
    const auto r = run(mainMenu);
    EXPECT_EQ(r.exitCode, returned) << r.failure;
    EXPECT_EQ(pc::textScreen().cells, before.cells);
}

TEST_F(Screens, MenuTopicsNavigate) {
    // shown: a text of the screen the keys lead to, at its column and row.
    struct Case {
        std::vector<uint16_t> keys;
        // A null text skips its check. The column and row belong to the shown text and are left at
        // 0 where there is none.
        const char* highlightedTopic;
        const char* shown;
        int column, row;
    };
    // The highlight starts on topic 7 and wraps at both ends: three Downs go 8, 9, 1, and Left
    // after Home goes from 1 back to 9. Space steps forward like an arrow, so End and Space reach
    // 1. Esc moves to Quit without quitting, and a second Esc stays there. After a screen closes,
    // the topic that opened it is highlighted.
    const std::vector<Case> cases{
        {{ch('3'), Esc}, "3 Playing Speed", nullptr, 0, 0},
        {{ch('3')}, nullptr, " Set Playing Speed ", 31, 10},
        {{ch('4')}, nullptr, " Use Arrows To Change Types ", 26, 4},
        {{ch('5')}, nullptr, " Choose Number of Decks ", 28, 10},
        {{ch('6')}, nullptr, " 1st National Bank of Vegas ", 26, 7},
        {{ch('8')}, nullptr, "Chipcount", 62, 1},
        {{ch('2')}, nullptr, "INTRODUCTION:", 1, 3},
        {{ch('1')}, nullptr, " Press a Key ", 34, 19},
        {{ch('9')}, nullptr, "Sure you want to quit (Y/N)?", 26, 13},
        {{Esc}, "9 Quit", nullptr, 0, 0},
        {{Esc, Esc}, "9 Quit", nullptr, 0, 0},
        {{Up, Up}, "5 Number of Decks", nullptr, 0, 0},
        {{Down, Down, Down}, "1 About Program", nullptr, 0, 0},
        {{Home, Left}, "9 Quit", nullptr, 0, 0},
        {{End, Space}, "1 About Program", nullptr, 0, 0},
        {{F10, Right}, "8 Review Play", nullptr, 0, 0},
        {{F1}, nullptr, "The choices include:", 15, 9},
        {{F1, Right}, "7 PLAY !", nullptr, 0, 0},  // the help box took the whole key
        {{ch('2'), Esc}, "2 Instructions", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // A new start per case keeps the highlight and the screen of the previous script out of
        // this one.
        SetUp();
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = runUntilItWaits(mainMenu);
        // A menu that returned or quit leaves no menu screen to examine, so the test stops here
        // and does not report misleading mismatches.
        ASSERT_TRUE(r.scriptRanDry) << r.failure;
        if (c.highlightedTopic != nullptr) {
            EXPECT_TRUE(highlighted(c.highlightedTopic)) << c.highlightedTopic;
        }
        if (c.shown != nullptr) {
            EXPECT_TRUE(shownAt(c.shown, c.column, c.row));
        }
    }
}

TEST_F(Screens, MenuHelpClosesAndTheMenuIsExactlyAsBefore) {
    // The first run records the untouched menu as the reference. In the second, Down and Up cancel
    // out, one F1 opens the help and the other closes it without opening it again.
    runUntilItWaits(mainMenu);
    const pc::TextScreen menuShown = pc::textScreen();
    SetUp();
    hl::keys({Down, Up, F1, F1});
    runUntilItWaits(mainMenu);
    EXPECT_EQ(pc::textScreen().cells, menuShown.cells);
}

TEST_F(Screens, TheQuitQuestion) {
    struct Case {
        std::vector<uint16_t> keys;
        bool quits;
    };
    // The refusing cases end with a 7, which plays and so makes mainMenu return with code 5. Enter
    // counts as a refusal. The F10 case needs two sevens, one to leave the inner menu and one for
    // the outer.
    const std::vector<Case> cases{
        {{ch('9'), ch('y')}, true},
        {{ch('9'), ch('Y')}, true},
        {{ch('9'), ch('n'), ch('7')}, false},
        {{ch('9'), Enter, ch('7')}, false},
        {{ch('9'), F10, ch('7'), ch('7')}, false},  // a menu inside the question is no "Y"
    };
    for (const Case& c : cases) {
        SetUp();
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(mainMenu);
        ASSERT_TRUE(r.exited) << r.failure;
        EXPECT_EQ(r.exitCode, c.quits ? 0 : returned);
        if (c.quits) {
            // Quitting has to leave a blank screen in attribute 0x07, light grey on black, with
            // the cursor back on, since SetUp had hidden it. One cell near the middle stands for
            // the colour of the rest.
            EXPECT_EQ(hl::screenText().find_first_not_of(" \n"), std::string::npos);
            EXPECT_EQ(hl::attributeAt(40, 12), 0x07);
            EXPECT_TRUE(pc::textScreen().cursorVisible);
        }
    }
}

TEST_F(Screens, QuitQuestionTimesOutAfter12s) {
    hl::key(ch('9'));
    // The wait runs 50 ms past the 12 second limit, so the 7 that follows reaches the menu and not
    // the question. A timeout taken as a yes would end with exit code 0 instead of 5.
    hl::wait(12050);
    hl::key(ch('7'));
    const auto r = run(mainMenu);
    EXPECT_EQ(r.exitCode, returned) << r.failure;
    EXPECT_GE(hl::now(), 12050u);
}

TEST_F(Screens, TheTitleBoxWaitsSixTimesTheSpeedInSeconds) {
    struct Case {
        uint8_t speed;
        uint32_t waited_ms;
    };
    // The wait is speed times 6000 ms: speed 3 gives 18000, speed 9 gives 54000 and speed 1 gives
    // 6000.
    for (const Case c : {Case{3, 18000}, Case{9, 54000}, Case{1, 6000}}) {
        SetUp();
        table().playingSpeed = c.speed;
        const pc::TextScreen before = pc::textScreen();
        const auto r = run(showTitleBox);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        // Exact equality is possible because the clock is simulated and stands at 0 after SetUp.
        // Real time would make this comparison unreliable.
        EXPECT_EQ(hl::now(), c.waited_ms);
        EXPECT_EQ(pc::textScreen().cells, before.cells);
    }
    SetUp();
    // Without an idle limit of 0 the box would sit out its time and remove itself, and there would
    // be no title left to compare.
    hl::setIdleLimit(0);
    run(showTitleBox);
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "title.txt");
    // A key ends the wait and is taken.
    SetUp();
    // The key comes after one second, well before even the shortest wait of 6000 ms would end. The
    // bound of 1400 ms below leaves 400 ms for the box to notice it.
    hl::wait(1000);
    hl::key(F5);
    // The keyboard is checked inside the body, directly after the box returns. F5 arrives as a
    // zero and a scan code, so a box that read just the first half would leave the second one
    // waiting.
    const auto r = run([] {
        showTitleBox();
        EXPECT_FALSE(keyWaiting());
    });
    EXPECT_EQ(r.exitCode, returned) << r.failure;
    EXPECT_LT(hl::now(), 1400u);
}

// ------------------------------------------------------------------ settings
TEST_F(Screens, PlayingSpeedScreen) {
    struct Case {
        uint8_t start;
        std::vector<uint16_t> keys;
        uint8_t speed;
    };
    // A digit from 1 to 9 saves at once without Enter. The arrows wrap, so Left from 1 gives 9 and
    // Right from 9 gives 1, and they need Enter to be saved. Esc keeps the old speed, and 0 and Up
    // change nothing.
    const std::vector<Case> cases{
        {3, {ch('7')}, 7},           {1, {Left, Enter}, 9},        {9, {Right, Enter}, 1},
        {3, {Right, Right, Esc}, 3}, {3, {ch('0'), Up, Enter}, 3}, {5, {Left, Left, Enter}, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        table().playingSpeed = c.start;
        const pc::TextScreen before = pc::textScreen();
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(setPlayingSpeed);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(table().playingSpeed, c.speed) << int(c.start);
        EXPECT_EQ(pc::textScreen().cells, before.cells);
    }
    SetUp();
    // The table starts at speed 3, so one right press gives 4. The state 0 between the presses is
    // the release, which separates the right click from the left click that saves.
    hl::setMouse(true);
    hl::mouse(2);
    hl::mouse(0);
    hl::mouse(1);
    run(setPlayingSpeed);
    EXPECT_EQ(table().playingSpeed, 4) << "right button steps on, left button saves";
    SetUp();
    runUntilItWaits(setPlayingSpeed);
    // Positions here are 0-based: the 3 is at (34, 12), and the frame's top left corner, 218, and
    // bottom right corner, 217, lie one cell away diagonally. 0x4F is bright white on red.
    EXPECT_EQ(pc::cellAt(33, 11).ch, 218) << "frame around the 3 at column 35";
    EXPECT_EQ(pc::cellAt(35, 13).ch, 217);
    EXPECT_EQ(pc::cellAt(34, 12).ch, '3');
    EXPECT_EQ(pc::cellAt(33, 11).attr, 0x4F);
    EXPECT_TRUE(shownAt(" Press 1-9 or \u2190\u2192 and \u25c4\u2500\u2518 ", 28, 16));
}

TEST_F(Screens, DeckCountScreen) {
    struct Case {
        uint8_t start;
        std::vector<uint16_t> keys;
        uint8_t decks;
    };
    // The choice runs from 1 to 6 and wraps both ways, so Left from 1 gives 6. The digits 7, 8, 9
    // and 0 are ignored, and Esc drops a change made with the arrows.
    const std::vector<Case> cases{
        {1, {ch('4')}, 4},     {1, {ch('7'), ch('8'), ch('9'), ch('0'), Enter}, 1},
        {1, {Left, Enter}, 6}, {6, {Right, Enter}, 1},
        {2, {Right, Esc}, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        table().deckCount = c.start;
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(setDeckCount);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(table().deckCount, c.decks);
        EXPECT_EQ(table().lastIndex, 0) << "nothing is shuffled before the first deal";
    }
}

TEST_F(Screens, DeckCountReshufflesOnceTheGameRuns) {
    struct Case {
        std::vector<uint16_t> keys;
        int16_t lastIndex;
    };
    // The last index is 52 times the decks less one: 51 for one deck and 103 for two. Enter
    // reshuffles even when the count has not changed, while Esc leaves the index at the 0 it had
    // after SetUp.
    for (const Case& c : {Case{{Enter}, 51}, Case{{ch('2')}, 103}, Case{{Right, Esc}, 0}}) {
        SetUp();
        // This is what separates the test from DeckCountScreen, where the same keys leave the shoe
        // alone. It must follow SetUp, which clears the flags.
        screenFlags().gameRunning = true;
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(setDeckCount);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(table().lastIndex, c.lastIndex);
        if (c.lastIndex != 0) {
            // A fresh shoe is dealt from index 1. The Esc case is skipped because nothing was
            // shuffled there.
            EXPECT_EQ(table().nextIndex, 1);
        }
    }
}

TEST_F(Screens, PlayerTypesScreen) {
    using T = PlayerType;
    struct Case {
        std::vector<T> start;  // seats 1..4
        std::vector<uint16_t> keys;
        std::vector<T> pending;
    };
    // Seat 1 is selected at the start. Down goes NONE, AUTO, MAN and round again, so three Downs
    // end where they began, and Up goes the other way. Right moves from seat 1 to seat 4, and four
    // Lefts come back to seat 1. In the last case several seats are changed and Esc undoes them
    // together.
    const std::vector<Case> cases{
        {{T::None, T::Auto, T::Auto, T::Man}, {Down, Enter}, {T::Auto, T::Auto, T::Auto, T::Man}},
        {{T::Auto, T::Auto, T::Auto, T::Man}, {Up, Enter}, {T::None, T::Auto, T::Auto, T::Man}},
        {{T::Auto, T::Auto, T::Auto, T::Man}, {Down, Down, Down, Enter}, {T::Auto, T::Auto, T::Auto, T::Man}},
        {{T::Auto, T::Auto, T::Auto, T::Man}, {Right, Down, Enter}, {T::Auto, T::Auto, T::Auto, T::None}},
        {{T::Auto, T::Auto, T::Auto, T::Man}, {Left, Left, Left, Left, Up, Enter}, {T::None, T::Auto, T::Auto, T::Man}},
        {{T::Auto, T::Auto, T::Auto, T::Man},
         {Left, Down, Left, Up, Left, Down, Esc},
         {T::Auto, T::Auto, T::Auto, T::Man}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The seats count from 1 and the vectors from 0. Applying the types afterwards makes the
        // current and the pending values agree before the screen opens.
        for (int k = 1; k <= 4; ++k) setPendingType(seat(k), c.start[static_cast<size_t>(k - 1)]);
        applyPendingTypes();
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(setPlayerTypes);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(pendingType(seat(k)), c.pending[static_cast<size_t>(k - 1)]) << "seat " << k;
            EXPECT_EQ(seat(k).automatic, seat(k).pendingAutomatic) << "applied at once before the first deal";
            EXPECT_EQ(seat(k).empty, seat(k).pendingEmpty);
        }
    }
}

TEST_F(Screens, PlayerTypesStayPendingEscRestores) {
    // With the game running, Enter stores the choice as pending only, so the deal in progress goes
    // on with the types it began with. The current fields change when applyPendingTypes is called.
    screenFlags().gameRunning = true;
    hl::keys({Down, Right, Down, Enter});  // seat 1 AUTO -> MAN, seat 4 MAN -> NONE
    run(setPlayerTypes);
    EXPECT_EQ(pendingType(seat(1)), PlayerType::Man);
    EXPECT_EQ(seat(1).automatic, 1) << "seat 1 plays this deal automatically";
    EXPECT_EQ(pendingType(seat(4)), PlayerType::None);
    EXPECT_EQ(seat(4).empty, 0);
    applyPendingTypes();
    EXPECT_EQ(seat(1).automatic, 0);
    EXPECT_EQ(seat(4).empty, 1);

    SetUp();
    screenFlags().gameRunning = true;
    // Seat 2 enters with a pending NONE that differs from its current type. This shows that Esc
    // brings back the earlier pending values and does not simply copy the current ones over them.
    seat(2).pendingEmpty = 1;
    seat(2).pendingAutomatic = 0;
    // This is a copy of the whole array, so the keys that follow cannot alter the values compared
    // below.
    const auto seats = table().seats;
    hl::keys({Up, Left, Down, Left, Up, Left, Up, Esc});
    run(setPlayerTypes);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(seat(k).automatic, seats[static_cast<size_t>(k)].automatic);
        EXPECT_EQ(seat(k).pendingAutomatic, seats[static_cast<size_t>(k)].pendingAutomatic);
        EXPECT_EQ(seat(k).empty, seats[static_cast<size_t>(k)].empty);
        EXPECT_EQ(seat(k).pendingEmpty, seats[static_cast<size_t>(k)].pendingEmpty);
    }
}

// Seats 2 to 4 are emptied first, so turning seat 1 from AUTO to NONE would leave no one to play.
// Enter is then refused with a message and the screen stays open.
TEST_F(Screens, PlayerTypesRefuseATableWithoutPlayers) {
    for (int k = 2; k <= 4; ++k) setPendingType(seat(k), PlayerType::None);
    hl::keys({Up, Enter});  // seat 1 AUTO -> NONE: nobody left
    runUntilItWaits(setPlayerTypes);
    EXPECT_TRUE(shownAt(" You must select at least one player to play! ", 17, 13));

    SetUp();
    for (int k = 2; k <= 4; ++k) setPendingType(seat(k), PlayerType::None);
    // The x closes the message and has no other effect. Down takes seat 1 from NONE back to AUTO,
    // and the second Enter is accepted because one player is left.
    hl::keys({Up, Enter, ch('x'), Down, Enter});
    const auto r = run(setPlayerTypes);
    EXPECT_EQ(r.exitCode, returned) << r.failure;
    EXPECT_EQ(pendingType(seat(1)), PlayerType::Auto);
}

TEST_F(Screens, PlayerTypesShowTheSeatsAndTheirTypes) {
    setPendingType(seat(3), PlayerType::None);
    hl::key(Left);  // select seat 2
    runUntilItWaits(setPlayerTypes);
    // Seat k's column starts at 55 - 7k; its current type in white on blue.
    EXPECT_EQ(hl::textAt(47, 9, 6), " AUTO ");
    // Seat 1 gives 55 - 7 = 48, which is 47 counted from 0, and seat 4 gives 27, or 26. The rows
    // for AUTO, MAN and NONE are 9, 11 and 13 in the same counting.
    EXPECT_EQ(hl::attributeAt(47, 9), 0x1F);
    EXPECT_EQ(hl::textAt(26, 11, 6), "  MAN ");
    EXPECT_EQ(hl::attributeAt(26, 11), 0x1F);
    EXPECT_EQ(hl::textAt(33, 13, 6), " NONE ");
    EXPECT_EQ(hl::attributeAt(33, 13), 0x1F);
    EXPECT_EQ(hl::textAt(33, 11, 6), " MAN  ");
    // MAN is not seat 3's type, so it keeps the plain colour 0x70. This guards against a screen
    // that highlights more than the current type in a column.
    EXPECT_EQ(hl::attributeAt(33, 11), 0x70);
    // Seat 2 starts seven columns left of seat 1, and its number stands three cells into the
    // field.
    EXPECT_EQ(pc::cellAt(47 - 7 + 3, 6).ch, '2');
    // The double frame around seat 2's AUTO: columns 40..47, rows 9..11.
    EXPECT_EQ(pc::cellAt(39, 8).ch, 201);
    // 201 and 188 are the top left and bottom right corners of a double frame, so the two checks
    // fix both its place and its size.
    EXPECT_EQ(pc::cellAt(46, 10).ch, 188);
    EXPECT_EQ(pc::cellAt(39, 8).attr, 0x4F);
}

// ---------------------------------------------------------------------- bank
TEST_F(Screens, BankLimits) {
    struct Case {
        int16_t chips, balance, bet;
        uint8_t empty;
        std::vector<uint16_t> keys;
        int16_t chipsAfter, balanceAfter;
    };
    // Up turns in 10 chips and Down borrows 10, so chips plus balance stays the same. A turn-in
    // must leave at least one chip: 11 goes to 1, but 10 stays. Credit ends once chips and bet
    // reach 800: 770 with a bet of 20 gets one loan, and 795 still gets one, to 805. Esc keeps
    // what was done, and an empty seat is left alone. A balance of -32760 less 10 would not fit in
    // 16 bits, so that loan is refused.
    const std::vector<Case> cases{
        {300, -300, 0, 0, {Up, Enter}, 290, -290},
        {300, -300, 0, 0, {Down, Enter}, 310, -310},
        {11, 0, 0, 0, {Up, Up, Enter}, 1, 10},
        {10, 0, 0, 0, {Up, Enter}, 10, 0},
        {770, -300, 20, 0, {Down, Down, ch('x'), Enter}, 780, -310},
        {795, 0, 0, 0, {Down, Down, ch('x'), Esc}, 805, -10},
        {300, -300, 0, 1, {Up, Down, Enter}, 300, -300},
        {300, -32760, 0, 0, {Down, ch('x'), Enter}, 300, -32760},
    };
    for (const Case& c : cases) {
        SetUp();
        Seat& s = seat(1);
        s.chips = c.chips;
        s.balance = c.balance;
        s.bet = c.bet;
        s.empty = c.empty;
        // The x in some scripts closes the refusal message, so that the key after it reaches the
        // bank again.
        for (const uint16_t k : c.keys) hl::key(k);
        const auto r = run(bankScreen);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(s.chips, c.chipsAfter) << c.chips << " " << c.balance;
        EXPECT_EQ(s.balance, c.balanceAfter) << c.chips << " " << c.balance;
    }
}

TEST_F(Screens, BankDeniesCreditWithAMessage) {
    // At 800 chips the limit is already reached, whatever the bet, so the first Down is refused.
    // The message is still open when the run stops.
    seat(1).chips = 800;
    hl::key(Down);
    runUntilItWaits(bankScreen);
    EXPECT_TRUE(shownAt(" Sorry, you've been denied credit at this time. ", 16, 13));
}

TEST_F(Screens, BankShowsTheSeatsSideBySide) {
    seat(3).balance = 0;
    seat(2).empty = 1;
    // The seats get different balances, and one is empty, so that the picture covers several kinds
    // of field at once. The turn-in scripted below raises this 125 to 135.
    seat(4).balance = 125;
    hl::keys({Right, Up});  // seat 4 selected, one turn-in
    runUntilItWaits(bankScreen);
    // Seat k's field is 11 columns from 63 - 11k; the marker stands under
    // seat 4 and seat 1's place is erased.
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "bank.txt");
}

TEST_F(Screens, BankRedrawsTheChipsOnlyOnceTheGameRuns) {
    // An amount set by hand makes the text easy to search for. With the game not running, closing
    // the bank must not draw it.
    seat(1).chips = 290;
    hl::key(Enter);
    run(bankScreen);
    EXPECT_FALSE(hl::find("$290.00"));

    SetUp();
    screenFlags().gameRunning = true;
    // Both flags are set after SetUp has cleared them, so the bank closes over a game whose
    // betting screen is up and has chips to redraw.
    screenFlags().bettingScreenShown = true;
    seat(1).chips = 290;
    // Seat 3 has chips but is marked to leave, so its amount has to stay off the screen although
    // seat 1's is drawn.
    seat(3).pendingEmpty = 1;
    seat(3).chips = 170;
    hl::key(Enter);
    run(bankScreen);
    int column = 0;
    int row = 0;
    ASSERT_TRUE(hl::find("$290.00", &column, &row));
    EXPECT_EQ(row, 21);
    EXPECT_FALSE(hl::find("$170.00")) << "a seat that goes NONE is not redrawn";
}

// -------------------------------------------------------------------- review
void setHistory(int finished, int firstHand) {
    TableState& t = table();
    // The slot kept here is the one after the last finished hand, so three finished hands give 4
    // and none gives 1. The review lists the slots before it.
    t.handSlot = static_cast<int16_t>(finished + 1);
    // This is the number shown for slot 1, and later slots count on from it: 99 hands starting at
    // 52 end at 150.
    t.firstHandNumber = static_cast<int16_t>(firstHand);
}

TEST_F(Screens, ReviewBarsScaleToTheLargest) {
    struct Case {
        std::vector<int16_t> counts;
        std::vector<int> bars;
    };
    // The largest count fills 40 cells and the others are in proportion: 150 of 300 gives 20, and
    // 27 of 135 gives 27 * 40 / 135 = 8. With nothing but zeros there is no largest to divide by,
    // and the bars are empty.
    const std::vector<Case> cases{
        {{300, 150, 0}, {40, 20, 0}},
        {{135, 27}, {40, 8}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        setHistory(static_cast<int>(c.counts.size()), 1);
        // History slots start at 1, hence i + 1. The chips belong to seat 1, the seat the review
        // opens with.
        for (size_t i = 0; i < c.counts.size(); ++i) historyChips(1, i + 1) = c.counts[i];
        runUntilItWaits(reviewScreen);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const int bar = c.bars[i];
            const std::string amount = "$" + intToText(c.counts[i]);
            EXPECT_EQ(hl::textAt(42, row, static_cast<int>(amount.size())), amount);
            // The amount covers bar cells 5..8; these cases end their bars elsewhere.
            if (bar > 0) {
                // Bars begin at column 38, counted from 0. Checking the last filled cell here and
                // the first blank one below pins the length exactly. A full bar of 40 has no blank
                // cell to check.
                EXPECT_EQ(pc::cellAt(38 + bar - 1, row), (pc::Cell{177, 0x30})) << "row " << row;
            }
            if (bar < 40) {
                EXPECT_EQ(pc::cellAt(38 + bar, row), (pc::Cell{' ', 0x30})) << "row " << row;
            }
        }
    }
}

TEST_F(Screens, ReviewListsAndScrollsTheFinishedHands) {
    struct Case {
        int finished;
        int firstHand;
        std::vector<uint16_t> keys;
        const char* top;
        const char* bottom;
    };
    // The list shows 23 hands and opens at its end, so 30 hands start at 30 - 22 = 8. Six Ups
    // bring the top to 2, and nine stop at 1 instead of going to -1. Down stops at the last hand.
    // Five hands fit on the screen, so the arrows do not move them.
    const std::vector<Case> cases{
        {30, 1, {}, "8", "30"},
        {30, 1, {Up, Up, Up, Up, Up, Up}, "2", "24"},
        {30, 1, {Up, Up, Up, Up, Up, Up, Up, Up, Up}, "1", "23"},
        {30, 1, {Up, Down, Down}, "8", "30"},
        {99, 52, {}, "128", "150"},
        {99, 102, {}, "178", "200"},
        {5, 1, {Up, Down}, "1", nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        setHistory(c.finished, c.firstHand);
        for (const uint16_t k : c.keys) hl::key(k);
        runUntilItWaits(reviewScreen);
        // The blank after the number is compared too, otherwise a wanted 1 would also match a row
        // that starts with 10.
        EXPECT_EQ(hl::rowText(1).substr(0, std::string(c.top).size() + 1), std::string(c.top) + " ") << c.finished;
        if (c.bottom != nullptr) {
            EXPECT_EQ(hl::rowText(23).substr(0, std::string(c.bottom).size() + 1), std::string(c.bottom) + " ");
        } else {
            EXPECT_EQ(hl::rowText(6), std::string(80, ' ')) << "rows below the last hand stay blank";
        }
    }
    SetUp();
    // With no hands there is nothing to scroll, yet Up and Down must do no harm and Left must
    // still switch to seat 2.
    setHistory(0, 1);
    hl::keys({Up, Down, Left});
    runUntilItWaits(reviewScreen);
    EXPECT_TRUE(shownAt("Plyr # 2", 24, 1));
    EXPECT_EQ(hl::rowText(1), std::string(80, ' '));
}

TEST_F(Screens, ReviewHeadingColoursTheSeatShown) {
    struct Case {
        std::vector<uint16_t> keys;
        int seat;
    };
    // The review opens on seat 1. Left counts up and Right wraps to 4, so four Lefts come back to
    // the start.
    for (const Case& c : {Case{{}, 1}, Case{{Left}, 2}, Case{{Right}, 4}, Case{{Left, Left, Left, Left}, 1}}) {
        SetUp();
        setHistory(1, 1);
        for (const uint16_t k : c.keys) hl::key(k);
        runUntilItWaits(reviewScreen);
        EXPECT_TRUE(shownAt("Plyr # " + intToText(c.seat), 24, 1));
        // The seats stand from right to left, four columns apart. Counted from 0, the bracket of
        // seat 1 opens at column 46 and that of seat 4 at 34.
        const int first = 51 - 4 * c.seat - 1;
        EXPECT_EQ(hl::textAt(first, 0, 3), "[" + intToText(c.seat) + "]");
        EXPECT_EQ(hl::attributeAt(first, 0), 0x3E);
        EXPECT_EQ(hl::attributeAt(first + 2, 0), 0x3E);
        // The cell after the closing bracket must be back in the heading's own colour, which shows
        // that the highlight covers three cells and no more.
        EXPECT_EQ(hl::attributeAt(first + 3, 0), 0x17);
        EXPECT_TRUE(shownAt("Spacebar = Cancel", 48, 25));
    }
}

// A hand's cards as the review keeps them, from (rank, suit) pairs.
constexpr uint8_t hearts = 3, diamonds = 4, clubs = 5, spades = 6;
KeptCards cards(std::initializer_list<Card> dealt) {
    KeptCards kept;
    // The cards go through keepCard in the order they were dealt, so the tests store hands by the
    // same routine that the program offers and do not depend on how KeptCards is laid out.
    for (const Card card : dealt) keepCard(kept, card);
    return kept;
}

TEST_F(Screens, ReviewShowsRedSuitsInRed) {
    setHistory(2, 1);
    historyHand(0, 1) = cards({{13, clubs}, {9, diamonds}});
    historyHand(1, 1) = cards({{10, hearts}, {5, spades}});
    historyChips(1, 1) = 310;
    historyHand(0, 2) = cards({{1, hearts}});
    historyChips(1, 2) = 0;  // the seat was empty: no cards, $0
    runUntilItWaits(reviewScreen);
    // Red from the blank before a heart or diamond through the suit; clubs,
    // spades and the empty seat's $0 hand as they are.
    pc::testing::expectScreenGolden(DEALRIGHT_GOLDEN_DIR, "review.txt");

    SetUp();
    // The adapter is changed after SetUp and before the review draws. On a monochrome screen the
    // hearts have to keep the plain attribute 0x70 instead of red.
    pc::textScreen().adapter = pc::Adapter::Monochrome;
    setHistory(1, 1);
    historyHand(1, 1) = cards({{10, hearts}});
    runUntilItWaits(reviewScreen);
    EXPECT_EQ(hl::attributeAt(22, 1), 0x70);
}

TEST_F(Screens, ReviewEndsOnItsKeysAndRestoresTheScreen) {
    // All three keys must close the review. The Up before them shows that scrolling keys do not
    // end it, and the restored cells show that it put back what it covered.
    for (const uint16_t k : {Esc, Enter, Space}) {
        SetUp();
        setHistory(3, 1);
        const pc::TextScreen before = pc::textScreen();
        hl::keys({Up, k});
        const auto r = run(reviewScreen);
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(pc::textScreen().cells, before.cells);
    }
}

// ---------------------------------------------------------------------- help
TEST_F(Screens, InstructionPagesTurnWithinOneToFour) {
    struct Case {
        std::vector<uint16_t> keys;
        const char* heading;
    };
    // The pages do not wrap: PgUp stays on the first, and four PgDn stop on the fourth, so one
    // PgUp after them gives the third. The arrows and other letters do not turn a page.
    const std::vector<Case> cases{
        {{}, "INTRODUCTION:"},
        {{PgUp}, "INTRODUCTION:"},
        {{PgDn}, "BANK:"},
        {{PgDn, PgDn}, "PAYOFF:"},
        {{PgDn, PgDn, PgDn, PgDn}, "CARD COUNTING:"},
        {{PgDn, PgDn, PgDn, PgDn, PgUp}, "PAYOFF:"},
        {{PgDn, Up}, "BANK:"},
        {{PgDn, ch('x'), Down}, "BANK:"},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const uint16_t k : c.keys) hl::key(k);
        runUntilItWaits(showInstructions);
        int column = 0;
        int row = 0;
        ASSERT_TRUE(hl::find(c.heading, &column, &row)) << c.heading;
        // Column 0 and row 2 count from 0, so the first heading is on the third line, right under
        // the title.
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, 2);
        EXPECT_EQ(hl::attributeAt(0, 2), 0x30);
        EXPECT_TRUE(shownAt(" INSTRUCTIONS Dealright ", 28, 2));
        EXPECT_FALSE(pc::textScreen().cursorVisible);
    }
}

TEST_F(Screens, InstructionPagesKeepTheirLayout) {
    const std::vector<std::vector<std::pair<int, const char*>>> headings{
        {{2, "INTRODUCTION:"}, {11, "PLAYERS:"}, {16, "BETTING:"}},
        {{2, "BANK:"}, {8, "OBJECT:"}, {16, "DEALER:"}},
        {{2, "PAYOFF:"}, {8, "DOUBLING:"}, {11, "SPLITTING PAIRS:"}, {16, "HINTS:"}},
        {{2, "CARD COUNTING:"}, {11, "PLAYING SPEED:"}, {14, "REVIEW:"}},
    };
    const std::vector<const char*> footers{
        "  Page Dn = MORE  Esc = Menu  ", "  Page Dn = MORE   Page Up = PREVIOUS   Esc = MENU  ",
        "  Page Up = PREVIOUS   Page Dn = NEXT  Esc = MENU  ", "  Page Up = PREVIOUS   Esc = MENU  "};
    for (int page = 1; page <= 4; ++page) {
        // The page is drawn directly and not through run, since showScreen puts up a page without
        // waiting for a key.
        showScreen(page);
        for (const auto& [row, heading] : headings[static_cast<size_t>(page - 1)])
            EXPECT_EQ(hl::textAt(0, row, static_cast<int>(std::string(heading).size())), heading) << page;
        int column = 0;
        int row = 0;
        ASSERT_TRUE(hl::find(footers[static_cast<size_t>(page - 1)], &column, &row));
        // Row 24, counted from 0, is the bottom line of the 25. It is left out of the loop below,
        // which covers the text between title and footer.
        EXPECT_EQ(row, 24);
        EXPECT_EQ(hl::attributeAt(column, row), 0x30);
        for (int r = 2; r < 24; ++r) {
            // Headings begin in the first column and body text in the third, so a filled first
            // cell marks a line the body rules do not apply to. Blank lines go through the checks
            // like body text.
            if (pc::cellAt(0, r).ch != ' ') continue;  // a heading
            EXPECT_EQ(pc::cellAt(1, r).ch, ' ') << "body lines start at column 3";
            EXPECT_EQ(hl::attributeAt(2, r), 0x70) << page << " row " << r + 1;
        }
    }
    showScreen(4);
    EXPECT_TRUE(shownAt("screenshot", 35, 19)) << "a hard copy comes from the terminal";
}

TEST_F(Screens, InstructionsRestoreTheScreenUnder) {
    const pc::TextScreen before = pc::textScreen();
    // The 2 opens the instructions, Esc goes back to the menu, and the 7 leaves that as well. The
    // screen must therefore come back through two layers, not just one.
    hl::keys({ch('2'), PgDn, Esc, ch('7')});
    const auto r = run(mainMenu);
    EXPECT_EQ(r.exitCode, returned) << r.failure;
    EXPECT_EQ(pc::textScreen().cells, before.cells);
}

TEST_F(Screens, HelpBoxesPlaceTheirLines) {
    struct Line {
        int column;
        int row;
        uint8_t attr;
        const char* text;
    };
    struct Case {
        void (*show)();
        std::vector<Line> lines;
    };
    const std::vector<Case> cases{
        {showMenuHelp,
         {{29, 4, 0x30, " Select a menu option "},
          {15, 9, 0x70, "The choices include:"},
          {20, 10, 0x70, "1: About - And now, a word from our sponsor."},
          {20, 17, 0x70, "8: Review - A summary of cards delt."}}},
        {showBetHelp,
         {{20, 6, 0x70, " Chip values are: "},
          {15, 7, 0x70, " white = $1 "},
          {28, 7, 0x47, " red = $5 "},
          {39, 7, 0x17, " blue = $10 "},
          {52, 7, 0x67, " brown = $100 "},
          {20, 9, 0x47, " \u2190\u2192 "},
          {30, 9, 0x70, "Choose stack of chips to use."},
          {20, 11, 0x47, " \u2191\u2193 "},
          {20, 19, 0x47, " Enter "},
          {30, 19, 0x70, "Bet satisfactory, continue."}}},
        {showPlayHelp,
         {{24, 5, 0x70, " You may take a 'Hit' or 'Stand' "},
          {20, 7, 0x47, " Spacebar "},
          {33, 7, 0x70, "Take another card (Hit)."},
          {20, 17, 0x47, " 'P' "}}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The box stays up because the run stops at its wait for a key. Given one, it would close
        // and take its lines with it.
        runUntilItWaits(c.show);
        for (const Line& l : c.lines) {
            int column = 0;
            int row = 0;
            // The position comes from the search, as the colour check below needs it too. If the
            // line is missing the test stops, since column and row would mean nothing.
            ASSERT_TRUE(hl::find(l.text, &column, &row)) << l.text;
            EXPECT_EQ(column + 1, l.column) << l.text;
            EXPECT_EQ(row + 1, l.row) << l.text;
            EXPECT_EQ(hl::attributeAt(column, row), l.attr) << l.text;
        }
    }
}

TEST_F(Screens, HelpBoxesTakeTheirKeyWhole) {
    struct Case {
        void (*show)();
        const char* line;
        int column, row;
    };
    for (const Case c : {Case{showMenuHelp, "9: Quit - When you're finished playing.", 20, 18},
                         Case{showBetHelp, " brown = $100 ", 52, 7},
                         Case{showPlayHelp, "Split Pairs, play each separately.", 33, 17}}) {
        SetUp();
        hl::setIdleLimit(0);
        run(c.show);
        EXPECT_TRUE(shownAt(c.line, c.column, c.row));

        SetUp();
        const pc::TextScreen before = pc::textScreen();
        // Right arrives as a zero and a scan code. A box that took just the zero would leave the
        // scan code, and readKey would return that before the z.
        hl::keys({Right, ch('z')});
        KeyCode next = 0;
        const auto r = run([&] {
            c.show();
            // The next key is read inside the run, after the box has returned, and handed out
            // through the captured variable for the check below.
            next = readKey();
        });
        EXPECT_EQ(r.exitCode, returned) << r.failure;
        EXPECT_EQ(next, 'z') << "no stray scan code after the box";
        EXPECT_EQ(pc::textScreen().cells, before.cells);
    }
}

}  // namespace
}  // namespace dealright
