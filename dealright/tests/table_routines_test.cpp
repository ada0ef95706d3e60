// The shell's shared routines: the timed message box with its time-outs and
// the main menu inside it, the key lines and the arrow marker.
#include "dealright/program.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/table/table.hpp"

#include "pc/cp437.hpp"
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

void fillWithTable() {
    for (auto& row : pc::textScreen().cells) row.fill(pc::Cell{176, 0x20});
}

// The fixture for the shell tests. The screen starts as plain table, and run() turns the end of a
// test body into a program exit, so r.exited means that the shell routine returned to its caller.
class ShellRoutines : public ::testing::Test {
protected:
    // Loops over cases call this again by hand, so it has to bring back a complete starting state;
    // the table is painted last, over whatever the earlier calls left on the screen.
    void SetUp() override {
        hl::install();
        setupToolkit();
        resetTable();
        screenFlags() = ScreenFlags{};
        setupMainMenu();
        buildInstructionPages();
        connectShell();
        fillWithTable();
    }
    static hl::RunResult run(const std::function<void()>& body) {
        return hl::run([&] {
            body();
            pc::exitProgram(0);
        });
    }
};

TEST_F(ShellRoutines, MessageBoxColumnsFollowTheLength) {
    struct Case {
        size_t length;
        int x1;
        int x2;
    };
    // The text is the message with a space on either side and starts at column 40 minus half its
    // length. Ten characters make 12 cells, from column 34 to 45; the left frame stands one column
    // before them, at 33, and the right one two columns after, at 47.
    for (const Case c : {Case{70, 3, 77}, Case{90, 3, 77}, Case{10, 33, 47}, Case{1, 38, 43}}) {
        // The run before stopped with its box still open, so each case needs a fresh start.
        SetUp();
        hl::setIdleLimit(50);  // stop the run while the box is still up
        const std::string message(c.length, 'm');
        const auto r = run([&] { showMessage(message, 100); });
        ASSERT_TRUE(r.scriptRanDry) << c.length;
        EXPECT_EQ(pc::cellAt(c.x1 - 1, 11).ch, 218) << c.length;
        EXPECT_EQ(pc::cellAt(c.x1 - 1, 11).attr, 0x74);
        EXPECT_EQ(pc::cellAt(c.x2 - 1, 11).ch, 191) << c.length;
        EXPECT_EQ(pc::cellAt(c.x2, 11).ch, 176) << "right of the box is the table";
        EXPECT_EQ(pc::cellAt(c.x1 - 2, 12).ch, 219) << "shadow";
        const size_t shown = std::min<size_t>(c.length, 70);
        const std::string text = " " + std::string(shown, 'm') + " ";
        int column = 0;
        int row = 0;
        ASSERT_TRUE(hl::find(text, &column, &row));
        EXPECT_EQ(row, 12);
        EXPECT_EQ(column + 1, 40 - static_cast<int>(text.size() / 2));
        EXPECT_EQ(hl::attributeAt(column, row), 0x30);
        // One more m must not be found: 90 characters are cut to exactly 70, and shorter messages
        // are shown whole.
        EXPECT_FALSE(hl::find(" " + std::string(shown + 1, 'm')));
    }
}

TEST_F(ShellRoutines, MessageBoxTimesOutIn100msSteps) {
    struct Case {
        int16_t timeout;
        uint32_t waited_ms;
    };
    // The time-out counts steps of 100 ms, so 15 gives 1500 ms; 0 closes the box without waiting.
    for (const Case c : {Case{15, 1500}, Case{360, 36000}, Case{120, 12000}, Case{0, 0}}) {
        SetUp();
        const pc::TextScreen before = pc::textScreen();
        // Starting from 99 proves that the 0 checked below was returned by showMessage and not
        // just left over.
        KeyCode key = 99;
        const auto r = run([&] { key = showMessage("Press a key to continue.", c.timeout); });
        EXPECT_TRUE(r.exited) << r.failure;
        EXPECT_EQ(key, 0);
        EXPECT_EQ(hl::now(), c.waited_ms) << c.timeout;
        EXPECT_EQ(pc::textScreen().cells, before.cells);
    }
}

