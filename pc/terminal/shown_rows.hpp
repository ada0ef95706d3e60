// A terminal of 24 rows shows the 25-row text screen with one row left out.
// The choice is made afresh on every frame, here, for the terminal backend
// and for the tests' rendering of what it shows.
#pragma once

#include "pc/pc.hpp"

#include <cstdint>

namespace pc::terminal {

constexpr int8_t noRowLeftOut = -1;

// The row (0-based) a frame of `rowsShown` rows leaves out; noRowLeftOut
// when all 25 fit. `lastLeftOut` is what the frame before left out.
int8_t rowToLeaveOut(const TextScreen& screen, int rowsShown, int8_t lastLeftOut);

// A row of the terminal's picture (0-based from the screen's top) as the
// screen row it shows, across the row left out.
constexpr int screenRowOf(int shownRow, int8_t leftOut) {
    return leftOut != noRowLeftOut && shownRow >= leftOut ? shownRow + 1 : shownRow;
}

// The terminal row a screen row is shown on; -1 for the row left out.
constexpr int shownRowOf(int screenRow, int8_t leftOut) {
    if (leftOut == noRowLeftOut || screenRow < leftOut) return screenRow;
    return screenRow == leftOut ? -1 : screenRow - 1;
}

}  // namespace pc::terminal
