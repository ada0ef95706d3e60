// Windows, boxes, writes, virtual screens, the cursor and the console: all
// written straight into text memory (or the selected virtual screen).
#include "dealright/toolkit/toolkit.hpp"
#include "dealright/toolkit/toolkit_state.hpp"
#include "pc/box_drawing.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace dealright {

// Drawing goes through target(), which picks the visible screen or the virtual screen held in
// kit.selected, so one set of routines serves both. Callers pass 1-based columns and rows; the
// cell arrays and the stored cursor are 0-based, and each routine converts and clips at the point
// of access. openWindow pushes a copy of the cells and cursor it is about to cover, and
// closeWindow pops the newest copy, so windows must close in reverse order of opening. A virtual
// screen has to exist, through createScreen or saveScreen, before selectScreen or showScreen has
// an effect.
uint8_t defaultForeground = colour::White;
uint8_t defaultBackground = colour::Black;

namespace {

constexpr int maxTextLength = 80;
constexpr int virtualScreens = 10;
constexpr uint8_t shadowCharacter = pc::box::FullBlock;
// A full block is drawn wholly in the foreground colour, so the shadow replaces the characters
// beneath it rather than dimming them. That is why openWindow has to save the shadow's cells too.
constexpr uint8_t shadowAttribute = pc::colour::attribute(colour::DarkGrey, colour::Black);

// The rectangle is stored after clipping to the screen, and cells holds it row by row, left to
// right. closeWindow walks the same bounds in the same order, so the two loops must stay alike.
struct SavedWindow {
    int screen = 0;                      // 0 visible, 1..10 virtual
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the saved cells, shadow included
    std::vector<pc::Cell> cells;
    int16_t cursorColumn = 0;
    int16_t cursorRow = 0;
    bool cursorVisible = true;
    uint8_t cursorStart = 6;
    uint8_t cursorEnd = 7;
};

struct Toolkit {
    // Windows always nest, so the stack grows as deep as the program goes.
    std::vector<SavedWindow> windows;
    // One slot more than there are virtual screens, so a screen number indexes directly; slot 0
    // stays empty because number 0 means the visible screen.
    std::array<std::optional<pc::TextScreen>, virtualScreens + 1> screens{};  // 1..10
    // Either 0 or the number of a screen that exists. selectScreen checks this before storing, and
    // target() depends on it.
    int selected = 0;
    uint8_t consoleForeground = colour::LightGrey;
    uint8_t consoleBackground = colour::Black;
};

Toolkit kit;

// Corners and sides of the frame styles 1..4: top-left, top, top-right,
// side, bottom-left, bottom-right, and the vertical side.
struct FrameChars {
    uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
namespace box = pc::box;
constexpr std::array<FrameChars, 5> frames{{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {box::SingleTopLeft, box::SingleHorizontal, box::SingleTopRight, box::SingleVertical, box::SingleBottomLeft,
     box::SingleBottomRight},
    {box::DoubleTopLeft, box::DoubleHorizontal, box::DoubleTopRight, box::DoubleVertical, box::DoubleBottomLeft,
     box::DoubleBottomRight},
    {box::DoubleVerticalTopLeft, box::SingleHorizontal, box::DoubleVerticalTopRight, box::DoubleVertical,
     box::DoubleVerticalBottomLeft, box::DoubleVerticalBottomRight},
    {box::DoubleHorizontalTopLeft, box::DoubleHorizontal, box::DoubleHorizontalTopRight, box::SingleVertical,
     box::DoubleHorizontalBottomLeft, box::DoubleHorizontalBottomRight},
}};

// For a number other than 0 the screen must already exist, since the optional is dereferenced
// without a test.
pc::TextScreen& screenNumbered(int n) { return n == 0 ? pc::textScreen() : *kit.screens[static_cast<size_t>(n)]; }

// Returns a view into the caller's text, not a copy. The limit applies before any clipping at the
// screen edge, so bytes past the 80th are dropped even when the text starts left of column 1.
std::string_view cut(std::string_view text) { return text.substr(0, std::min<size_t>(text.size(), maxTextLength)); }

// The side loops leave out the corners, which are written last. On a one-row box the bottom
// corners therefore replace the top ones, and on a one-column box the right ones replace the left.
// putCell drops whatever lies off the screen, so a frame may hang over an edge.
void writeFrame(int x1, int y1, int x2, int y2, uint8_t attr, const FrameChars& f) {
    using toolkit_detail::putCell;
    for (int x = x1 + 1; x < x2; ++x) {
        putCell(x, y1, f.horizontal, attr);
        putCell(x, y2, f.horizontal, attr);
    }
    for (int y = y1 + 1; y < y2; ++y) {
        putCell(x1, y, f.vertical, attr);
        putCell(x2, y, f.vertical, attr);
    }
    putCell(x1, y1, f.topLeft, attr);
    putCell(x2, y1, f.topRight, attr);
    putCell(x1, y2, f.bottomLeft, attr);
    putCell(x2, y2, f.bottomRight, attr);
}

// Copies cells and cursor alike but keeps the destination's adapter, because isColourScreen and
// showCursor read the visible screen's adapter and a shown copy must not change it.
void copyScreen(const pc::TextScreen& from, pc::TextScreen& to) {
    const pc::Adapter adapter = to.adapter;
    to = from;
    to.adapter = adapter;
}

bool validScreen(int n) { return n >= 1 && n <= virtualScreens; }

}  // namespace

namespace toolkit_detail {

pc::TextScreen& target() { return screenNumbered(kit.selected); }

// Background in the high four bits, foreground in the low four: 15 on 1 gives 0x1F. Values beyond
// 15 wrap, so 17 counts as 1.
uint8_t attribute(int foreground, int background) {
    return static_cast<uint8_t>(((background & 15) << 4) | (foreground & 15));
}

void putCell(int column, int row, uint8_t character, uint8_t attr) {
    if (column < 1 || column > pc::textColumns || row < 1 || row > pc::textRows) return;
    pc::Cell& cell = target().cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    cell.ch = character;
    cell.attr = attr;
}

}  // namespace toolkit_detail

using toolkit_detail::attribute;
using toolkit_detail::putCell;
using toolkit_detail::target;

// -------------------------------------------------------------------- set-up
void setupToolkit() {
    // Drops open windows without putting back what they covered, discards the virtual screens and
    // makes the visible screen the target again.
    kit = Toolkit{};
    defaultForeground = colour::White;
    defaultBackground = colour::Black;
    toolkit_detail::resetKeyReader();
}

// ------------------------------------------------------------------ windows
void openWindow(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
    // The shadow falls to the left and below, so a window starting in column 1 has no room for it
    // and gets the plain frame.
    const bool shadow = style >= frame::BlankShadowed && style <= frame::SingleSidesShadowed && x1 > 1;
    SavedWindow saved;
    saved.screen = kit.selected;
    // With a shadow, a window from 10,5 to 30,12 saves columns 9 to 30 and rows 5 to 13: one
    // column more on the left and one row more below.
    saved.x1 = std::max(1, shadow ? x1 - 1 : x1);
    saved.y1 = std::max(1, y1);
    saved.x2 = std::min(pc::textColumns, x2);
    saved.y2 = std::min(pc::textRows, shadow ? y2 + 1 : y2);
    const pc::TextScreen& screen = target();
    // This copy must be taken before framedBox and the shadow below overwrite the cells.
    for (int y = saved.y1; y <= saved.y2; ++y)
        for (int x = saved.x1; x <= saved.x2; ++x)
            saved.cells.push_back(screen.cells[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)]);
    saved.cursorColumn = screen.cursorColumn;
    saved.cursorRow = screen.cursorRow;
    saved.cursorVisible = screen.cursorVisible;
    saved.cursorStart = screen.cursorStart;
    saved.cursorEnd = screen.cursorEnd;
    kit.windows.push_back(std::move(saved));

