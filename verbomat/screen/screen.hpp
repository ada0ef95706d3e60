// The text-screen layer: the colour set, direct writes with attributes at
// 1-based positions (row 1-25, column 1-80), saved rectangles, frames and
// shadows, the message box and message line, the Esc legend, the cursor,
// the keyboard and the beep.
#pragma once

#include "pc/attributes.hpp"
#include "pc/box_drawing.hpp"
#include "pc/pc.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbomat {

namespace colour = pc::colour;
using colour::attribute;

struct ColourSet {
    uint8_t titlePanel = attribute(colour::Black, colour::LightGrey);
    uint8_t titleBackground = attribute(colour::White, colour::Blue);
    uint8_t workArea = attribute(colour::Yellow, colour::Blue);
    uint8_t progress = attribute(colour::Black, colour::Cyan);
    uint8_t progressText = attribute(colour::White, colour::Cyan);
    uint8_t menu = attribute(colour::Black, colour::LightGrey);
    uint8_t menuHighlight = attribute(colour::LightCyan, colour::Black);
    uint8_t preview = attribute(colour::LightCyan, colour::Blue);
    uint8_t list = attribute(colour::Black, colour::LightGrey);
    uint8_t listHighlight = attribute(colour::LightCyan, colour::Black);
    uint8_t helpKey = attribute(colour::Black, colour::Cyan);
    uint8_t helpText = attribute(colour::White, colour::Cyan);
    uint8_t titleKey = attribute(colour::White, colour::LightGrey);
};

constexpr ColourSet colourDisplaySet{};
constexpr ColourSet monochromeDisplaySet{
    .titlePanel = colour::mono::Reverse,
    .titleBackground = colour::mono::Bright,
    .workArea = colour::mono::Reverse,
    .progress = colour::mono::Bright,
    .progressText = colour::mono::Normal,
    .menu = colour::mono::Reverse,
    .menuHighlight = colour::mono::Bright,
    .preview = colour::mono::Reverse,
    .list = colour::mono::Reverse,
    .listHighlight = colour::mono::Bright,
    .helpKey = colour::mono::Bright,
    .helpText = colour::mono::Normal,
    .titleKey = colour::mono::Bright,
};

// Attributes that do not depend on the display.
constexpr uint8_t barAttr = attribute(colour::Black, colour::Cyan);
constexpr uint8_t barKeyAttr = attribute(colour::White, colour::Cyan);
constexpr uint8_t alertAttr = attribute(colour::White, colour::Red);
constexpr uint8_t labelAttr = attribute(colour::White, colour::LightGrey);
constexpr uint8_t bookAttr = attribute(colour::LightGrey, colour::LightGrey);
constexpr uint8_t headingAttr = attribute(colour::Yellow, colour::Blue);

// verbomat's two frames.
struct FrameStyle {
    uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};
constexpr FrameStyle doubleFrame{pc::box::DoubleTopLeft,    pc::box::DoubleHorizontal, pc::box::DoubleTopRight,
                                 pc::box::DoubleVertical,   pc::box::DoubleVertical,   pc::box::DoubleBottomLeft,
                                 pc::box::DoubleHorizontal, pc::box::DoubleBottomRight};
constexpr FrameStyle singleFrame{pc::box::SingleTopLeft,    pc::box::SingleHorizontal, pc::box::SingleTopRight,
                                 pc::box::SingleVertical,   pc::box::SingleVertical,   pc::box::SingleBottomLeft,
                                 pc::box::SingleHorizontal, pc::box::SingleBottomRight};

struct ScreenState {
    int16_t displayType = 0;
    bool monochrome = false;
    ColourSet colours = colourDisplaySet;
    int16_t writeRow = 1;
    int16_t writeColumn = 1;
    uint8_t startCursorStart = 6;
    uint8_t startCursorEnd = 7;
    uint8_t normalCursorStart = 6;
    uint8_t normalCursorEnd = 7;
    uint8_t videoMode = 3;
};

extern ScreenState screen;
inline const ColourSet& colours() { return screen.colours; }

// A saved rectangle: where it was and its cells.
struct SavedArea {
    int16_t row = 1, column = 1, height = 0, width = 0;
    std::vector<pc::Cell> cells;
};

bool monochromeFor(int16_t displayType);
void initScreen();
void screenFill(int row, int column, int height, int width, uint8_t attr, uint8_t ch);
void screenWrite(int row, int column, uint8_t attr, std::string_view text);
void screenWriteCentred(int row, int firstColumn, int lastColumn, uint8_t attr, std::string_view text);
void screenWriteHere(uint8_t attr, std::string_view text);
SavedArea screenSave(int row, int column, int height, int width);
void screenRestore(const SavedArea& area);
uint8_t screenCharAt(int row, int column);
enum class ScrollDirection : uint8_t { Up, Down };
void scrollRegion(ScrollDirection direction, int row, int column, int height, int width, int lines, uint8_t attr);
void drawFrame(int row, int column, int height, int width, uint8_t attr, const FrameStyle& style);
void drawShadow(int row, int column, int height, int width);
void messageBox(int row, uint8_t frameAttr, uint8_t insideAttr, std::string_view text, const FrameStyle& style,
                bool withShadow);
void messageLine(std::string_view text);
void escLegend(std::string_view text);
// Blanks the "F1 =Help" legend of the top bar.
void blankHelpLegend();
void beep();

// Keys as the program sees them: a character, or an extended key as code 0
// with its scan code.
struct Key {
    uint8_t code = 0;
    uint8_t scan = 0;
    bool extended() const { return code == 0; }
    bool is(uint16_t keyWord) const;
};
Key readKey();
// Waits for the key (a BIOS key word such as pc::key::Esc); any other beeps.
void expectKey(uint16_t keyWord);
void flushKeys();
// Takes a waiting key, if any; true when it was Esc.
bool escapeWaiting();

// Names the row (1..25) that a terminal of 24 rows may leave out of a
// screen whose every row holds text; 0 names none.
void spareRow(int row);

void cursorAt(int row, int column);
void cursorVisible(bool on);
void cursorShape(uint8_t start, uint8_t end);
void normalCursor();
// Every space of a number text becomes "0".
std::string zeroPad(std::string text);
// A number right-aligned in the width with leading zeros.
std::string zeroPadded(int value, int width);
// A name from the disk as CP437 for the screen, cut with "~" to the cells it
// may use.
std::string shownName(std::string_view name, size_t cells);
// The names of one list so, each cut so that no two look alike unless they
// read the same in CP437.
std::vector<std::string> shownNames(const std::vector<std::string>& names, size_t cells);

}  // namespace verbomat
