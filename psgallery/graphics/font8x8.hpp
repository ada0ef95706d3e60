// The built-in 8x8 glyphs of code page 437 for codes 1..255: glyph c starts
// at byte (c - 1) * 8, one byte a row, top row first, leftmost pixel in the
// top bit.
#pragma once

#include <array>
#include <cstdint>

namespace psgallery {

extern const std::array<uint8_t, 255 * 8> font8x8;

}  // namespace psgallery