    // The remainder strips the shadow from the style: 7 becomes 2, the double frame.
    framedBox(x1, y1, x2, y2, foreground, background, style % frame::BlankShadowed);
    if (shadow) {
        // The shadow starts one row below the top and stops two columns short of the right edge,
        // which makes it look offset. For a window from 10,5 to 30,12 it fills column 9 in rows 6
        // to 13, then row 13 in columns 10 to 28.
        for (int y = y1 + 1; y <= y2 + 1; ++y) putCell(x1 - 1, y, shadowCharacter, shadowAttribute);
        for (int x = x1; x <= x2 - 2; ++x) putCell(x, y2 + 1, shadowCharacter, shadowAttribute);
    }
}

// Restores to the screen the window was opened on, whichever is selected now. With no window open
// it does nothing.
void closeWindow() {
    if (kit.windows.empty()) return;
    const SavedWindow saved = std::move(kit.windows.back());
    kit.windows.pop_back();
    // Guards the dereference in screenNumbered. The record has already left the stack by this
    // point, so the count of open windows drops either way.
    if (saved.screen != 0 && !kit.screens[static_cast<size_t>(saved.screen)]) return;
    pc::TextScreen& screen = screenNumbered(saved.screen);
    size_t i = 0;
    for (int y = saved.y1; y <= saved.y2; ++y)
        for (int x = saved.x1; x <= saved.x2; ++x)
            screen.cells[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] = saved.cells[i++];
    screen.cursorColumn = saved.cursorColumn;
    screen.cursorRow = saved.cursorRow;
    screen.cursorVisible = saved.cursorVisible;
    screen.cursorStart = saved.cursorStart;
    screen.cursorEnd = saved.cursorEnd;
}

