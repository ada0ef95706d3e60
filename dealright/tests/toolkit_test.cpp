// The window toolkit on the headless PC: writes, frames, windows that nest,
// virtual screens, the key reader with the mouse, and the pop-up menu.
#include "dealright/toolkit/toolkit.hpp"

#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dealright {
namespace {

namespace hl = pc::headless;

// The fixture for the toolkit tests: a newly installed headless PC and a toolkit set up on it.
// Tests that only write and look at cells work on it directly; those that wait for keys or the
// mouse script their events first and then go through run().
class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        hl::install();
        setupToolkit();
    }
    // Runs a piece of program on the headless PC until it ends.
    static hl::RunResult run(const std::function<void()>& body) {
        return hl::run([&] {
            body();
            pc::exitProgram(0);
        });
    }
};

// Takes a row counted from 0 but returns a column counted from 1, as the toolkit's own calls do,
// so 0 is free to mean a blank row.
int firstWrittenColumn(int row) {
    for (int c = 0; c < pc::textColumns; ++c)
        if (pc::cellAt(c, row).ch != ' ') return c + 1;
    return 0;
}

TEST_F(Toolkit, PrintCentredStartsWhereTheLengthPutsIt) {
    struct Case {
        int length;
        int column;
    };
    // The start is column 40 minus half the length, rounded down: 77 characters start at 40 - 38 =
    // 2, and a single one at 40.
    for (const Case c : {Case{77, 2}, Case{44, 18}, Case{12, 34}, Case{1, 40}}) {
        pc::clearTextScreen();
        printCentred(5, 14, 1, std::string(static_cast<size_t>(c.length), 'x'));
        EXPECT_EQ(firstWrittenColumn(4), c.column) << c.length;
        EXPECT_EQ(hl::attributeAt(c.column - 1, 4), 0x1E);
        // The last character stands length - 1 cells after the first, so both ends of the text are
        // checked for colour 14 on 1, which is 0x1E.
        EXPECT_EQ(hl::attributeAt(c.column - 2 + c.length, 4), 0x1E);
    }
}

TEST_F(Toolkit, WritesKeepToTheScreenAndTheirRules) {
    // Six cells are left from column 75 on, so G and H find no place. The attribute is background
    // times 16 plus foreground: 10 and 15 give 0xAF.
    printAt(75, 1, 15, 10, "ABCDEFGH");  // background 10: green with blink
    EXPECT_EQ(hl::textAt(74, 0, 6), "ABCDEF");
    EXPECT_EQ(hl::attributeAt(74, 0), 0xAF);
    printDown(3, 23, 0, 7, "abcdef");  // rows past 25 are dropped
    EXPECT_EQ(hl::textAt(2, 22, 1) + hl::textAt(2, 23, 1) + hl::textAt(2, 24, 1), "abc");
    printAt(1, 3, 4, 7, std::string(100, 'z'));  // at most 80 characters
    EXPECT_EQ(hl::rowText(2), std::string(80, 'z'));
    // Two cells change colour without changing their text. printChars then does the opposite: "ok"
    // takes over the 0x31 it finds there, while the third cell keeps its z and its 0x74.
    recolourBox(1, 3, 2, 3, 1, 3);
    printChars(1, 3, "ok");
    EXPECT_EQ(hl::textAt(0, 2, 3), "okz");
    EXPECT_EQ(hl::attributeAt(0, 2), 0x31);
    EXPECT_EQ(hl::attributeAt(2, 2), 0x74);
    clearBox(70, 10, 90, 10, 0, 2);  // x2 above 80 is 80
    EXPECT_EQ(hl::attributeAt(79, 9), 0x20);
    // These are globals that printDefault reads at the time of the call, so they must be set
    // before it.
    defaultForeground = 4;
    defaultBackground = 7;
    printDefault(10, 10, "Q");
    EXPECT_EQ(hl::attributeAt(9, 9), 0x74);
    EXPECT_EQ(readCharAt(10, 10), 'Q');
    printAttr(1, 12, 0x5A, "at");
    EXPECT_EQ(hl::attributeAt(1, 11), 0x5A);
}

