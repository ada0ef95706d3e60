// Which row a 24-row terminal leaves out. In order:
//   1. never the cursor's row while the cursor is shown;
//   2. a row of 80 identical cells (same character, same attribute): such a
//      row carries nothing but its pattern. The one left out last time if it
//      still is one, so the picture stays put; else the row the screen
//      names as spare, if it is one; else the one nearest the last choice,
//      so the fewest rows move;
//   3. where no row is uniform, the row the screen names as spare
//      (TextScreen::spareRow): a screen whose every row holds text knows
//      which of them can go;
//   4. failing that, the row with the most cells like its commonest one,
//      nearest the last choice: what it loses is least.
#include "pc/terminal/shown_rows.hpp"

#include <array>
#include <cstdlib>

namespace pc::terminal {

namespace {

int commonestCount(const std::array<Cell, textColumns>& row) {
    int best = 0;
    for (int i = 0; i < textColumns; ++i) {
        int same = 0;
        for (int j = 0; j < textColumns; ++j)
            same += row[static_cast<size_t>(j)] == row[static_cast<size_t>(i)] ? 1 : 0;
        if (same > best) best = same;
        if (best > textColumns / 2) break;  // nothing else can beat a majority
    }
    return best;
}

bool uniform(const std::array<Cell, textColumns>& row) {
    for (const Cell& c : row)
        if (!(c == row[0])) return false;
    return true;
}

}  // namespace

int8_t rowToLeaveOut(const TextScreen& screen, int rowsShown, int8_t lastLeftOut) {
    if (rowsShown >= textRows) return noRowLeftOut;
    const bool cursorShown = screen.cursorVisible && screen.cursorColumn >= 0 && screen.cursorColumn < textColumns;
    auto allowed = [&](int row) { return row >= 0 && row < textRows && !(cursorShown && row == screen.cursorRow); };
    auto isUniform = [&](int row) { return allowed(row) && uniform(screen.cells[static_cast<size_t>(row)]); };
    // The first frame measures from the bottom row: the status lines are
    // there, and the rows above them stay where they are.
    const int from = lastLeftOut == noRowLeftOut ? textRows - 1 : lastLeftOut;
    auto nearest = [&](auto&& qualifies) {
        for (int distance = 0; distance < textRows; ++distance) {
            if (qualifies(from - distance)) return static_cast<int8_t>(from - distance);
            if (qualifies(from + distance)) return static_cast<int8_t>(from + distance);
        }
        return noRowLeftOut;
    };

    if (lastLeftOut != noRowLeftOut && isUniform(lastLeftOut)) return lastLeftOut;
    if (isUniform(screen.spareRow)) return screen.spareRow;
    const int8_t anyUniform = nearest(isUniform);
    if (anyUniform != noRowLeftOut) return anyUniform;
    if (allowed(screen.spareRow)) return screen.spareRow;

    std::array<int, textRows> same{};
    int most = -1;
    for (int row = 0; row < textRows; ++row) {
        same[static_cast<size_t>(row)] = allowed(row) ? commonestCount(screen.cells[static_cast<size_t>(row)]) : -1;
        if (same[static_cast<size_t>(row)] > most) most = same[static_cast<size_t>(row)];
    }
    return nearest([&](int row) { return row >= 0 && row < textRows && same[static_cast<size_t>(row)] == most; });
}

}  // namespace pc::terminal