int openWindowCount() { return static_cast<int>(kit.windows.size()); }

// -------------------------------------------------------------------- writes
void printAttr(int column, int row, uint8_t attr, std::string_view text) {
    if (row < 1 || row > pc::textRows) return;
    const std::string_view shown = cut(text);
    const int first = std::max(column, 1);
    const int last = std::min(column + static_cast<int>(shown.size()) - 1, pc::textColumns);
    auto& cells = target().cells[static_cast<size_t>(row - 1)];
    for (int x = first; x <= last; ++x)
        cells[static_cast<size_t>(x - 1)] =
            pc::Cell{static_cast<uint8_t>(shown[static_cast<size_t>(x - column)]), attr};
}

void printAt(int column, int row, int foreground, int background, std::string_view text) {
    printAttr(column, row, attribute(foreground, background), text);
}

void printCentred(int row, int foreground, int background, std::string_view text) {
    // Ten characters start in column 35 and end in 44; five take columns 38 to 42.
    printAt(40 - static_cast<int>(cut(text).size() / 2), row, foreground, background, text);
}

// Characters above row 1 are skipped by putCell but still use up a row, so the rest land where
// they would have anyway.
void printDown(int column, int row, int foreground, int background, std::string_view text) {
    int y = row;
    for (const char c : cut(text)) {
        if (y > pc::textRows) break;
        putCell(column, y++, static_cast<uint8_t>(c), attribute(foreground, background));
    }
}

void printDefault(int column, int row, std::string_view text) {
    printAt(column, row, defaultForeground, defaultBackground, text);
}

// Changes characters only; each cell keeps its colours. x also advances over columns off the
// screen, so the visible part stays in position.
void printChars(int column, int row, std::string_view text) {
    if (row < 1 || row > pc::textRows) return;
    auto& cells = target().cells[static_cast<size_t>(row - 1)];
    int x = column;
    for (const char c : cut(text)) {
        if (x >= 1 && x <= pc::textColumns) cells[static_cast<size_t>(x - 1)].ch = static_cast<uint8_t>(c);
        ++x;
    }
}

// The counterpart of printChars: colours change and the characters stay.
void recolourBox(int x1, int y1, int x2, int y2, int foreground, int background) {
    const uint8_t attr = attribute(foreground, background);
    pc::TextScreen& screen = target();
    for (int y = std::max(1, y1); y <= std::min(pc::textRows, y2); ++y)
        for (int x = std::max(1, x1); x <= std::min(pc::textColumns, x2); ++x)
            screen.cells[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)].attr = attr;
}

// Corners are inclusive and clipped to the screen; a box whose right or bottom edge comes before
// its left or top fills nothing.
void fillBox(int x1, int y1, int x2, int y2, int foreground, int background, uint8_t character) {
    const pc::Cell cell{character, attribute(foreground, background)};
    pc::TextScreen& screen = target();
    const int left = std::max(1, x1);
    const int right = std::min(pc::textColumns, x2);
    for (int y = std::max(1, y1); y <= std::min(pc::textRows, y2); ++y) {
        auto& cells = screen.cells[static_cast<size_t>(y - 1)];
        for (int x = left; x <= right; ++x) cells[static_cast<size_t>(x - 1)] = cell;
    }
}

void clearBox(int x1, int y1, int x2, int y2, int foreground, int background) {
    fillBox(x1, y1, std::min(x2, pc::textColumns), y2, foreground, background, ' ');
}

void drawBorder(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
    const uint8_t attr = attribute(foreground, background);
    if (style >= frame::Blank && style <= frame::SingleSides) {
        writeFrame(x1, y1, x2, y2, attr, frames[static_cast<size_t>(style)]);
    } else {
        // A style outside 0 to 4 is itself the character code, cut to one byte: 42 draws the frame
        // in asterisks.
        const auto c = static_cast<uint8_t>(style);
        writeFrame(x1, y1, x2, y2, attr, FrameChars{c, c, c, c, c, c});
    }
}

void framedBox(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
    drawBorder(x1, y1, x2, y2, foreground, background, style);
    // There is an inside only when at least one column and one row lie between the sides, hence a
    // difference of 2 or more both ways.
    if (x2 - x1 >= 2 && y2 - y1 >= 2) clearBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, foreground, background);
}

// Positions off the screen read as a blank, so callers need no bounds check of their own.
uint8_t readCharAt(int column, int row) {
    if (column < 1 || column > pc::textColumns || row < 1 || row > pc::textRows) return ' ';
    return target().cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].ch;
}