TEST_F(Toolkit, RepeatCharAndPadCentre) {
    struct Repeat {
        int count;
        size_t length;
    };
    // Counts up to 80 are taken as they are; 81 and 255 are beyond a screen line and give a single
    // character instead.
    for (const Repeat c : {Repeat{0, 0}, Repeat{1, 1}, Repeat{80, 80}, Repeat{81, 1}, Repeat{255, 1}})
        EXPECT_EQ(repeatChar(c.count, '#'), std::string(c.length, '#')) << c.count;

    struct Pad {
        const char* text;
        int width;
        const char* expected;
    };
    // When the spare cells are odd in number, the extra one goes to the right: 7 characters in 8
    // get one blank after them. Text that is too long keeps its middle, and an odd excess is also
    // cut on the right: 9 characters in 6 lose one in front and two behind. The dots show which
    // character fills an empty text.
    for (const Pad c : {Pad{"$300.00", 11, "  $300.00  "}, Pad{"$300.00", 8, "$300.00 "}, Pad{"$300.00", 7, "$300.00"},
                        Pad{"ABCDEFGHIJ", 6, "CDEFGH"}, Pad{"ABCDEFGHI", 6, "BCDEFG"}, Pad{"", 3, "..."}})
        EXPECT_EQ(padCentre(c.text, c.width, '.' == c.expected[0] ? '.' : ' '), c.expected) << c.text << c.width;

    EXPECT_EQ(intToText(-300), "-300");
    EXPECT_EQ(intToText(0), "0");
    EXPECT_EQ(realToText(16.0 / 36.0, 2), "0.44");
    // Only the sign is checked, so the test does not depend on how the half is rounded.
    EXPECT_EQ(realToText(-2.5, 0).substr(0, 1), "-");
}

TEST_F(Toolkit, FrameStylesAndShadow) {
    struct Style {
        int style;
        uint8_t topLeft, top, topRight, side, bottomLeft, bottomRight;
    };
    // Styles 0 to 4 are blank, single, double, double sides with single rules, and single sides
    // with double rules. Any larger number tried here is itself the character that draws the whole
    // frame, as '*' shows.
    const std::vector<Style> styles{{0, ' ', ' ', ' ', ' ', ' ', ' '}, {1, 218, 196, 191, 179, 192, 217},
                                    {2, 201, 205, 187, 186, 200, 188}, {3, 214, 196, 183, 186, 211, 189},
                                    {4, 213, 205, 184, 179, 212, 190}, {'*', '*', '*', '*', '*', '*', '*'}};
    for (const Style& s : styles) {
        pc::clearTextScreen(0x1F);
        drawBorder(10, 5, 20, 9, 14, 4, s.style);
        EXPECT_EQ(pc::cellAt(9, 4).ch, s.topLeft) << s.style;
        EXPECT_EQ(pc::cellAt(14, 4).ch, s.top) << s.style;
        EXPECT_EQ(pc::cellAt(19, 4).ch, s.topRight) << s.style;
        EXPECT_EQ(pc::cellAt(9, 6).ch, s.side) << s.style;
        EXPECT_EQ(pc::cellAt(19, 6).ch, s.side) << s.style;
        EXPECT_EQ(pc::cellAt(9, 8).ch, s.bottomLeft) << s.style;
        EXPECT_EQ(pc::cellAt(19, 8).ch, s.bottomRight) << s.style;
        EXPECT_EQ(pc::cellAt(9, 4).attr, 0x4E);
        EXPECT_EQ(pc::cellAt(12, 6).attr, 0x1F) << "inside untouched";
    }
    // A window of style 6: single frame, blank inside, shadow left and below.
    pc::clearTextScreen(0x1F);
    // Style 6 is style 1 plus 5: the same single frame, now with a shadow.
    openWindow(10, 5, 20, 9, 0, 7, 6);
    EXPECT_EQ(pc::cellAt(9, 4).ch, 218);
    EXPECT_EQ(pc::cellAt(12, 6).ch, ' ');
    EXPECT_EQ(pc::cellAt(12, 6).attr, 0x70);
    EXPECT_EQ(pc::cellAt(8, 4).attr, 0x1F) << "no shadow beside the top row";
    // The shadow is one column left of the window and one row lower, so it runs from row 6 to row
    // 10 for a window on rows 5 to 9.
    for (int row = 6; row <= 10; ++row) {
        EXPECT_EQ(pc::cellAt(8, row - 1).ch, 219) << row;
        EXPECT_EQ(pc::cellAt(8, row - 1).attr, 0x08) << row;
    }
    for (int column = 10; column <= 18; ++column) EXPECT_EQ(pc::cellAt(column - 1, 9).ch, 219) << column;
    EXPECT_EQ(pc::cellAt(18, 9).attr, 0x1F) << "the last two cells below stay";
    // Closing has to bring back the shadow's cells as well as the box, so the whole screen is
    // compared.
    closeWindow();
    for (int row = 0; row < pc::textRows; ++row)
        for (int column = 0; column < pc::textColumns; ++column)
            ASSERT_EQ(pc::cellAt(column, row), (pc::Cell{' ', 0x1F})) << column << "," << row;
    // At column 1 there is no room for a shadow, and none is drawn.
    openWindow(1, 1, 10, 3, 0, 7, 5);
    // This is column 3 of row 4, right below the window, where a shadow would have fallen.
    EXPECT_EQ(pc::cellAt(2, 3).attr, 0x1F);
    closeWindow();
}

