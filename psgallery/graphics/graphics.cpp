// Straight to CGA memory a byte at a time, with precomputed row starts,
// masks and the nibble table for text.
#include "psgallery/graphics/graphics.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/pc.hpp"
#include "psgallery/graphics/font8x8.hpp"

namespace psgallery {

namespace {

constexpr int clipLeft = 0;
constexpr int clipTop = 0;
constexpr int clipRight = 319;
constexpr int clipBottom = 199;

// Filled at compile time. Even and odd rows lie in separate banks of CGA memory, so adding 80 to a
// row's start reaches the row two below, not the next one.
constexpr std::array<uint16_t, pc::cgaHeight> rowStarts = [] {
    std::array<uint16_t, pc::cgaHeight> starts{};
    for (int y = 0; y < pc::cgaHeight; ++y) starts[y] = pc::cgaRowStart(y);
    return starts;
}();

// The two-bit colour repeated in all four pixels of a byte: colour 2 is binary 10, so its byte is
// 10101010, 0xAA. A mask can then pick out pixels at any position without shifting the colour.
constexpr std::array<uint8_t, 4> colourBytes{0x00, 0x55, 0xAA, 0xFF};

// Each bit of a byte doubled: bit i becomes bits 2i and 2i + 1. Worked out
// rather than looked up, so widening a bitmap reads only the bitmap.
constexpr uint16_t doubledBits(uint8_t b) {
    // Each step halves the groups of bits and spreads them apart, until every bit has a free one
    // above it; the last line fills that. For 0x05 the values are 0x05, 0x11, 0x11 and finally
    // 0x33.
    uint32_t v = b;
    v = (v | (v << 4)) & 0x0F0Fu;
    v = (v | (v << 2)) & 0x3333u;
    v = (v | (v << 1)) & 0x5555u;
    return static_cast<uint16_t>(v | (v << 1));
}

// State shared by the text calls. nibbleTable depends on the two colours, so whoever changes them
// must call buildNibbleTable before more text is written.
struct Layer {
    bool hasEga = true;
    uint8_t foreground = 3;
    uint8_t background = 0;
    int x = 0;
    int y = 0;
    std::array<uint8_t, 16> nibbleTable{};
};

Layer layer;

uint8_t* video() { return pc::cgaScreen().memory.data(); }

void buildNibbleTable() {
    const uint8_t fg = colourBytes[layer.foreground & 3];
    const uint8_t bg = colourBytes[layer.background & 3];
    for (int n = 0; n < 16; ++n) {
        const auto m = static_cast<uint8_t>(doubledBits(static_cast<uint8_t>(n)));
        // Set bits take the foreground, clear bits the background. Colour 1 on 2 with n = 1010: m
        // is 0xCC, so the byte is 0x22 | 0x44 = 0x66, pixels 1, 2, 1, 2.
        layer.nibbleTable[n] = static_cast<uint8_t>((bg & ~m) | (fg & m));
    }
}

// Both ends are drawn and may come in either order. k is a whole byte from colourBytes, not a
// colour number.
void horizontalLine(int xa, int xb, int y, uint8_t k) {
    if (y < clipTop || y > clipBottom) return;
    if (xa > xb) std::swap(xa, xb);
    if (xb < clipLeft || xa > clipRight) return;
    xa = std::max(xa, clipLeft);
    xb = std::min(xb, clipRight);
    // The bits to leave alone in the end bytes: a line starting at pixel 2 of a byte keeps the two
    // before it (0xF0), one ending at pixel 1 keeps the two after it (0x0F).
    constexpr uint8_t keepLeft[4] = {0x00, 0xC0, 0xF0, 0xFC};
    constexpr uint8_t keepRight[4] = {0x3F, 0x0F, 0x03, 0x00};
    uint8_t* row = video() + rowStarts[y];
    const int first = xa / 4;
    const int last = xb / 4;
    // With both ends in one byte the two masks must act together, or pixels beside the line would
    // be overwritten. From x = 5 to 6 they join as 0xC0 | 0x03 = 0xC3.
    if (first == last) {
        const uint8_t keep = keepLeft[xa % 4] | keepRight[xb % 4];
        row[first] = static_cast<uint8_t>((row[first] & keep) | (k & ~keep));
        return;
    }
    row[first] = static_cast<uint8_t>((row[first] & keepLeft[xa % 4]) | (k & ~keepLeft[xa % 4]));
    // When the end bytes are neighbours the length is 0 and nothing is filled.
    std::memset(row + first + 1, k, static_cast<size_t>(last - first - 1));
    row[last] = static_cast<uint8_t>((row[last] & keepRight[xb % 4]) | (k & ~keepRight[xb % 4]));
}

void verticalLine(int x, int ya, int yb, uint8_t k) {
    if (x < clipLeft || x > clipRight) return;
    if (ya > yb) std::swap(ya, yb);
    if (yb < clipTop || ya > clipBottom) return;
    ya = std::max(ya, clipTop);
    yb = std::min(yb, clipBottom);
    constexpr uint8_t keepMasks[4] = {0x3F, 0xCF, 0xF3, 0xFC};
    const uint8_t keep = keepMasks[x % 4];
    // The byte offset and mask are the same on each row, so only the row start changes in the
    // loop.
    uint8_t* column = video() + x / 4;
    for (int y = ya; y <= yb; ++y) {
        uint8_t& b = column[rowStarts[y]];
        b = static_cast<uint8_t>((b & keep) | (k & ~keep));
    }
}

// Joins an image byte v to a screen byte d; bits outside m keep their screen value in each mode.
// AndPut sets those bits in v to 1 for that, since a 0 there would clear the pixel.
template <PutMode mode>
uint8_t combined(uint8_t d, uint8_t v, uint8_t m) {
    if constexpr (mode == PutMode::CopyPut) return static_cast<uint8_t>((d & ~m) | (v & m));
    if constexpr (mode == PutMode::InvertPut) return static_cast<uint8_t>((d & ~m) | (~v & m));
    if constexpr (mode == PutMode::XorPut) return static_cast<uint8_t>(d ^ (v & m));
    if constexpr (mode == PutMode::AndPut) return static_cast<uint8_t>(d & (v | ~m));
    if constexpr (mode == PutMode::OrPut) return static_cast<uint8_t>(d | (v & m));
}

// One row of an image onto count screen bytes: the first and last under
// their masks, the ones between whole, so the loop between is plain.
template <PutMode mode>
void putSpan(uint8_t* d, const uint8_t* v, int count, uint8_t firstMask, uint8_t lastMask) {
    // A single byte is both first and last, so only bits in both masks may change.
    if (count == 1) {
        d[0] = combined<mode>(d[0], v[0], static_cast<uint8_t>(firstMask & lastMask));
        return;
    }
    d[0] = combined<mode>(d[0], v[0], firstMask);
    for (int j = 1; j < count - 1; ++j) d[j] = combined<mode>(d[j], v[j], 0xFF);
    d[count - 1] = combined<mode>(d[count - 1], v[count - 1], lastMask);
}

// Picks the mode once a row, so the byte loop inside has no mode test. A value outside the enum
// draws nothing.
void putSpan(PutMode mode, uint8_t* d, const uint8_t* v, int count, uint8_t firstMask, uint8_t lastMask) {
    switch (mode) {
    case PutMode::CopyPut: putSpan<PutMode::CopyPut>(d, v, count, firstMask, lastMask); break;
    case PutMode::InvertPut: putSpan<PutMode::InvertPut>(d, v, count, firstMask, lastMask); break;
    case PutMode::XorPut: putSpan<PutMode::XorPut>(d, v, count, firstMask, lastMask); break;
    case PutMode::AndPut: putSpan<PutMode::AndPut>(d, v, count, firstMask, lastMask); break;
    case PutMode::OrPut: putSpan<PutMode::OrPut>(d, v, count, firstMask, lastMask); break;
    }
}

}  // namespace

// Rounds up to whole bytes: 5 pixels take 2 bytes, and a negative width takes none.
int16_t rowBytes(int16_t width) { return static_cast<int16_t>((std::max<int>(width, 0) + 3) / 4); }

ScreenImage filledImage(int16_t width, int16_t height, uint8_t colour) {
    ScreenImage image{width, height, {}};
    // A negative height counts as 0 here, while the image keeps the sizes it was given; putImage
    // skips such an image.
    image.rows.assign(static_cast<size_t>(rowBytes(width)) * std::max<int>(height, 0), colourBytes[colour & 3]);
    return image;
}

void initGraphics() {
    // The reset comes first because it puts hasEga back to true and restores the default colours,
    // from which the table is then built.
    layer = Layer{};
    layer.hasEga = pc::cgaScreen().hasEga;
    buildNibbleTable();
}

bool adapterHasEga() { return layer.hasEga; }

void setVideoMode(uint8_t mode, uint8_t setPalette) {
    if (mode == 4 && !layer.hasEga) mode = 5;
    pc::setVideoMode(mode);
    // Written after the mode change, so nothing that call does to the palette can undo it. A
    // setPalette of 255 leaves the palette as the mode change left it.
    if (setPalette != 255 && layer.hasEga) pc::cgaScreen().palette = {0, 3, 4, 7};
}

void clearScreen() { drawBox(0, 0, 319, 199, 0, true); }

void drawBox(int x1, int y1, int x2, int y2, uint8_t colour, bool filled) {
    const uint8_t k = colourBytes[colour % 4];
    if (filled) {
        const int top = std::max(std::min(y1, y2), clipTop);
        const int bottom = std::min(std::max(y1, y2), clipBottom);
        if (std::min(x1, x2) <= clipLeft && std::max(x1, x2) >= clipRight) {
            // Whole rows: those of a bank lie end to end, so one fill a bank.
            for (int first = top; first <= std::min(top + 1, bottom); ++first) {
                const int rows = (bottom - first) / 2 + 1;
                std::memset(video() + rowStarts[first], k, static_cast<size_t>(rows) * 80);
            }
            return;
        }
        for (int y = top; y <= bottom; ++y) horizontalLine(x1, x2, y, k);
        return;
    }
    // The corners are drawn twice, which does no harm as the lines store the colour rather than
    // combine it.
    horizontalLine(x1, x2, y1, k);
    verticalLine(x2, y1, y2, k);
    horizontalLine(x1, x2, y2, k);
    verticalLine(x1, y1, y2, k);
}

// Cuts an image at the right, top and bottom edges, but skips it whole when x is negative. Rows
// shorter than the stated size are refused too, since the loop below reads them without further
// checks.
void putImage(int x, int y, const ScreenImage& image, PutMode mode) {
    const int width = image.width;
    const int height = image.height;
    const int sourceBytes = rowBytes(image.width);
    if (x < 0 || width <= 0 || height <= 0) return;
    if (image.rows.size() < static_cast<size_t>(sourceBytes) * height) return;
    constexpr uint8_t leftMasks[4] = {0xFF, 0x3F, 0x0F, 0x03};
    constexpr uint8_t rightMasks[4] = {0xC0, 0xF0, 0xFC, 0xFF};
    constexpr uint8_t widthMasks[4] = {0xFF, 0xC0, 0xF0, 0xFC};
    // Two bits a pixel: x = 6 begins at byte 1 with its pixels moved right by 4 bits.
    const int shift = 2 * (x % 4);
    const int firstColumn = x / 4;
    const int lastOffset = (x + width - 1) / 4 - firstColumn;
    // Bytes past the screen's right edge are left out.
    const int count = std::min(lastOffset + 1, 80 - firstColumn);
    if (count <= 0) return;
    const uint8_t leftMask = leftMasks[x % 4];
    // An image cut off by the right edge fills its last visible byte to the end. At x = 318 with
    // width 8, three bytes would be touched but only one fits, so its last mask is 0xFF, not that
    // of pixel 325.
    const uint8_t lastMask = count == lastOffset + 1 ? rightMasks[(x + width - 1) % 4] : uint8_t{0xFF};
    const uint8_t lastSourceMask = widthMasks[width % 4];
    uint8_t* screen = video();
    std::array<uint8_t, 80> values{};
    for (int r = 0; r < height; ++r) {
        const int yy = y + r;
        // Images are kept on the screen by their callers; this only keeps
        // a wrong one from writing outside video memory.
        if (yy < 0 || yy > clipBottom) continue;
        const uint8_t* source = image.rows.data() + static_cast<size_t>(r) * sourceBytes;
        // The row moved to the screen's pixel offset, its unused last bits
        // cleared, nothing past its end.
        const int held = std::min(count, sourceBytes);
        if (shift == 0) {
            std::memcpy(values.data(), source, static_cast<size_t>(held));
            if (held == sourceBytes) values[held - 1] &= lastSourceMask;
            std::fill(values.begin() + held, values.begin() + count, uint8_t{0});
        } else {
            // The bits shifted out of one byte open the next. With a shift of 2, 0x1B gives 0x06
            // and carries 0xC0. The step past the source's end takes s as 0 and so writes just the
            // last carry.
            uint8_t carry = 0;
            for (int j = 0; j < count; ++j) {
                uint8_t s = 0;
                if (j < sourceBytes) s = j == sourceBytes - 1 ? source[j] & lastSourceMask : source[j];
                values[j] = static_cast<uint8_t>((s >> shift) | carry);
                carry = static_cast<uint8_t>(s << (8 - shift));
            }
        }
        putSpan(mode, screen + rowStarts[yy] + firstColumn, values.data(), count, leftMask, lastMask);
    }
}

namespace {

// A one-bit byte as two screen bytes, leftmost pixel first.
void widen(uint8_t bits, uint8_t* out) {
    // The leftmost pixel sits in the top bits, so the high byte goes first: 0xA0 becomes 0xCC,
    // 0x00.
    const uint16_t v = doubledBits(bits);
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

// destination must have room for 2 * count bytes. Groups of four go through local arrays, and the
// loop after them takes the up to three bytes left over.
void expandBitmap(const uint8_t* source, uint8_t* destination, int count) {
    // Four bytes in and eight out at a time: one access each way, not twelve.
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint8_t in[4];
        uint8_t out[8];
        std::memcpy(in, source + i, sizeof in);
        for (int k = 0; k < 4; ++k) widen(in[k], out + 2 * k);
        std::memcpy(destination + 2 * i, out, sizeof out);
    }
    for (; i < count; ++i) widen(source[i], destination + 2 * i);
}

void setTextColours(uint8_t foreground, uint8_t background) {
    // 255 keeps the present colour, so one can be changed alone; other values are cut to two bits.
    if (foreground != 255) layer.foreground = foreground & 3;
    if (background != 255) layer.background = background & 3;
    buildNibbleTable();
}

void getTextColours(uint8_t& foreground, uint8_t& background) {
    foreground = layer.foreground;
    background = layer.background;
}

// -1 leaves that coordinate as it is, so it can't be used as a position.
void setTextPosition(int x, int y) {
    if (x != -1) layer.x = x;
    if (y != -1) layer.y = y;
}

int textX() { return layer.x; }
int textY() { return layer.y; }

void writeText(std::string_view text) {
    uint8_t* screen = video();
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == 0) {
            // A new line starts at the screen's left edge, not at the x where the text began.
            layer.x = clipLeft;
            layer.y += 8;
            continue;
        }
        // Wraps before drawing when the whole cell would not fit: x = 312 ends at 319 and stays, x
        // = 313 moves to the next line.
        if (layer.x + 8 - 1 > clipRight) {
            layer.x = clipLeft;
            layer.y += 8;
        }
        // Text starts on a byte boundary, so x is rounded down to a multiple of 4: x = 7 draws
        // from pixel 4. Each glyph row is two whole bytes, which paint the background as well.
        const int column = layer.x / 4;
        const uint8_t* glyph = font8x8.data() + (c - 1) * 8;
        for (int r = 0; r < 8; ++r) {
            const int yy = layer.y + r;
            if (yy < 0 || yy > clipBottom || column < 0) continue;
            uint8_t* row = screen + rowStarts[yy];
            row[column] = layer.nibbleTable[glyph[r] >> 4];
            if (column + 1 < 80) row[column + 1] = layer.nibbleTable[glyph[r] & 0x0F];
        }
        layer.x += 8;
    }
}