bool isColourScreen() { return pc::textScreen().adapter == pc::Adapter::Colour; }

// --------------------------------------------------------------------- texts
std::string repeatChar(int count, uint8_t character) {
    if (count <= 0) return {};
    return std::string(count > maxTextLength ? 1 : static_cast<size_t>(count), static_cast<char>(character));
}

// An odd spare cell goes to the right: "ab" in width 5 with dots gives ".ab..". Text that is too
// long keeps its middle, so "abcdef" in width 3 gives "bcd".
std::string padCentre(std::string_view text, int width, uint8_t fill) {
    if (width <= 0) return {};
    const auto w = static_cast<size_t>(width);
    if (text.size() >= w) return std::string(text.substr((text.size() - w) / 2, w));
    std::string out(w, static_cast<char>(fill));
    out.replace((w - text.size()) / 2, text.size(), text);
    return out;
}

std::string intToText(int32_t value) { return std::to_string(value); }

std::string realToText(double value, int decimals) {
    char buffer[64];
    // The clamp keeps decimals within 0 to 20, and snprintf cuts a longer result to the 63
    // characters that fit before the terminator.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 20), value);
    return buffer;
}

// ----------------------------------------------------------- virtual screens
void createScreen(int n, int lines) {
    if (!validScreen(n) || lines < 1) return;
    pc::TextScreen screen;
    for (auto& row : screen.cells) row.fill(pc::Cell{' ', pc::colour::attribute(colour::LightGrey, colour::Black)});
    screen.cursorColumn = 0;
    screen.cursorRow = 0;
    screen.adapter = pc::textScreen().adapter;
    kit.screens[static_cast<size_t>(n)] = screen;
}

void saveScreen(int n) {
    if (!validScreen(n)) return;
    // copyScreen needs a screen to write into, so one is made on first use. The source is the
    // visible screen, even while a virtual one is selected.
    if (!kit.screens[static_cast<size_t>(n)]) createScreen(n, pc::textRows);
    copyScreen(pc::textScreen(), *kit.screens[static_cast<size_t>(n)]);
}

// Brings back the saved cursor along with the cells, and leaves the selection for writing as it
// was.
void showScreen(int n) {
    if (!validScreen(n) || !kit.screens[static_cast<size_t>(n)]) return;
    copyScreen(*kit.screens[static_cast<size_t>(n)], pc::textScreen());
}

// A number that is out of range or not yet created leaves the current selection in place.
void selectScreen(int n) {
    if (validScreen(n) && kit.screens[static_cast<size_t>(n)]) kit.selected = n;
}

void selectVisibleScreen() { kit.selected = 0; }

// -------------------------------------------------------------------- cursor
void hideCursor() { target().cursorVisible = false; }

void showCursor() {
    pc::TextScreen& screen = target();
    screen.cursorVisible = true;
    // The cursor shape follows the visible screen's adapter even when the target is a virtual
    // screen.
    const bool colour = pc::textScreen().adapter == pc::Adapter::Colour;
    screen.cursorStart = colour ? 6 : 11;
    screen.cursorEnd = colour ? 7 : 12;
}

// ---------------------------------------------------------- console output
void placeCursor(int column, int row) {
    pc::TextScreen& screen = target();
    // Stored 0-based, so column 1 becomes 0; positions off the screen move to the nearest edge.
    screen.cursorColumn = static_cast<int16_t>(std::clamp(column, 1, pc::textColumns) - 1);
    screen.cursorRow = static_cast<int16_t>(std::clamp(row, 1, pc::textRows) - 1);
}

void textColour(int foreground) { kit.consoleForeground = static_cast<uint8_t>(foreground & 15); }

void textBackground(int background) { kit.consoleBackground = static_cast<uint8_t>(background & 7); }

void writeText(std::string_view text) {
    pc::TextScreen& screen = target();
    const uint8_t attr = attribute(kit.consoleForeground, kit.consoleBackground);
    // Each byte is drawn as a character, line feeds and carriage returns included; none of them
    // moves the cursor specially.
    for (const char c : text) {
        putCell(screen.cursorColumn + 1, screen.cursorRow + 1, static_cast<uint8_t>(c), attr);
        // Wraps as soon as column 80 is filled. On the last row the cursor returns to its first
        // column without scrolling, so further text overwrites that row.
        if (++screen.cursorColumn >= pc::textColumns) {
            screen.cursorColumn = 0;
            if (screen.cursorRow < pc::textRows - 1) ++screen.cursorRow;
        }
    }
}

// Works on the selected screen, and moves that screen's cursor only.
void clearScreen() {
    fillBox(1, 1, pc::textColumns, pc::textRows, kit.consoleForeground, kit.consoleBackground, ' ');
    placeCursor(1, 1);
}

}  // namespace dealright
