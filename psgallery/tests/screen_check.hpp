// Reading the CGA screen back: texts in the built-in glyphs, pictures and
// scaled test glyphs in their cells.
#pragma once

#include <string_view>

#include "pc/pc.hpp"
#include "psgallery/graphics/font8x8.hpp"
#include "support.hpp"

namespace psgallery::testing {

// The text drawn at (x, y) in the colours, every pixel of every glyph.
inline bool showsText(int x, int y, std::string_view text, uint8_t fg, uint8_t bg) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = font8x8.data() + (static_cast<uint8_t>(text[i]) - 1) * 8;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const uint8_t want = (glyph[r] & (0x80 >> c)) ? fg : bg;
                if (pc::cgaPixel(x + 8 * static_cast<int>(i) + c, y + r) != want) return false;
            }
    }
    return true;
}

// The picture of the test libraries drawn at (x, y): ink black, paper white.
inline bool showsPicture(int x, int y, int n) {
    const Bytes bits = picture(n);
    for (int r = 0; r < 52; ++r)
        for (int c = 0; c < 88; ++c) {
            const bool ink = bits[r * 11 + c / 8] & (0x80 >> (c % 8));
            if (pc::cgaPixel(x + c, y + r) != (ink ? 0 : 3)) return false;
        }
    return true;
}

inline bool blackArea(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (pc::cgaPixel(x, y) != 0) return false;
    return true;
}

// The test font's character (the built-in glyph scaled to w x h) drawn
// black on white at (x, y).
inline bool showsScaledGlyph(int x, int y, int code, int w, int h) {
    const uint8_t* glyph = font8x8.data() + (code - 1) * 8;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const bool ink = glyph[r * 8 / h] & (0x80 >> (c * 8 / w));
            if (pc::cgaPixel(x + c, y + r) != (ink ? 0 : 3)) return false;
        }
    return true;
}

}  // namespace psgallery::testing
