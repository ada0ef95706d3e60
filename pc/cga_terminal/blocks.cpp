/*
 * Draws the CGA picture in Unicode block characters. A layout is computed first from the
 * terminal's size and the shape of its cells; it fixes the grid of sub-cells on which the picture
 * must be sampled. From that grid, blockCells reduces each character cell to one glyph and two
 * colours, and writeBlockCells turns the difference between two such cell lists into cursor moves,
 * colour sequences and UTF-8. No state is kept here: the caller holds the cells last shown and
 * must pass the same layout to both steps.
 */
#include "pc/cga_terminal/blocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/terminal/colours.hpp"

namespace pc::cga_terminal {

namespace {

struct SubCells {
    int across;
    int down;
};

// The grid size, the bit order of patterns and the loops over a cell all rest on these counts, so
// a new kind needs an entry here as well as in glyphOf.
constexpr SubCells subCellsOf(BlockKind kind) {
    switch (kind) {
    case BlockKind::Half: return {1, 2};
    case BlockKind::Quadrants: return {2, 2};
    case BlockKind::Sextants: return {2, 3};
    }
    return {1, 2};
}

// Quadrant glyphs by pattern: bit 0 top left, 1 top right, 2 bottom left,
// 3 bottom right.
constexpr std::array<char32_t, 16> quadrantGlyphs{U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                                  U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                                  U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// Bit j * across + i of the pattern stands for sub-cell i of line j. Quadrant pattern 9, for
// example, has bits 0 and 3 set, top left and bottom right, and gives U+259A.
char32_t glyphOf(BlockKind kind, int pattern) {
    switch (kind) {
    case BlockKind::Half: return pattern == 1 ? U'\u2580' : pattern == 2 ? U'\u2584' : pattern == 3 ? U'\u2588' : U' ';
    case BlockKind::Quadrants: return quadrantGlyphs[static_cast<size_t>(pattern & 15)];
    case BlockKind::Sextants:
        // The sextant block runs through the patterns in order, leaving out
        // the two half blocks the older block set already has.
        if (pattern == 0) return U' ';
        if (pattern == 63) return U'\u2588';
        // 21 is bits 0, 2 and 4, the whole left column; 42 below is bits 1, 3 and 5, the right
        // one.
        if (pattern == 21) return U'\u258C';
        if (pattern == 42) return U'\u2590';
        // The block starts at pattern 1, and each pattern left out moves the later ones down by
        // one. Pattern 20 gives 0x1FB13, 22 gives 0x1FB14, and the last, 62, gives 0x1FB3B.
        return static_cast<char32_t>(0x1FB00 + pattern - 1 - (pattern > 21 ? 1 : 0) - (pattern > 42 ? 1 : 0));
    }
    return U' ';
}

// Sub-cells a picture of so many columns gets, and its rows.
int rowsFor(int columns, double aspect) { return static_cast<int>(std::lround(columns * 3.0 / (4.0 * aspect))); }

// The largest 4:3 picture in so many columns and rows, centred there.
void fitInto(BlockLayout& layout, int columns, int rows, double aspect) {
    // The inverse of rowsFor: the widest picture these rows can hold. With an aspect of 2 (cells
    // twice as high as wide), 24 rows allow 24 * 4 * 2 / 3 = 64 columns, and rowsFor(64) is 24
    // again. The small addend keeps a product that lands just under a whole number from losing a
    // column.
    const int byRows = static_cast<int>(std::floor(rows * 4.0 * aspect / 3.0 + 1e-9));
    layout.columns = std::max(0, std::min(columns, byRows));
    layout.rows = std::min(rows, rowsFor(layout.columns, aspect));
    layout.originColumn = std::max(0, (columns - layout.columns) / 2);
    layout.originRow = std::max(0, (rows - layout.rows) / 2);
    const SubCells s = subCellsOf(layout.kind);
    layout.gridWidth = layout.columns * s.across;
    layout.gridHeight = layout.rows * s.down;
    // One short direction is enough: a picture wide enough but too low still drops pixel lines.
    layout.reduced = layout.gridWidth < cgaWidth || layout.gridHeight < cgaHeight;
}

// Sub-cells per CGA pixel in the direction that has fewer of them, since that one limits the
// detail. Doubling only the sub-cells across gains nothing when the height is the limit.
double scaleOf(const BlockLayout& layout) {
    return std::min(layout.gridWidth / static_cast<double>(cgaWidth),
                    layout.gridHeight / static_cast<double>(cgaHeight));
}

// Squared distance in RGB, summed over the three channels. The largest possible sum, 3 * 255 * 255
// = 195075, fits easily, and comparing distances needs no square root.
uint32_t distance(uint8_t a, uint8_t b) {
    const uint32_t x = pcPaletteRgb[a & 15];
    const uint32_t y = pcPaletteRgb[b & 15];
    uint32_t d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int delta = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
        d += static_cast<uint32_t>(delta * delta);
    }
    return d;
}

// Half blocks and quadrants take the three-byte form, U+2580 becoming E2 96 80; the sextants lie
// above 0xFFFF and take four, U+1FB00 becoming F0 9F AC 80.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Appends just the parameters of a colour sequence. The caller writes the opening escape and the
// closing m, and so can join background and foreground with a semicolon in one sequence.
void appendColour(std::string& out, uint8_t pcColour, bool background, BlockColours colours) {
    using terminal::ColourDepth;
    switch (colours) {
    case BlockColours::Direct: {
        const uint32_t rgb = pcPaletteRgb[pcColour & 15];
        out += background ? "48;2;" : "38;2;";
        // Red is taken without a mask, which relies on the palette entries having nothing above
        // bit 23.
        out += std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
        return;
    }
    case BlockColours::Table256:
        out += background ? "48;5;" : "38;5;";
        out += std::to_string(terminal::terminalColour(pcColour, ColourDepth::Full256));
        return;
    case BlockColours::None: return;
    case BlockColours::Ansi16:
    case BlockColours::Ansi8: {
        const int n = terminal::terminalColour(
            pcColour, colours == BlockColours::Ansi16 ? ColourDepth::Sixteen : ColourDepth::Eight);
        // Colours 0 to 7 use the codes from 30 or 40, the bright ones 8 to 15 those from 90 or
        // 100. Colour 12 as a background gives 100 + 4 = 104.
        out += std::to_string((n < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (n & 7));
        return;
    }
    }
}

}  // namespace

BlockLayout blockLayout(BlockKind kind, const TerminalGeometry& geometry) {
    BlockLayout layout;
    layout.kind = kind;
    const double aspect = cellAspect(geometry);
    fitInto(layout, geometry.columns, geometry.rows, aspect);
    // The first fit uses the whole terminal. Only when that loses pixels is the last row given up
    // and the picture fitted again; fewer rows cannot add sub-cells, so it stays reduced. A
    // one-row terminal has no row to spare.
    if (layout.reduced && geometry.rows > 1) {
        fitInto(layout, geometry.columns, geometry.rows - 1, aspect);
        layout.captionRow = geometry.rows - 1;
    }
    layout.drawn = geometry.columns >= minimumColumns && geometry.rows >= minimumRows && layout.rows > 0;
    BlockLayout full;
    full.kind = kind;
    // Tries widths upwards, each with the rows a 4:3 picture needs, so the first that is not
    // reduced is the smallest. If none up to the bound qualifies, fullColumns and fullRows stay 0.
    for (int columns = 1; columns <= 4 * cgaWidth; ++columns) {
        const int rows = rowsFor(columns, aspect);
        fitInto(full, columns, rows, aspect);
        if (!full.reduced) {
            layout.fullColumns = columns;
            layout.fullRows = rows;
            break;
        }
    }
    return layout;
}

// Sextants are not considered here; a caller gets them by naming that kind to blockLayout.
BlockLayout bestBlockLayout(const TerminalGeometry& geometry) {
    const BlockLayout half = blockLayout(BlockKind::Half, geometry);
    const BlockLayout quadrants = blockLayout(BlockKind::Quadrants, geometry);
    // Half blocks never lose a colour: they win a tie.
    return scaleOf(quadrants) > scaleOf(half) ? quadrants : half;
}

std::vector<BlockCell> blockCells(const std::vector<uint8_t>& grid, const std::array<uint8_t, 4>& colours,
                                  const BlockLayout& layout, bool monochrome) {
    std::vector<BlockCell> cells(static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows));
    // A grid sampled for another layout would be read out of step or past its end, so it yields
    // blank cells instead.
    if (grid.size() != static_cast<size_t>(layout.gridWidth) * static_cast<size_t>(layout.gridHeight)) return cells;
    const SubCells s = subCellsOf(layout.kind);
    std::array<uint8_t, 6> sub{};
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            std::array<int, 4> cellCounts{};
            int lit = 0;
            for (int j = 0; j < s.down; ++j) {
                for (int i = 0; i < s.across; ++i) {
                    const size_t at = static_cast<size_t>(row * s.down + j) * static_cast<size_t>(layout.gridWidth) +
                                      static_cast<size_t>(column * s.across + i);
                    const uint8_t value = grid[at] & 3;
                    sub[static_cast<size_t>(j * s.across + i)] = value;
                    ++cellCounts[value];
                    if (value != 0) lit |= 1 << (j * s.across + i);
                }
            }
            BlockCell& cell = cells[static_cast<size_t>(row * layout.columns + column)];
            if (monochrome) {
                cell = BlockCell{glyphOf(layout.kind, lit), 7, 0};
                continue;
            }
            // The commonest value becomes the background. The strict comparison lets the lower
            // value win a tie: two sub-cells each of values 0 and 3 give background 0 and
            // foreground 3.
            int back = 0;
            for (int v = 1; v < 4; ++v)
                if (cellCounts[static_cast<size_t>(v)] > cellCounts[static_cast<size_t>(back)]) back = v;
            // The second commonest value, or -1 when the whole cell has a single value.
            int fore = -1;
            for (int v = 0; v < 4; ++v)
                if (v != back && cellCounts[static_cast<size_t>(v)] > 0 &&
                    (fore < 0 || cellCounts[static_cast<size_t>(v)] > cellCounts[static_cast<size_t>(fore)]))
                    fore = v;
            const uint8_t bg = colours[static_cast<size_t>(back)];
            // A cell of one colour is a space with that colour in both fields. drawBlocks fills
            // its list with the same form after a coloured clear, so such cells compare equal and
            // are not sent.
            cell = BlockCell{U' ', bg, bg};
            if (fore < 0) continue;
            const uint8_t fg = colours[static_cast<size_t>(fore)];
            int pattern = 0;
            for (int k = 0; k < s.across * s.down; ++k) {
                const uint8_t c = colours[sub[static_cast<size_t>(k)]];
                // Sub-cells of a third or fourth colour go to whichever of the two kept colours is
                // nearer, the background on a tie. Colours are compared, not values, so two values
                // sharing a colour fall on the same side.
                if (c == fg || (c != bg && distance(c, fg) < distance(c, bg))) pattern |= 1 << k;
            }
            // Palette registers may give two values one colour.
            if (pattern != 0 && fg != bg) cell = BlockCell{glyphOf(layout.kind, pattern), fg, bg};
        }
    }
    return cells;
}

