/*
 * Draws text-mode screens by writing character and attribute cells into the pc layer, and reads
 * keys from it. Callers give 1-based positions; cell() converts them, and onScreen is tested
 * before a cell is touched, so drawing that hangs over an edge is clipped. The shared screen state
 * holds the colour set, the cursor shapes and the position after the last screenWrite, from which
 * screenWriteHere continues. initScreen has to run first, since it picks colours and cursor lines
 * for the adapter. messageLine saves the rows it covers, waits for Esc and puts them back.
 */
#include "verbomat/screen/screen.hpp"

#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "verbomat/engine/cut_name.hpp"

#include <algorithm>
#include <cstdio>

namespace verbomat {

ScreenState screen;

namespace {

constexpr int16_t beepFrequency = 175;
constexpr int16_t beepDuration = 65;
// The console bell of the message line, told apart from the beep.
constexpr int16_t bellFrequency = 800;
constexpr int16_t bellDuration = 120;

bool onScreen(int row, int column) {
    return row >= 1 && row <= pc::textRows && column >= 1 && column <= pc::textColumns;
}

// Does no range check, so test onScreen first. cellAt takes the column before the row, both from
// 0.
pc::Cell& cell(int row, int column) { return pc::cellAt(column - 1, row - 1); }

void putCell(int row, int column, uint8_t attr, uint8_t ch) {
    if (onScreen(row, column)) cell(row, column) = pc::Cell{ch, attr};
}

// The character under a shadow stays and only its colours change. A full block is all foreground,
// so it needs black on black, or it would shine through as a light grey cell.
void reattribute(int row, int column) {
    if (!onScreen(row, column)) return;
    pc::Cell& c = cell(row, column);
    c.attr = c.ch == pc::box::FullBlock ? attribute(colour::Black, colour::Black)
                                        : attribute(colour::LightGrey, colour::Black);
}

}  // namespace

bool monochromeFor(int16_t displayType) { return displayType == 1 || displayType == 5 || displayType == 11; }

void initScreen() {
    screen = ScreenState{};
    const pc::TextScreen& text = pc::textScreen();
    // The backend tells which adapter it shows: a monochrome adapter, or a
    // graphics array with a colour monitor.
    const bool mono = text.adapter == pc::Adapter::Monochrome;
    screen.displayType = mono ? 1 : 8;
    screen.videoMode = mono ? 7 : 3;
    screen.monochrome = monochromeFor(screen.displayType);
    screen.colours = screen.monochrome ? monochromeDisplaySet : colourDisplaySet;
    // First and last scan line of an underline cursor. The monochrome character cell is taller, so
    // the lines lie further down.
    screen.normalCursorStart = screen.monochrome ? 11 : 6;
    screen.normalCursorEnd = screen.monochrome ? 12 : 7;
    // Read before any cursorShape call replaces the shape found at the start.
    screen.startCursorStart = text.cursorStart;
    screen.startCursorEnd = text.cursorEnd;
}

void screenFill(int row, int column, int height, int width, uint8_t attr, uint8_t ch) {
    for (int r = row; r < row + height; ++r) {
        for (int c = column; c < column + width; ++c) putCell(r, c, attr, ch);
    }
}

// Text runs on through a linear cell index, so it wraps after column 80: "abc" at row 1, column 79
// fills (1,79), (1,80) and (2,1).
void screenWrite(int row, int column, uint8_t attr, std::string_view text) {
    int index = (row - 1) * pc::textColumns + (column - 1);
    for (const char ch : text) {
        if (index >= 0 && index < pc::textRows * pc::textColumns) {
            putCell(index / pc::textColumns + 1, index % pc::textColumns + 1, attr, static_cast<uint8_t>(ch));
        }
        // Counts clipped characters too, so the write position is where the text would have ended,
        // even when that is row 26.
        ++index;
    }
    screen.writeRow = static_cast<int16_t>(index / pc::textColumns + 1);
    screen.writeColumn = static_cast<int16_t>(index % pc::textColumns + 1);
}

// An odd spare cell goes to the right: 5 characters in columns 1 to 80 start at 75 / 2 + 1 = 38,
// with 37 blanks before and 38 after. Text wider than the span starts left of firstColumn, but not
// before column 1.
void screenWriteCentred(int row, int firstColumn, int lastColumn, uint8_t attr, std::string_view text) {
    const int start = (firstColumn + lastColumn - 1 - static_cast<int>(text.size())) / 2 + 1;
    screenWrite(row, std::max(start, 1), attr, text);
}

void screenWriteHere(uint8_t attr, std::string_view text) {
    screenWrite(screen.writeRow, screen.writeColumn, attr, text);
}

SavedArea screenSave(int row, int column, int height, int width) {
    SavedArea area{static_cast<int16_t>(row),
                   static_cast<int16_t>(column),
                   static_cast<int16_t>(height),
                   static_cast<int16_t>(width),
                   {}};
    area.cells.reserve(static_cast<size_t>(std::max(height * width, 0)));
    for (int r = row; r < row + height; ++r) {
        // Off-screen positions get a blank placeholder, so that screenRestore, which walks in the
        // same order, finds each cell at the same index.
        for (int c = column; c < column + width; ++c) area.cells.push_back(onScreen(r, c) ? cell(r, c) : pc::Cell{});
    }
    return area;
}

void screenRestore(const SavedArea& area) {
    size_t i = 0;
    for (int r = area.row; r < area.row + area.height; ++r) {
        for (int c = area.column; c < area.column + area.width; ++c, ++i) {
            if (onScreen(r, c) && i < area.cells.size()) cell(r, c) = area.cells[i];
        }
    }
}

uint8_t screenCharAt(int row, int column) { return onScreen(row, column) ? cell(row, column).ch : ' '; }

void scrollRegion(ScrollDirection direction, int row, int column, int height, int width, int lines, uint8_t attr) {
    // A count of zero or less clears the whole region, as does one that would move every row out
    // of it.
    if (lines <= 0 || lines >= height) {
        screenFill(row, column, height, width, attr, ' ');
        return;
    }
    const bool up = direction == ScrollDirection::Up;
    for (int i = 0; i < height - lines; ++i) {
        // The copy starts at the edge the rows move towards, so a row is read before it is
        // overwritten. Scrolling rows 7 to 18 up by one copies 8 to 7 first and 18 to 17 last,
        // then blanks 18.
        const int to = up ? row + i : row + height - 1 - i;
        const int from = up ? to + lines : to - lines;
        for (int c = column; c < column + width; ++c) {
            if (onScreen(to, c) && onScreen(from, c)) cell(to, c) = cell(from, c);
        }
    }
    screenFill(up ? row + height - lines : row, column, lines, width, attr, ' ');
}

// Leaves the inside untouched; callers fill it themselves.
void drawFrame(int row, int column, int height, int width, uint8_t attr, const FrameStyle& style) {
    const int bottom = row + height - 1;
    const int right = column + width - 1;
    for (int c = column + 1; c < right; ++c) {
        putCell(row, c, attr, style.top);
        putCell(bottom, c, attr, style.bottom);
    }
    for (int r = row + 1; r < bottom; ++r) {
        putCell(r, column, attr, style.left);
        putCell(r, right, attr, style.right);
    }
    putCell(row, column, attr, style.topLeft);
    putCell(row, right, attr, style.topRight);
    putCell(bottom, column, attr, style.bottomLeft);
    putCell(bottom, right, attr, style.bottomRight);
}

// The shadow falls one row below and two columns to the right. A box at row 5, column 7 of 9 by 68
// darkens columns 75 and 76 of rows 6 to 14, and row 14 from column 9, so saving what lies under
// it takes 10 by 70 cells.
void drawShadow(int row, int column, int height, int width) {
    for (int r = row + 1; r <= row + height; ++r) {
        reattribute(r, column + width);
        reattribute(r, column + width + 1);
    }
    for (int c = column + 2; c <= column + width + 1; ++c) reattribute(row + height, c);
}

void messageBox(int row, uint8_t frameAttr, uint8_t insideAttr, std::string_view text, const FrameStyle& style,
                bool withShadow) {
    text = text.substr(0, std::min<size_t>(text.size(), 70));
    const int length = static_cast<int>(text.size());
    // Five box rows and the shadow then end at row 22 at the latest.
    row = std::clamp(row, 1, 17);
    const int width = length + 6;
    // The longest text, 70 characters, gives column 2 and width 76: the box ends at column 77 and
    // its shadow at 79.
    const int column = std::max(1, std::min(37 - length / 2, 76 - length));
    drawFrame(row, column, 5, width, frameAttr, style);
    if (withShadow) drawShadow(row, column, 5, width);
    screenFill(row + 1, column + 1, 3, length + 4, insideAttr, ' ');
    // With column + width as the last column, the start works out as column + 3 for any length,
    // which leaves two blanks on both sides of the text.
    screenWriteCentred(row + 2, column, column + width, insideAttr, text);
}

void messageLine(std::string_view text) {
    // The cursor is still hidden on return; a caller that needs it has to show it again, as
    // editLine does on each pass.
    cursorVisible(false);
    const SavedArea bottom = screenSave(24, 1, 1, 80);
    // Row 1 is saved as well because the two legends below are written there.
    const SavedArea top = screenSave(1, 1, 1, 80);
    text = text.substr(0, std::min<size_t>(text.size(), 70));
    screenFill(24, 1, 1, 80, alertAttr, ' ');
    screenWriteCentred(24, 1, 80, alertAttr, text);
    escLegend("Continue       ");
    blankHelpLegend();
    // Keys typed before the message are dropped; one typed while the bell
    // sounds, with the message already shown, is the answer.
    flushKeys();
    pc::tone(bellFrequency, bellDuration);
    expectKey(pc::key::Esc);
    screenRestore(bottom);
    screenRestore(top);
}

void escLegend(std::string_view text) {
    // Cut or padded to exactly 15 cells, so a short legend wipes out a longer one before it.
    std::string legend(text.substr(0, std::min<size_t>(text.size(), 15)));
    legend.resize(15, ' ');
    screenWrite(1, 9, barAttr, legend);
}

void blankHelpLegend() { screenFill(1, 70, 1, 7, barAttr, ' '); }

void beep() { pc::tone(beepFrequency, beepDuration); }

// A key word holds the character in its low byte and the scan code in its high byte. The scan code
// counts only when the character is 0.
bool Key::is(uint16_t keyWord) const {
    const auto low = static_cast<uint8_t>(keyWord & 0xFF);
    if (low == 0) return extended() && scan == (keyWord >> 8);
    return code == low;
}

Key readKey() {
    const uint16_t word = pc::readKeyWord();
    const auto low = static_cast<uint8_t>(word & 0xFF);
    const auto high = static_cast<uint8_t>(word >> 8);
    // Enhanced keyboards send 0xE0 instead of 0 for the separate arrow and editing keys; folding
    // both to 0 lets one key word match either set.
    if (low == 0 || low == 0xE0) return Key{0, high};
    return Key{low, high};
}

void expectKey(uint16_t keyWord) {
    for (;;) {
        const Key key = readKey();
        if (key.is(keyWord)) return;
        beep();
    }
}

void flushKeys() { pc::flushKeyboard(); }

// keyWaiting comes first so that readKey is reached only with a key to take. A key other than Esc
// is used up as well.
bool escapeWaiting() { return pc::keyWaiting() && readKey().is(pc::key::Esc); }

void cursorAt(int row, int column) {
    pc::textScreen().cursorRow = static_cast<int16_t>(std::clamp(row, 1, pc::textRows) - 1);
    pc::textScreen().cursorColumn = static_cast<int16_t>(std::clamp(column, 1, pc::textColumns) - 1);
}

void cursorVisible(bool on) { pc::textScreen().cursorVisible = on; }

// Row 0 becomes -1, which stands for none.
void spareRow(int row) { pc::textScreen().spareRow = static_cast<int8_t>(std::clamp(row, 0, pc::textRows) - 1); }

void cursorShape(uint8_t start, uint8_t end) {
    pc::textScreen().cursorStart = start;
    pc::textScreen().cursorEnd = end;
}

void normalCursor() {
    cursorShape(screen.normalCursorStart, screen.normalCursorEnd);
    cursorVisible(true);
}

std::string zeroPad(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '0');
    return text;
}

// The width is a minimum: 7 in width 3 gives "007", while 1234 stays whole. The buffer limits the
// result to 15 characters.
std::string zeroPadded(int value, int width) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%*d", width, value);
    return zeroPad(digits);
}

// Converted before it is cut, because CP437 has one byte per cell, while a UTF-8 character may
// take several.
std::string shownName(std::string_view name, size_t cells) { return cutName(pc::cp437::textFromUtf8(name), cells); }

std::vector<std::string> shownNames(const std::vector<std::string>& names, size_t cells) {
    std::vector<std::string> text;
    text.reserve(names.size());
    for (const std::string& name : names) text.push_back(pc::cp437::textFromUtf8(name));
    return cutNames(text, cells);
}

}  // namespace verbomat
