/*
 * Checks which screen row is dropped when one row fewer fits than the screen has, and how row
 * numbers convert around the gap. The choice depends on the screen's contents, its spare row, its
 * visible cursor and the row dropped last time. Screens are built with chosen uniform rows, so
 * each rule can be met alone.
 */
#include "pc/terminal/shown_rows.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::terminal::noRowLeftOut;
using pc::terminal::rowToLeaveOut;

// Every row holds text, but the rows listed are 80 cells alike and the
// nearly uniform one has all but two cells alike.
pc::TextScreen screenWith(const std::vector<int>& uniformRows, int nearlyUniformRow = -1) {
    // The letters advance with each column, so no row is uniform until it is filled below.
    pc::TextScreen s;
    for (int row = 0; row < pc::textRows; ++row)
        for (int column = 0; column < pc::textColumns; ++column)
            s.cells[row][column] = pc::Cell{static_cast<uint8_t>('a' + (row + column) % 26), 0x1E};
    for (const int row : uniformRows) s.cells[row].fill(pc::Cell{176, 0x20});
    if (nearlyUniformRow >= 0) {
        s.cells[nearlyUniformRow].fill(pc::Cell{' ', 0x1F});
        // Only the two end cells differ, like the sides of an empty box.
        s.cells[nearlyUniformRow][0] = s.cells[nearlyUniformRow][79] = pc::Cell{186, 0x1F};
    }
    s.cursorVisible = false;
    return s;
}

TEST(ShownRows, WhichRowTwentyFourRowsLeaveOut) {
    struct Case {
        const char* what;
        std::vector<int> uniform;
        int nearlyUniform;
        // The row the screen itself names as spare, -1 for none.
        int8_t spare;
        int cursorRow;  // -1: the cursor hidden
        // The choice made for the frame before, noRowLeftOut when there was none. With uniform
        // rows 3 and 9 and a last choice of 5, row 3 wins: 2 rows away against 4.
        int8_t last;
        int8_t leftOut;
    };
    const Case cases[] = {
        {"first frame: the uniform row nearest the bottom", {3, 20}, -1, -1, -1, noRowLeftOut, 20},
        {"the last choice while it stays uniform", {3, 20}, -1, -1, -1, 3, 3},
        {"else the uniform row nearest the last choice", {3, 9}, -1, -1, -1, 5, 3},
        {"the spare row where it is uniform", {3, 9}, -1, 9, -1, noRowLeftOut, 9},
        {"a uniform row before a spare row that holds text", {3}, -1, 12, -1, noRowLeftOut, 3},
        {"no uniform row: the spare row", {}, 6, 12, -1, 3, 12},
        {"no uniform row, none named: the most uniform one", {}, 6, -1, -1, 20, 6},
        {"never the cursor's row", {3, 20}, -1, -1, 20, 20, 3},
        {"never the cursor's row, named or not", {}, 6, 12, 12, noRowLeftOut, 6},
    };
    for (const Case& c : cases) {
        pc::TextScreen s = screenWith(c.uniform, c.nearlyUniform);
        s.spareRow = c.spare;
        if (c.cursorRow >= 0) {
            s.cursorVisible = true;
            s.cursorRow = static_cast<int16_t>(c.cursorRow);
            s.cursorColumn = 10;
        }
        EXPECT_EQ(rowToLeaveOut(s, pc::textRows - 1, c.last), c.leftOut) << c.what;
        // With room for every row nothing is left out, whatever the last choice was.
        EXPECT_EQ(rowToLeaveOut(s, pc::textRows, c.last), noRowLeftOut) << c.what << " at 25 rows";
    }
    // A hidden cursor does not keep its row.
    pc::TextScreen s = screenWith({20});
    s.cursorRow = 20;
    EXPECT_EQ(rowToLeaveOut(s, pc::textRows - 1, noRowLeftOut), 20);
}

TEST(ShownRows, MouseRowsMapBackAcrossTheRowLeftOut) {
    struct Case {
        int shown;
        int8_t leftOut;
        int screen;
    };
    // Rows above the gap keep their number, those from it on move by one: with row 5 left out,
    // shown 4 is screen 4 but shown 5 is screen 6.
    for (const Case c : {Case{0, noRowLeftOut, 0}, Case{24, noRowLeftOut, 24}, Case{4, 5, 4}, Case{5, 5, 6},
                         Case{23, 5, 24}, Case{0, 0, 1}, Case{22, 23, 22}, Case{23, 23, 24}}) {
        // The cast makes an int8_t print as a number, not as a character.
        EXPECT_EQ(pc::terminal::screenRowOf(c.shown, c.leftOut), c.screen) << c.shown << " " << int(c.leftOut);
        EXPECT_EQ(pc::terminal::shownRowOf(c.screen, c.leftOut), c.shown) << c.screen << " " << int(c.leftOut);
    }
    // The row left out is shown nowhere, so it has no shown row.
    EXPECT_EQ(pc::terminal::shownRowOf(5, 5), -1);
}

}  // namespace
