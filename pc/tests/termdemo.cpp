// Test program for the terminal backend: all 256 glyphs in the 16x8 colour
// pairs, and a log of every key word and mouse event received. Ctrl-C or
// SIGTERM ends it, as does Q (the program's own way out); --no-mouse leaves
// the mouse to the terminal.
//
// For the benchmark, PC_TERMDEMO_BENCH=1 turns the log off; then "1"
// changes one cell, "t" the text of every cell in one colour, "f" every
// cell's text and colours; PC_TERMDEMO_FIRST_FRAME names a file that gets
// the wall-clock time (ns) at which the first frame was out, and
// PC_TERMDEMO_KEY_TIMES one that gets each key word with the time it came.
#include "pc/backend.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/terminal.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int logColumn = 52;
constexpr int logTop = 2;
constexpr int logRows = 22;
int logCount = 0;

void write(int column, int row, const std::string& text, uint8_t attr) {
    for (char c : text) {
        if (column >= pc::textColumns) return;
        pc::cellAt(column++, row) = pc::Cell{static_cast<uint8_t>(c), attr};
    }
}

void drawChart() {
    pc::clearTextScreen(0x07);
    write(0, 0, "pc_termdemo: keys and mouse events are logged; Ctrl-C ends", 0x0F);
    // Glyph g at row g/16, column g%16; foreground = column, background =
    // row mod 8, so every one of the 128 pairs shows up twice.
    for (int g = 0; g < 256; ++g) {
        const int row = g / 16;
        const int column = g % 16;
        const uint8_t attr = static_cast<uint8_t>(((row % 8) << 4) | column);
        pc::cellAt(2 + column * 3, 2 + row) = pc::Cell{static_cast<uint8_t>(g), attr};
        pc::cellAt(3 + column * 3, 2 + row) = pc::Cell{' ', attr};
    }
    write(0, 19, "blinking:", 0x07);
    write(10, 19, " yellow on red ", 0xCE);
    write(26, 19, " white on grey ", 0x7F);
    write(0, 20, pc::textScreen().adapter == pc::Adapter::Monochrome ? "adapter: monochrome" : "adapter: colour", 0x07);
    write(0, 21, pc::mousePresent() ? "mouse: present" : "mouse: none", 0x07);
    write(logColumn, 1, "events:", 0x0F);
    pc::textScreen().cursorVisible = false;
}

void log(const std::string& line) {
    if (logCount == logRows) {
        for (int row = logTop; row + 1 < logTop + logRows; ++row) {
            for (int c = logColumn; c < pc::textColumns; ++c) pc::cellAt(c, row) = pc::cellAt(c, row + 1);
        }
        --logCount;
    }
    const int row = logTop + logCount++;
    write(logColumn, row, std::string(pc::textColumns - logColumn, ' '), 0x07);
    write(logColumn, row, line, 0x0A);
}

// Appends the wall-clock time in ns (and a key word) to the file the
// environment variable names, if it does.
void noteTime(const char* variable, const char* mode, uint16_t word) {
    const char* path = std::getenv(variable);
    if (path == nullptr) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (FILE* f = std::fopen(path, mode)) {
        std::fprintf(f, "%04X %lld\n", word, static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
        std::fclose(f);
    }
}

void benchKey(uint16_t word) {
    static uint8_t flip = 0;
    flip ^= 1;
    if ((word & 0xFF) == '1') {
        pc::cellAt(40, 20) = pc::Cell{static_cast<uint8_t>(flip ? '#' : ' '), 0x07};
    } else if ((word & 0xFF) == 't') {
        for (int row = 0; row < pc::textRows; ++row) {
            for (int column = 0; column < pc::textColumns; ++column) {
                const int n = row * pc::textColumns + column + flip;
                pc::cellAt(column, row) = pc::Cell{static_cast<uint8_t>('a' + n % 26), 0x1E};
            }
        }
    } else if ((word & 0xFF) == 'f') {
        for (int row = 0; row < pc::textRows; ++row) {
            for (int column = 0; column < pc::textColumns; ++column) {
                const int n = row * pc::textColumns + column + flip;
                pc::cellAt(column, row) = pc::Cell{static_cast<uint8_t>('A' + n % 26),
                                                   static_cast<uint8_t>(1 + n % 15 + ((n / 15) % 8) * 16)};
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool mouse = !(argc > 1 && std::strcmp(argv[1], "--no-mouse") == 0);
    std::string error;
    if (!pc::terminal::start({.mouse = mouse}, &error)) {
        std::fprintf(stderr, "pc_termdemo: %s\n", error.c_str());
        return 1;
    }
    const bool bench = std::getenv("PC_TERMDEMO_BENCH") != nullptr;
    pc::resetMouse();  // as a program starts with the driver: its reports now wake the waits
    drawChart();
    pc::present();
    noteTime("PC_TERMDEMO_FIRST_FRAME", "w", 0);
    for (;;) {
        pc::waitForInput(-1);
        while (pc::keyWaiting()) {
            const uint16_t word = pc::readKeyWord();
            if ((word & 0xFF) == 'Q') pc::exitProgram(0);  // the normal way out
            if (bench) {
                noteTime("PC_TERMDEMO_KEY_TIMES", "a", word);
                benchKey(word);
                continue;
            }
            char line[32];
            std::snprintf(line, sizeof line, "KEY %04X", word);
            log(line);
        }
        if (pc::mouseState().changed) {
            const uint8_t buttons = pc::mouseButtons();
            int16_t dx = 0;
            int16_t dy = 0;
            pc::mouseMotion(dx, dy);
            int16_t column = 0;
            int16_t row = 0;
            pc::mousePointer(column, row);
            char line[48];
            std::snprintf(line, sizeof line, "MOUSE %u %d,%d %+d,%+d", buttons, column, row, dx, dy);
            if (!bench) log(line);
        }
    }
}