TEST_F(Toolkit, WindowsNestBeyondTenAndRestoreExactly) {
    // Neighbouring cells differ in letter and colour, so a restore that is shifted by a row or a
    // column cannot pass. The mask keeps the blink bit clear.
    for (int row = 0; row < pc::textRows; ++row)
        for (int column = 0; column < pc::textColumns; ++column)
            pc::cellAt(column, row) = pc::Cell{static_cast<uint8_t>('A' + (row + column) % 26),
                                               static_cast<uint8_t>((row * 7 + column) & 0x7F)};
    std::vector<pc::TextScreen> before;
    // Each window lies three columns and one row further on than the last and overlaps it. Window
    // 1 starts at column 2, which leaves just one column for its shadow, and the last one ends at
    // column 69, row 24, with row 25 left for the shadow.
    for (int i = 0; i < 14; ++i) {
        // The cursor moves before each snapshot, so closing a window must also put the cursor back
        // where it was when that window opened.
        placeCursor(i + 1, i + 2);
        before.push_back(pc::textScreen());
        openWindow(2 + 3 * i, 1 + i, 30 + 3 * i, 11 + i, i % 16, i % 8, 5 + i % 5);
        printAt(4 + 3 * i, 2 + i, 15, 4, "window " + intToText(i + 1));
    }
    EXPECT_EQ(openWindowCount(), 14);
    // Windows close in the reverse order of opening, so snapshot i is what must appear when window
    // i + 1 goes.
    for (int i = 13; i >= 0; --i) {
        closeWindow();
        const pc::TextScreen& expected = before[static_cast<size_t>(i)];
        EXPECT_EQ(pc::textScreen().cells, expected.cells) << "closing window " << i + 1;
        EXPECT_EQ(pc::textScreen().cursorColumn, expected.cursorColumn);
        EXPECT_EQ(pc::textScreen().cursorRow, expected.cursorRow);
    }
    closeWindow();  // one close too many changes nothing
    EXPECT_EQ(pc::textScreen().cells, before[0].cells);
}

