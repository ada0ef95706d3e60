// The virtual PC the three programs run on: the models of the text screen,
// the CGA screen, keyboard, mouse, clock and speaker. Programs write the
// models and read input through the calls below; a backend shows the models
// whenever the program waits, so drawing code never knows what is under it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

// ---------------------------------------------------------------- text screen
constexpr int textColumns = 80;
constexpr int textRows = 25;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class Adapter : uint8_t { Colour, Monochrome };

// Video memory at B800h (B000h on a monochrome adapter) plus the CRTC's
// cursor. Coordinates here are 0-based: column 0..79, row 0..24.
struct TextScreen {
    std::array<std::array<Cell, textColumns>, textRows> cells{};
    int16_t cursorColumn = 0;
    int16_t cursorRow = 0;
    bool cursorVisible = true;
    // Scan lines of the cursor (0..7 on colour, 0..13 on mono): start 6 end 7
    // is the colour underline, a start of 0..3 shows a block.
    uint8_t cursorStart = 6;
    uint8_t cursorEnd = 7;
    Adapter adapter = Adapter::Colour;
    // A terminal of 24 rows leaves one of the 25 out on each frame
    // (pc/terminal/shown_rows.cpp says which). A screen whose every row
    // holds text names here the row (0-based) that may go; -1 names none.
    // Ignored where all 25 rows show.
    int8_t spareRow = -1;
};

TextScreen& textScreen();
inline Cell& cellAt(int column, int row) { return textScreen().cells[row][column]; }
// Every cell a blank in the attribute; the cursor goes home.
void clearTextScreen(uint8_t attr = 0x07);
// The rows of the text screen the display shows: 25, or 24 on a terminal of
// 24 rows, which leaves one out on each frame.
int16_t textRowsShown();

// ----------------------------------------------------------------- CGA screen
constexpr int cgaWidth = 320;
constexpr int cgaHeight = 200;
constexpr int cgaBytes = 0x4000;

// Even rows in the first 8 KB bank, odd rows at 2000h, 80 bytes a row.
constexpr uint16_t cgaRowStart(int y) { return static_cast<uint16_t>((y % 2) * 0x2000 + (y / 2) * 80); }

struct CgaScreen {
    std::array<uint8_t, cgaBytes> memory{};
    uint8_t videoMode = 3;  // 3 text 80x25, 4 and 5 graphics 320x200x4
    // Palette registers: the 16-colour index each pixel value 0..3 shows as.
    std::array<uint8_t, 4> palette{0, 3, 4, 7};
    bool hasEga = true;  // the adapter answers the EGA information call
    // What the screen's highlighted entry says, in CP437, for a display too
    // small for the 8x8 text to read (a terminal shows it as plain text on
    // its last row); empty for none. A mode set clears it.
    std::string caption;
};

CgaScreen& cgaScreen();
// Pixel value 0..3 at (x, y); the leftmost pixel of a byte is in its top bits.
uint8_t cgaPixel(int x, int y);
// Mode 3 clears the text screen, 4 and 5 clear graphics memory.
void setVideoMode(uint8_t mode);

// The 16 colours of the PC palette as 0xRRGGBB.
constexpr std::array<uint32_t, 16> pcPaletteRgb{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// ------------------------------------------------------------------- keyboard
// BIOS key words: scan code in the high byte, character in the low byte.
// keyWaiting presents the screen and gathers input without blocking.
bool keyWaiting();
// Blocks (in the backend, never spinning) until a key is there, then takes it.
uint16_t readKeyWord();
// Discards every key already typed; never waits and never takes a key that
// has not been typed yet.
void flushKeyboard();

// ---------------------------------------------------------------------- mouse
// The driver's button bits.
constexpr uint8_t leftButton = 0x01;
constexpr uint8_t rightButton = 0x02;
constexpr uint8_t middleButton = 0x04;
// The driver's motion unit, the mickey: what it counts for a move of one
// text cell, and of one pixel of the 320x200 graphics screen (either way).
constexpr int16_t mickeysPerColumn = 8;
constexpr int16_t mickeysPerRow = 16;
constexpr int16_t mickeysPerPixel = 2;

// The driver's state; programs reach it only through the driver calls below.
struct MouseState {
    bool present = false;
    uint8_t buttons = 0;  // leftButton, rightButton
    int16_t motionX = 0;  // mickeys since the last mouseMotion call
    int16_t motionY = 0;
    int16_t column = 39;  // pointer cell in text mode, 0-based
    int16_t row = 12;
    bool changed = false;  // something happened since the program last asked
};

bool mousePresent();
struct MouseReset {
    bool present = false;
    uint8_t buttons = 0;  // held now
};
// Driver function 0: the motion counters cleared and what happened so far
// taken as seen, so only later presses and motion count. A button held now
// stays held (the hardware holds it). Takes no input from the backend.
MouseReset resetMouse();
// Driver function 3: the button bits now.
uint8_t mouseButtons();
// Driver function 0Bh: motion since the last call, which clears the counters.
void mouseMotion(int16_t& dx, int16_t& dy);
// Pointer cell in text mode (0-based). A terminal cannot move the pointer,
// so there is no call to set it.
void mousePointer(int16_t& column, int16_t& row);

// ---------------------------------------------------------------- waiting, time
// Blocks until a key is waiting or the mouse changed (buttons, motion), or the
// time-out passes; -1 waits for ever. Returns true when there is input.
bool waitForInput(int32_t timeout_ms);
// Presents the screen and lets the time pass; typed keys are kept for later.
void pause(int32_t ms);
// Milliseconds since the program started (virtual in tests).
uint32_t millis();
// Sound the speaker at the frequency for the time, then silence.
void tone(int16_t frequency_hz, int16_t duration_ms);
// Shows the models now (normally done whenever the program waits).
void present();

// The one way out: restores the terminal (or closes the window) and exits.
// In tests it hands control back to the test.
[[noreturn]] void exitProgram(int code);

// Puts every model back to its power-on state (tests run many sessions).
void resetMachine();

}  // namespace pc
