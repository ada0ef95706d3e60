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

// The picture in two values for a terminal without colours: 0 off, 1 on,
// colours {0, 7}. Which of the four pixel values are on is chosen for the
// picture at hand: the choice that keeps the most edges between
// neighbouring pixels, the darker colours off.
Picture twoLevelPicture(const Picture& picture);

// The terminal: its size in cells and, when it tells, a cell's pixels.
struct TerminalGeometry {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels; 0 when the terminal does not say
    int cellHeight = 0;
};

// The smallest terminal every drawing fills; below it the notice shows.
constexpr int minimumColumns = 80;
constexpr int minimumRows = 24;

// A cell's height over its width: what the terminal says, else 2.
double cellAspect(const TerminalGeometry& geometry);

// The picture on a grid of width x height, as pixel values. With a grid
// point for every CGA pixel or more, by nearest neighbour (point (x, y)
// shows CGA pixel (x * 320 / width, y * 200 / height)). On a smaller grid
// each point covers several pixels and shows, of the values that cover at
// least three quarters of a one-pixel line's share of it, alone or with a
// neighbour's smaller part (and its own commonest), the one rarest in the
// 5 x 5 points around it: one-pixel lines and the strokes of the 8x8 text
// stay, and a filled area keeps its colour.
std::vector<uint8_t> reducedPixels(const Picture& picture, int width, int height);

}  // namespace pc::cga_terminal
