// The test backend: a script of keys, mouse events and waits, a virtual
// clock, a record of tones and snapshots of both screens.
//
// Script events are handed to the program one at a time, only when it looks
// for input (a key poll, a wait for input, a mouse read) and only after it
// has taken the previous one, like a user who watches the screen before the
// next key. A pause moves the clock on and delivers nothing. When the script
// is empty and the program waits for input, the run ends with a failure that
// shows the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pc::headless {

struct Tone {
    uint32_t at_ms = 0;
    int16_t frequency_hz = 0;
    int16_t duration_ms = 0;
};

// Installs the headless backend and resets the machine: blank screens,
// empty queues, clock at 0, no mouse, no script, no tones.
void install();

// -------------------------------------------------------------- the script
void key(uint16_t keyWord);
void keys(std::initializer_list<uint16_t> keyWords);
// Each character as the key a US keyboard gives for it.
void type(std::string_view text);
// The next events wait until the clock has moved on by this much.
void wait(int32_t ms);
// Runs next when the program looks for input after the events before it were
// taken: it may read the screen and add events, so a script can follow what
// the program shows.
void step(std::function<void()> next);
// Mouse: new button bits and a motion in mickeys (the pointer cell follows).
void mouse(uint8_t buttons, int16_t dx = 0, int16_t dy = 0);
void setMouse(bool present);
size_t eventsLeft();
void clearScript();

// ----------------------------------------------------------------- running
struct RunResult {
    bool exited = false;  // the program called exitProgram
    int exitCode = -1;
    bool scriptRanDry = false;
    std::string failure;  // what went wrong, with the screen
};
// Runs the program's entry point until it exits or the script runs dry.
RunResult run(const std::function<void()>& program);

// Virtual time a program may spend waiting after the script is empty before
// the run counts as stuck (default one hour).
void setIdleLimit(uint32_t ms);
uint32_t now();

// -------------------------------------------------------------- snapshots
// A terminal of 24 rows (or 25, as after install): with 24, every snapshot
// below shows what the terminal backend would, the frame last presented
// with one screen row left out (pc/terminal/shown_rows.hpp), and row 24
// is empty. The program sees the rows shown as pc::textRowsShown().
void showRows(int rows);
// The screen row the last frame left out; -1 with 25 rows.
int rowLeftOut();

// The 25 rows as UTF-8, joined with "\n".
std::string screenText();
// One row (0-based) as UTF-8.
std::string rowText(int row);
// Part of a row (0-based column, count cells) as UTF-8.
std::string textAt(int column, int row, int count);
// The attributes of a row as 80 pairs of hex digits.
std::string rowAttributes(int row);
uint8_t attributeAt(int column, int row);
// Finds a UTF-8 text on the screen; true and its 0-based cell when found.
bool find(std::string_view utf8, int* column = nullptr, int* row = nullptr);

// The CGA screen as 320x200 pixel values 0..3, rows top first.
std::vector<uint8_t> cgaPixels();
// As a binary PGM (grey levels 0, 85, 170, 255) or a PPM in the palette.
std::string cgaPgm();
std::string cgaPpm();
bool writeFile(const std::string& path, const std::string& bytes);

const std::vector<Tone>& tones();

}  // namespace pc::headless