void drawTextAt(int x, int y, std::string_view text) {
    setTextPosition(x, y);
    writeText(text);
}

void writeCentred(int y, std::string_view text) {
    // Ten characters start at (320 - 80) / 2 = 120. More than 40 give a negative x, raised to 0
    // below, and then wrap.
    const int x = (clipRight - clipLeft + 1 - 8 * static_cast<int>(text.size())) / 2;
    setTextPosition(std::max(x, 0), y);
    writeText(text);
}

void drawShadowBox(int x1, int y1, int x2, int y2, int inset, uint8_t border, uint8_t fill) {
    const int a1 = x1 + inset;
    const int b1 = y1 + inset;
    const int a2 = x2 - inset;
    const int b2 = y2 - inset;
    // The order makes the shadow: two frames in colour 1, set one and two pixels down and right,
    // are then mostly covered by the face. From 0 to 37 across, the face ends at 35 and columns 36
    // and 37 stay as shadow.
    drawBox(a1 + 1, b1 + 1, a2 - 1, b2 - 1, 1, false);
    drawBox(a1 + 2, b1 + 2, a2, b2, 1, false);
    drawBox(a1, b1, a2 - 2, b2 - 2, fill, true);
    drawBox(a1, b1, a2 - 2, b2 - 2, border, false);
}

void drawPanel(int x, int y, int lines, int doubleFrame) {
    // The right edge is 319 - px, which mirrors the left and centres the panel. doubleFrame is
    // used as a number, 0 or 1, making room for the inner frame, drawn two pixels inside the face.
    const int px = x - 3;
    const int py = y - 2 - 3 * doubleFrame;
    const int bottom = py + 8 * lines + 5 * doubleFrame;
    drawShadowBox(px, py, 319 - px, bottom + 6, 0, layer.foreground, layer.background);
    if (doubleFrame == 1) drawBox(px + 2, py + 2, 315 - px, bottom + 2, layer.foreground, false);
}

void writeDown(int x, int y, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) drawTextAt(x, y + 8 * static_cast<int>(i), text.substr(i, 1));
}

std::string fitted(std::string_view text, size_t length) {
    std::string out(text.substr(0, std::min(text.size(), length)));
    out.resize(length, ' ');
    return out;
}

}  // namespace psgallery
