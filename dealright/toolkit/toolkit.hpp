// The text-window toolkit under dealright: framed windows that restore what
// they cover, fast coloured writes, off-screen copies of the screen, a key
// reader that merges keyboard and mouse into one byte, and a pop-up menu.
// Columns 1..80 and rows 1..25, column first; colours are foreground 0..15
// and background 0..15 (8..15 set the blink bit). Texts are CP437 bytes.
#pragma once

#include "pc/attributes.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dealright {

// The 16 PC colours by name: colour::Black .. colour::White.
namespace colour = pc::colour;

// Frame styles of openWindow, drawBorder and framedBox: blanks, single
// lines, double lines, double sides with single top and bottom, single
// sides with double top and bottom; the Shadowed ones add a shadow.
namespace frame {
constexpr int Blank = 0, Single = 1, Double = 2, DoubleSides = 3, SingleSides = 4;
constexpr int BlankShadowed = 5, SingleShadowed = 6, DoubleShadowed = 7, DoubleSidesShadowed = 8,
              SingleSidesShadowed = 9;
}  // namespace frame

// ------------------------------------------------------------------ key codes
// readKey's result: a character, a mouse event, or 128 + an extended scan code.
using KeyCode = uint8_t;

namespace keycode {
constexpr KeyCode Enter = 13;
constexpr KeyCode Esc = 27;
constexpr KeyCode Space = 32;
constexpr KeyCode PointerUp = 128;
constexpr KeyCode PointerDown = 129;
constexpr KeyCode PointerLeft = 130;
constexpr KeyCode PointerRight = 131;
constexpr KeyCode RightButton = 132;
constexpr KeyCode LeftButton = 133;
constexpr KeyCode F1 = 187;
constexpr KeyCode F5 = 191;
constexpr KeyCode F10 = 196;
constexpr KeyCode Home = 199;
constexpr KeyCode Up = 200;
constexpr KeyCode PgUp = 201;
constexpr KeyCode Left = 203;
constexpr KeyCode Right = 205;
constexpr KeyCode End = 207;
constexpr KeyCode Down = 208;
constexpr KeyCode PgDn = 209;
}  // namespace keycode

// The code of an extended key's scan code, or 0 when readKey drops it.
KeyCode extendedKeyCode(uint8_t scanCode);

// ------------------------------------------------------------------- set-up
// Detects the display and the mouse, empties the window stack and the
// virtual screens, and puts every toolkit setting back to its default.
void setupToolkit();

// The colours printDefault writes in (initially 15 on 0).
extern uint8_t defaultForeground;
extern uint8_t defaultBackground;

// ------------------------------------------------------------------ windows
// Frame styles 0 blanks, 1 single, 2 double, 3 double sides with single top
// and bottom, 4 single sides with double top and bottom; 5..9 the same with
// a shadow.
void openWindow(int x1, int y1, int x2, int y2, int foreground, int background, int style);
// Puts back exactly what the most recent open window covered, and the cursor.
void closeWindow();
// Windows open now (the stack has no limit, so every close matches its open).
int openWindowCount();

// -------------------------------------------------------------------- writes
void printAt(int column, int row, int foreground, int background, std::string_view text);
void printCentred(int row, int foreground, int background, std::string_view text);
void printDown(int column, int row, int foreground, int background, std::string_view text);
void printDefault(int column, int row, std::string_view text);
void printAttr(int column, int row, uint8_t attribute, std::string_view text);
void printChars(int column, int row, std::string_view text);
void recolourBox(int x1, int y1, int x2, int y2, int foreground, int background);
void fillBox(int x1, int y1, int x2, int y2, int foreground, int background, uint8_t character);
void clearBox(int x1, int y1, int x2, int y2, int foreground, int background);
// Styles 0..4 as openWindow's; any other value draws the frame with that
// character. Style 0 erases a frame to blanks.
void drawBorder(int x1, int y1, int x2, int y2, int foreground, int background, int style);
void framedBox(int x1, int y1, int x2, int y2, int foreground, int background, int style);
// The character shown in a cell of the screen written to now.
uint8_t readCharAt(int column, int row);
bool isColourScreen();

// --------------------------------------------------------------------- texts
std::string repeatChar(int count, uint8_t character);
std::string padCentre(std::string_view text, int width, uint8_t fill);
std::string intToText(int32_t value);
std::string realToText(double value, int decimals);

// ----------------------------------------------------------- virtual screens
// Numbered 1..10; a number outside that range does nothing.
void saveScreen(int n);
void showScreen(int n);
void createScreen(int n, int lines);
void selectScreen(int n);
void selectVisibleScreen();

// -------------------------------------------------------------------- cursor
void hideCursor();
void showCursor();

// ---------------------------------------------------------- console output
// The run-time's console: a cursor and current colours; the background is
// taken modulo 8 (no blink).
void placeCursor(int column, int row);
void textColour(int foreground);
void textBackground(int background);
// Writes at the cursor in the current colours and moves the cursor on.
void writeText(std::string_view text);
// Every cell a blank in the current colours, the cursor at 1,1.
void clearScreen();

// ------------------------------------------------------------------ keyboard
bool keyWaiting();
// One byte of the keyboard buffer, waiting for a key when it is empty; an
// extended key gives 0 first, then its scan code.
uint8_t readRawKey();
// Discards every key typed so far (and the scan code of a half-read key).
void discardTypedKeys();
// Waits for a key or mouse event and returns its code.
KeyCode readKey();
// Waits up to timeout_ms (-1 for ever) for a key of the keyboard; mouse
// events neither end the wait nor count later as presses. True when a key
// is waiting.
bool waitForKeyboard(int32_t timeout_ms);

// ---------------------------------------------------------------------- menu
using MenuHook = void (*)(KeyCode& key, int16_t highlighted, int16_t& status);

struct MenuRecord {
    std::string heading;                   // at most 40 characters are shown
    std::string footer;                    // at most 40
    std::array<std::string, 30> topics{};  // each at most 40
    int16_t topicCount = 0;
    int16_t columns = 1;
    int16_t numberingStyle = 0;  // 1: "n text", digits choose
    int16_t left = 0;            // 0: centred on the screen
    int16_t top = 0;
    int16_t frameStyle = frame::BlankShadowed;
    uint8_t highlightForeground = colour::White;
    uint8_t highlightBackground = colour::Blue;
    uint8_t normalForeground = colour::Black;
    uint8_t normalBackground = colour::LightGrey;
    uint8_t frameForeground = colour::Red;
    int16_t margin = 5;
    bool allowEscape = true;
    MenuHook menuHook = nullptr;
};

void initMenuRecord(MenuRecord& menu);
// Shows the menu with `chosen` highlighted until a topic is chosen; returns
// it in `chosen` with status 0 (status 1 when Esc left a menu that allows it).
void runMenu(MenuRecord& menu, bool removeAfter, int16_t& chosen, int16_t& status);

}  // namespace dealright
