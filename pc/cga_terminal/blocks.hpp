// The picture in block characters: each cell shows two colours over a
// pattern of 2 (half blocks), 4 (quadrants) or 6 (sextants) sub-cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/cga_terminal/picture.hpp"

namespace pc::cga_terminal {

enum class BlockKind : uint8_t { Half, Quadrants, Sextants };

// How the terminal is told a colour: 24-bit, the 256-colour table, the 16
// (or 8) ANSI colours, or not at all (the glyphs alone, on and off).
enum class BlockColours : uint8_t { Direct, Table256, Ansi16, Ansi8, None };

// The picture's place in the terminal, in cells, and the grid of sub-cells
// the screen is sampled on.
struct BlockLayout {
    BlockKind kind = BlockKind::Half;
    int columns = 0;  // cells the picture covers
    int rows = 0;
    int originColumn = 0;  // 0-based, the picture centred
    int originRow = 0;
    int gridWidth = 0;  // sub-cells
    int gridHeight = 0;
    bool drawn = false;    // the terminal has the minimum size or more
    bool reduced = false;  // fewer sub-cells than the CGA screen has pixels
    // A reduced picture leaves the terminal's last row to a line of plain
    // text (the screen's caption, the size that shows every pixel); -1 none.
    int captionRow = -1;
    int fullColumns = 0;  // the smallest terminal that shows every pixel
    int fullRows = 0;
};

// The largest 4:3 picture of that kind the terminal holds.
BlockLayout blockLayout(BlockKind kind, const TerminalGeometry& geometry);
// Half blocks or quadrants, whichever has more sub-cells per pixel.
BlockLayout bestBlockLayout(const TerminalGeometry& geometry);

struct BlockCell {
    char32_t glyph = U' ';
    uint8_t foreground = 0;  // PC colours
    uint8_t background = 0;
    bool operator==(const BlockCell&) const = default;
};

// The cells of the picture, row by row, from its pixel values on the grid
// of sub-cells (reducedPixels). A cell with more than two colours keeps its
// two commonest. Without colours (a two-level picture, BlockColours::None)
// the glyph shows the sub-cells that are on, foreground 7 on background 0.
std::vector<BlockCell> blockCells(const std::vector<uint8_t>& grid, const std::array<uint8_t, 4>& colours,
                                  const BlockLayout& layout, bool monochrome);

// The cells that differ from those shown before (all when before is empty),
// each as cursor moves, colours and glyphs.
void writeBlockCells(const std::vector<BlockCell>& now, const std::vector<BlockCell>& before, const BlockLayout& layout,
                     BlockColours colours, std::string& out);

// Clears the terminal in the colour (on a terminal that erases in the
// colour set, terminfo's bce), so that cells of that colour need not be sent.
void clearInColour(uint8_t pcColour, BlockColours colours, const std::string& clear, std::string& out);

// The sub-cell pattern of a block glyph (bit i set: sub-cell i, row by row,
// shows the foreground); -1 for a character that is not one of ours.
int blockPattern(BlockKind kind, char32_t glyph);

}  // namespace pc::cga_terminal
