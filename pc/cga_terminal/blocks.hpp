// The picture in block characters: each cell shows two colours over a
// pattern of 2 (half blocks), 4 (quadrants) or 6 (sextants) sub-cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/cga_terminal/picture.hpp"

namespace pc::cga_terminal {

enum class BlockKind : uint8_t { Half, Quadrants, Sextants };

// How the terminal is told a colour: 24-bit, the 256-colour table, or the
// 16 (or 8) ANSI colours.
enum class BlockColours : uint8_t { Direct, Table256, Ansi16, Ansi8 };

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
    bool readable = false;  // large enough for the 8x8 text
    int neededColumns = 0;  // the smallest terminal that is
    int neededRows = 0;
};

// Sub-cells per CGA pixel below which the 8x8 text no longer reads.
constexpr double minimumBlockScale = 0.75;

// The largest 4:3 picture of that kind the terminal holds.
BlockLayout blockLayout(BlockKind kind, const TerminalGeometry& geometry);
// Half blocks or quadrants, whichever draws larger.
BlockLayout bestBlockLayout(const TerminalGeometry& geometry);

struct BlockCell {
    char32_t glyph = U' ';
    uint8_t foreground = 0;  // PC colours
    uint8_t background = 0;
    bool operator==(const BlockCell&) const = default;
};

// The cells of the picture, row by row. A sub-cell shows the colour rarest
// among the CGA pixels it covers, so thin strokes survive a reduction; a
// cell with more than two colours keeps its two commonest.
std::vector<BlockCell> blockCells(const Picture& picture, const BlockLayout& layout);

// The cells that differ from those shown before (all when before is empty),
// each as cursor moves, colours and glyphs.
void writeBlockCells(const std::vector<BlockCell>& now, const std::vector<BlockCell>& before,
                     const BlockLayout& layout, BlockColours colours, std::string& out);

// Clears the terminal in the colour (on a terminal that erases in the
// colour set, terminfo's bce), so that cells of that colour need not be sent.
void clearInColour(uint8_t pcColour, BlockColours colours, const std::string& clear, std::string& out);

// The sub-cell pattern of a block glyph (bit i set: sub-cell i, row by row,
// shows the foreground); -1 for a character that is not one of ours.
int blockPattern(BlockKind kind, char32_t glyph);

}  // namespace pc::cga_terminal