TEST_F(Toolkit, VirtualScreensTakeWritesAndComeBack) {
    printAt(1, 1, 7, 0, "visible");
    createScreen(3, 25);
    // From here on writes and the cursor go to screen 3, until selectVisibleScreen sends them back
    // to the one on display.
    selectScreen(3);
    clearBox(1, 1, 80, 25, 0, 7);
    printAt(5, 5, 15, 4, "page three");
    placeCursor(7, 9);
    selectVisibleScreen();
    EXPECT_EQ(hl::textAt(0, 0, 7), "visible");
    EXPECT_FALSE(hl::find("page three"));
    // showScreen overwrites what is on display, so it is kept in screen 10 first; without this the
    // last check would have nothing to bring back.
    saveScreen(10);
    showScreen(3);
    EXPECT_TRUE(hl::find("page three"));
    EXPECT_EQ(pc::textScreen().cursorColumn, 6);
    EXPECT_EQ(pc::textScreen().cursorRow, 8);
    EXPECT_EQ(hl::attributeAt(0, 0), 0x70);
    showScreen(10);
    EXPECT_EQ(hl::textAt(0, 0, 7), "visible");
    // Numbers outside 1..10 and screens never made do nothing.
    saveScreen(11);
    showScreen(0);
    showScreen(7);
    // Screen 7 was not created, so the selection stays where it was and the next write still lands
    // on the visible screen.
    selectScreen(7);
    printAt(1, 2, 7, 0, "still visible");
    EXPECT_TRUE(hl::find("still visible"));
    hideCursor();
    EXPECT_FALSE(pc::textScreen().cursorVisible);
    showCursor();
    EXPECT_TRUE(pc::textScreen().cursorVisible);
}

TEST_F(Toolkit, ExtendedKeysTranslate) {
    struct Case {
        uint8_t scan;
        KeyCode code;
    };
    // Scan codes up to 127 give 128 plus themselves, so 59 gives 187. From 128 to 140 they give
    // themselves plus 6, so 128 gives 134 and the result still fits a byte. Most cases stand at
    // the edge of a range: 25 counts and 26 gives 0.
    for (const Case c :
         {Case{15, 143},  Case{25, 153},  Case{26, 0},    Case{30, 158},  Case{39, 0},   Case{44, 172}, Case{51, 0},
          Case{59, 187},  Case{63, 191},  Case{68, 196},  Case{69, 0},    Case{71, 199}, Case{73, 201}, Case{74, 0},
          Case{75, 203},  Case{76, 0},    Case{77, 205},  Case{78, 0},    Case{79, 207}, Case{80, 208}, Case{81, 209},
          Case{127, 255}, Case{128, 134}, Case{133, 139}, Case{140, 146}, Case{141, 0},  Case{14, 0}})
        EXPECT_EQ(extendedKeyCode(c.scan), c.code) << int(c.scan);
}