void writeBlockCells(const std::vector<BlockCell>& now, const std::vector<BlockCell>& before, const BlockLayout& layout,
                     BlockColours colours, std::string& out) {
    const bool all = before.size() != now.size();
    // -1 means unknown, so the first cell sent gets a cursor move and its colours whatever they
    // are.
    int cursorColumn = -1;
    int cursorRow = -1;
    int fg = -1;
    int bg = -1;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const size_t i = static_cast<size_t>(row * layout.columns + column);
            const BlockCell& cell = now[i];
            if (!all && cell == before[i]) continue;
            const int x = layout.originColumn + column;
            const int y = layout.originRow + row;
            // Printing a glyph moves the cursor one column right, so a run of neighbouring cells
            // needs one move at its start. A new row has a different y and gets its own move.
            if (x != cursorColumn || y != cursorRow)
                out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
            // A space shows no foreground, so a change in that alone is not sent, and fg keeps the
            // colour the terminal really has.
            const bool blank = cell.glyph == U' ';
            if (colours != BlockColours::None && (cell.background != bg || (!blank && cell.foreground != fg))) {
                out += "\x1b[";
                bool first = true;
                if (cell.background != bg) {
                    appendColour(out, cell.background, true, colours);
                    bg = cell.background;
                    first = false;
                }
                if (!blank && cell.foreground != fg) {
                    if (!first) out += ';';
                    appendColour(out, cell.foreground, false, colours);
                    fg = cell.foreground;
                }
                out += 'm';
            }
            appendUtf8(out, cell.glyph);
            cursorColumn = x + 1;
            cursorRow = y;
        }
    }
    // Leaves the default colours behind, so text written next, such as the caption, does not take
    // on the last cell's.
    if (fg >= 0 || bg >= 0) out += "\x1b[0m";
}

// The background must be set before the clear sequence, as that is what the terminal fills with.
void clearInColour(uint8_t pcColour, BlockColours colours, const std::string& clear, std::string& out) {
    out += "\x1b[";
    appendColour(out, pcColour, true, colours);
    out += 'm' + clear + "\x1b[0m";
}

// Inverts glyphOf by trying each pattern, at most 64 of them for sextants.
int blockPattern(BlockKind kind, char32_t glyph) {
    const SubCells s = subCellsOf(kind);
    for (int pattern = 0; pattern < (1 << (s.across * s.down)); ++pattern)
        if (glyphOf(kind, pattern) == glyph) return pattern;
    return -1;
}

}  // namespace pc::cga_terminal