// The script uses the mouse from 300 ms on and types n at 700 ms. An end between 700 and 1500 ms
// shows that the mouse did not close the box and that the key came before the time-out of 15
// steps.
TEST_F(ShellRoutines, AnyKeyClosesTheBoxMouseDoesNot) {
    hl::setMouse(true);
    hl::wait(300);
    hl::mouse(1);
    hl::mouse(0, 40, 40);
    hl::wait(400);
    hl::key(pc::key::forChar('n'));
    KeyCode key = 0;
    const auto r = run([&] { key = showMessage("Sure you want to quit (Y/N)?", 15); });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(key, 'n');
    EXPECT_GE(hl::now(), 700u);
    EXPECT_LT(hl::now(), 1500u);
}

// The caller gets F10 back, code 196 (128 plus scan code 68), although Enter was typed last, in
// the menu. Menu and box must both be gone by then.
TEST_F(ShellRoutines, F10InMessageBoxMenuAndBack196) {
    const pc::TextScreen before = pc::textScreen();
    hl::keys({pc::key::F10, pc::key::Enter});
    KeyCode key = 0;
    const auto r = run([&] { key = showMessage(" Doubling The Bet.. ", 15); });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(key, keycode::F10);
    EXPECT_EQ(pc::textScreen().cells, before.cells);
    EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(ShellRoutines, MenusInMessageBoxesNestAndUnwind) {
    const pc::TextScreen before = pc::textScreen();
    // Box, menu, quit question, menu, quit question, ... six levels deep,
    // then PLAY ! and "no" all the way back.
    hl::key(pc::key::F10);
    for (int level = 0; level < 6; ++level) hl::keys({pc::key::forChar('9'), pc::key::F10});
    // Seven menus are open here, one from the first F10 and one from each level. Each pair leaves
    // the innermost menu with 7 and answers the quit question under it with n; the single 7 after
    // the loop leaves the first menu.
    for (int level = 0; level < 6; ++level) hl::keys({pc::key::forChar('7'), pc::key::forChar('n')});
    hl::key(pc::key::forChar('7'));
    KeyCode key = 0;
    const auto r = run([&] { key = showMessage("You MUST bet something!", 15); });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(key, keycode::F10);
    EXPECT_EQ(openWindowCount(), 0);
    EXPECT_EQ(pc::textScreen().cells, before.cells);
}

TEST_F(ShellRoutines, KeyLinesPaintTheirKeyNamesBlue) {
    struct Case {
        void (*show)();
        std::string line;
        std::vector<std::string> names;
    };
    // An equals sign at the end of a name only helps to find the right place in the line; it is
    // dropped before the cells are marked.
    const std::vector<Case> cases{
        {showBetKeys,
         "F10=Menu F5=Max Bet F1=Help H=Hint \u2191\u2193=Add/Remove Chip \u2192\u2190=Stack Enter=Bet O.K.",
         {"F10", "F5", "F1", "H=", "\u2191\u2193", "\u2192\u2190", "Enter"}},
        {showPlayKeys,
         "  F10=Menu  F1=Help  Space=HIT  Enter=STAND  D=DOUBLE  P=PAIRS  H=HINT  ",
         {"F10", "F1=", "Space", "Enter", "D=", "P=", "H="}},  // not the D of STAND
        {showHitStandKeys, "  F10 = Menu   Space = HIT   Enter = STAND  ", {"F10", "Space", "Enter"}},
        {showMenuKey, " F10 = Menu ", {"F10"}},
    };
    for (const Case& c : cases) {
        fillWithTable();
        c.show();
        int column = 0;
        int row = 0;
        ASSERT_TRUE(hl::find(c.line, &column, &row)) << c.line;
        EXPECT_EQ(row, 24);
        // An arrow takes several bytes in UTF-8 but one cell on the screen, so lengths and
        // positions are counted in the code page text.
        const std::string line = pc::cp437::textFromUtf8(c.line);
        const int cells = static_cast<int>(line.size());
        EXPECT_EQ(column + 1, 40 - cells / 2);
        // Each name is blue where it stands as a key, every other cell black.
        std::string expected(line.size(), 'k');
        size_t from = 0;
        for (const std::string& name : c.names) {
            const std::string key =
                pc::cp437::textFromUtf8(name.back() == '=' ? name.substr(0, name.size() - 1) : name);
            const size_t at = line.find(pc::cp437::textFromUtf8(name), from);
            ASSERT_NE(at, std::string::npos) << name;
            expected.replace(at, key.size(), key.size(), 'b');
            from = at + key.size();
        }
        std::string shown;
        for (int x = column; x < column + cells; ++x) shown += hl::attributeAt(x, 24) == 0x71 ? 'b' : 'k';
        EXPECT_EQ(shown, expected) << c.line;
    }
    // The H of "Help" stays black; the H key is blue.
    fillWithTable();
    showBetKeys();
    int help = 0;
    int hint = 0;
    int row = 0;
    ASSERT_TRUE(hl::find("Help", &help, &row));
    ASSERT_TRUE(hl::find("H=Hint", &hint, &row));
    EXPECT_EQ(hl::attributeAt(help, 24), 0x70);
    EXPECT_EQ(hl::attributeAt(hint, 24), 0x71);
    EXPECT_EQ(hl::attributeAt(hint + 1, 24), 0x70);
}

TEST_F(ShellRoutines, ClearKeyLineRestoresFeltTo78) {
    printAt(1, 25, 15, 4, std::string(80, 'x'));
    clearKeyLine();
    // The line was filled with 80 x's; columns 79 and 80 must keep theirs.
    for (int x = 0; x < 78; ++x) {
        EXPECT_EQ(pc::cellAt(x, 24).ch, 176) << x;
        EXPECT_EQ(pc::cellAt(x, 24).attr, 0x20) << x;
    }
    EXPECT_EQ(pc::cellAt(78, 24).ch, 'x');
    EXPECT_EQ(pc::cellAt(79, 24).ch, 'x');
}

TEST_F(ShellRoutines, ArrowMarkers) {
    struct Case {
        void (*draw)(int, int);
        uint8_t up;
        uint8_t down;
    };
    for (const Case c :
         {Case{drawMarker, 0x30, 0x30}, Case{drawMarkerUp, 0x3E, 0x30}, Case{drawMarkerDown, 0x30, 0x3E}}) {
        c.draw(20, 23);
        EXPECT_EQ(pc::cellAt(19, 22), (pc::Cell{30, c.up}));
        EXPECT_EQ(pc::cellAt(19, 23), (pc::Cell{31, c.down}));
    }
    // The last argument is the background under the marker: 2 brings back the table pattern, 7
    // leaves blanks on 0x70, as inside a box.
    eraseMarker(20, 23, 2);
    EXPECT_EQ(pc::cellAt(19, 22), (pc::Cell{176, 0x20}));
    EXPECT_EQ(pc::cellAt(19, 23), (pc::Cell{176, 0x20}));
    drawMarker(20, 15);
    eraseMarker(20, 15, 7);
    EXPECT_EQ(pc::cellAt(19, 14), (pc::Cell{' ', 0x70}));
    EXPECT_EQ(pc::cellAt(19, 15), (pc::Cell{' ', 0x70}));
}

TEST_F(ShellRoutines, MoneyText) {
    struct Case {
        int32_t amount;
        const char* text;
    };
    // The sign goes before the dollar. -32768 is the lowest 16-bit number and its positive
    // counterpart does not fit 16 bits, so the digits must come from a wider value.
    for (const Case c : {Case{300, "$300.00"}, Case{-300, "-$300.00"}, Case{0, "$0.00"}, Case{-32768, "-$32768.00"}})
        EXPECT_EQ(moneyText(c.amount), c.text);
}

}  // namespace
}  // namespace dealright