TEST_F(Toolkit, ReadKeyGivesCharactersAndExtendedCodes) {
    std::vector<int> codes;
    hl::keys({pc::key::F10, pc::key::Up, pc::key::forChar('a'), pc::key::Centre, pc::key::Enter, 0x48E0 /* grey Up */,
              pc::key::KeypadEnter, pc::key::F1});
    const auto r = run([&] {
        // Eight keys are typed but seven are read: the keypad's centre key has no code, and
        // readKey passes over it to the next key. The grey Up arrives with 0xE0 as its character
        // and gives the same 200 as the ordinary one.
        for (int i = 0; i < 7; ++i) codes.push_back(readKey());
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(codes, (std::vector<int>{196, 200, 'a', 13, 200, 13, 187}));
}

TEST_F(Toolkit, RawKeysGiveZeroThenTheScanCode) {
    std::vector<int> bytes;
    hl::keys({pc::key::F5, pc::key::forChar('x')});
    run([&] {
        // F5 takes two calls, first 0 and then its scan code 0x3F, and the letter takes one.
        for (int i = 0; i < 3; ++i) bytes.push_back(readRawKey());
    });
    EXPECT_EQ(bytes, (std::vector<int>{0, 0x3F, 'x'}));
}

TEST_F(Toolkit, MouseButtonsAndMoves) {
    hl::setMouse(true);
    std::vector<int> codes;
    std::vector<uint32_t> times;
    // Both buttons together give nothing; each press gives one code.
    hl::mouse(1);
    hl::mouse(0);
    hl::mouse(2);
    hl::mouse(0);
    hl::mouse(3);
    hl::mouse(0);
    hl::mouse(1);
    hl::mouse(1);  // still held: no second code
    hl::mouse(0);
    // A row is 16 units of mouse movement and a column 8. A move counts from two cells on,
    // measured from where the pointer was when readKey was called.
    hl::mouse(0, 0, 32);   // two rows down
    hl::mouse(0, 0, -48);  // three rows up
    hl::mouse(0, 16, 0);   // two columns right
    hl::mouse(0, 0, 16);   // one row: not enough
    hl::mouse(0, -16, 0);  // two columns left
    hl::key(pc::key::Enter);
    const auto r = run([&] {
        for (int i = 0; i < 8; ++i) {
            codes.push_back(readKey());
            times.push_back(hl::now());
        }
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(codes, (std::vector<int>{133, 132, 133, 129, 128, 131, 130, 13}));
    EXPECT_EQ(times[0], 200u) << "a press waits out the 200 ms debounce";
}

TEST_F(Toolkit, AfterAMenuSmallSidewaysMovesDoNotCount) {
    hl::setMouse(true);
    MenuRecord menu;
    initMenuRecord(menu);
    menu.topics[0] = "One";
    menu.topicCount = 1;
    hl::key(pc::key::Enter);
    hl::mouse(0, 16, 0);  // two columns: below the menu's threshold
    // The menu has raised the sideways threshold from 1 to 2, so the two columns above are not
    // enough and this move down is what readKey reports. With the old threshold the result would
    // be 131, pointer right.
    hl::mouse(0, 0, 40);
    int code = 0;
    run([&] {
        int16_t chosen = 1;
        int16_t status = 0;
        runMenu(menu, true, chosen, status);
        code = readKey();
    });
    EXPECT_EQ(code, 129);
}

// One script for a five-topic menu: the keys typed, the topic highlighted at the start, and the
// topic that must come back.
struct MenuCase {
    std::vector<uint16_t> keys;
    int16_t start;
    int16_t chosen;
};

class Menu : public Toolkit {};

TEST_F(Menu, DigitsAndArrowsChooseTopics) {
    using namespace pc::key;
    const auto digit = [](char c) { return forChar(static_cast<uint8_t>(c)); };
    // Arrows wrap at both ends, so Up from 1 gives 5. With escape switched off, Esc goes to the
    // last topic and stays there when pressed again. F10 means nothing to a menu without a hook.
    const std::vector<MenuCase> cases{
        {{digit('3')}, 1, 3},          {{digit('6'), digit('0'), digit('5')}, 1, 5},  // no topic 6 or 0
        {{Up, Enter}, 1, 5},           {{Down, Enter}, 5, 1},
        {{Down, Down, Enter}, 2, 4},   {{Left, Enter}, 1, 5},
        {{Right, Space, Enter}, 4, 1}, {{End, Home, Enter}, 3, 1},
        {{Esc, Enter}, 2, 5},          {{Esc, Esc, Enter}, 2, 5},
        {{F10, Enter}, 2, 2},
    };
    for (const MenuCase& c : cases) {
        SetUp();
        MenuRecord menu;
        initMenuRecord(menu);
        menu.heading = "Heading";
        menu.footer = "F1 = Help";
        for (int t = 0; t < 5; ++t) menu.topics[static_cast<size_t>(t)] = "Topic " + intToText(t + 1);
        menu.topicCount = 5;
        menu.numberingStyle = 1;
        menu.allowEscape = false;
        for (const uint16_t k : c.keys) hl::key(k);
        int16_t chosen = c.start;
        const auto r = run([&] {
            // Starting from 9 shows that runMenu itself sets the status to 0.
            int16_t status = 9;
            runMenu(menu, true, chosen, status);
            EXPECT_EQ(status, 0);
        });
        EXPECT_TRUE(r.exited) << r.failure;
        EXPECT_EQ(chosen, c.chosen) << "case starting at " << c.start << " with " << c.keys.size() << " keys";
        // No key may be left over: a valid digit ends the menu without Enter, and keys that mean
        // nothing are still taken.
        EXPECT_EQ(hl::eventsLeft(), 0u);
    }
}

TEST_F(Menu, PointerMovesStopAtTheEnds) {
    hl::setMouse(true);
    MenuRecord menu;
    initMenuRecord(menu);
    for (int t = 0; t < 3; ++t) menu.topics[static_cast<size_t>(t)] = "Topic";
    menu.topicCount = 3;
    // Each move is well past the threshold and counts as one step, whatever its size. The
    // highlight goes 1, 2, 3, 3, then back to 2, where the button chooses it.
    hl::mouse(0, 0, -40);  // up from the first stays
    hl::mouse(0, 0, 40);
    hl::mouse(0, 0, 40);
    hl::mouse(0, 0, 40);   // down from the last stays
    hl::mouse(0, -40, 0);  // pointer left: previous
    hl::mouse(0, 40, 0);   // pointer right: nothing
    hl::mouse(1);
    int16_t chosen = 1;
    const auto r = run([&] {
        int16_t status = 0;
        runMenu(menu, true, chosen, status);
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(chosen, 2);
}

TEST_F(Menu, LooksAsItsRecordSays) {
    MenuRecord menu;
    initMenuRecord(menu);
    menu.heading = "Dealright";
    menu.footer = "F1 = Help";
    menu.topics[0] = "About";
    menu.topics[1] = "PLAY !";
    menu.topicCount = 2;
    menu.numberingStyle = 1;
    menu.highlightForeground = 15;
    menu.highlightBackground = 3;
    menu.frameForeground = 4;
    menu.allowEscape = false;
    pc::clearTextScreen(0x20);
    const pc::TextScreen before = pc::textScreen();
    hl::key(pc::key::Enter);
    const auto r = run([&] {
        int16_t chosen = 2;
        int16_t status = 0;
        // The menu is left standing so that its cells can be looked at, which makes the
        // closeWindow below the test's own duty.
        runMenu(menu, false, chosen, status);
        int column = 0;
        int row = 0;
        ASSERT_TRUE(hl::find("2 PLAY !", &column, &row));
        EXPECT_EQ(hl::attributeAt(column, row), 0x3F);
        // The label found starts one cell inside its field, after a space, and the marker stands
        // one cell before the field, hence two to the left.
        EXPECT_EQ(pc::cellAt(column - 2, row).ch, 16) << "the marker stands before the topic";
        EXPECT_EQ(pc::cellAt(column - 2, row).attr, 0x74);
        ASSERT_TRUE(hl::find("1 About", &column, &row));
        EXPECT_EQ(hl::attributeAt(column, row), 0x70);
        ASSERT_TRUE(hl::find("Dealright", &column, &row));
        EXPECT_EQ(hl::attributeAt(column, row), 0x7F);
        EXPECT_TRUE(hl::find("F1 = Help"));
        EXPECT_TRUE(hl::find("\u2580\u2580\u2580\u2580"));  // the bar across the top
        EXPECT_TRUE(hl::find("\u2500\u2500\u2500\u2500"));  // the rule under the heading
        closeWindow();
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(pc::textScreen().cells, before.cells);
}

}  // namespace
}  // namespace dealright
