// The CGA screen as the terminal drawings take it: one pixel value 0..3 a
// byte, the four colours the palette registers give them, and the rules
// for fitting it, 4:3, into a terminal of some size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/pc.hpp"

namespace pc::cga_terminal {

struct Picture {
    std::array<uint8_t, cgaWidth * cgaHeight> pixels{};  // row by row
    std::array<uint8_t, 4> colours{};                    // PC colours 0..15
    bool operator==(const Picture&) const = default;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * cgaWidth + x]; }
};

// The CGA model now; outside the graphics modes a black screen.
Picture pictureOfScreen();

// The terminal: its size in cells and, when it tells, a cell's pixels.
struct TerminalGeometry {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels; 0 when the terminal does not say
    int cellHeight = 0;
};

// A cell's height over its width: what the terminal says, else 2.
double cellAspect(const TerminalGeometry& geometry);

// The picture scaled to width x height by nearest neighbour, as pixel
// values (pixel (x, y) shows CGA pixel (x * 320 / width, y * 200 / height)).
std::vector<uint8_t> scaledPixels(const Picture& picture, int width, int height);

}  // namespace pc::cga_terminal
