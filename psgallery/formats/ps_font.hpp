// PS character sets (.PFN Old PSfnt, .PNF New PSfnt): a 384-byte header of
// widths, heights and bitmap offsets for codes 32..126, then the bitmaps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "psgallery/formats/library_file.hpp"

namespace psgallery {

constexpr int fontHeaderBytes = 384;
constexpr int glyphDataBytes = 12000;

struct PsFont {
    std::array<uint8_t, fontHeaderBytes> header{};
    std::vector<uint8_t> glyphData = std::vector<uint8_t>(glyphDataBytes, 0);
    int32_t loadedBytes = 0;  // of glyphData actually read from the file
    uint16_t skip = 0;
    // The code of the first call that failed, or 0: the page shows what
    // came, an export writes nothing.
    int16_t readError = 0;
};

struct Glyph {
    uint8_t width = 0;
    uint8_t height = 0;
    uint16_t position = 0;  // in glyphData
    int32_t bytes = 0;      // ceil(width / 8) * height
    bool inside = false;    // the whole bitmap lies in the loaded data
};

// Reads the file at path (type 5 or 6); nothing is created or written.
PsFont loadPsFont(const std::string& path, PsFileType type);
Glyph glyphOf(const PsFont& font, int code);

// The characters a font holds are 32..126; a page shows 33..122 but for
// six it never measures or draws.
constexpr int firstFontCode = 32;
constexpr int lastFontCode = 126;
constexpr bool skippedOnPage(int code) {
    return code == 64 || code == 91 || code == 92 || code == 93 || code == 94 || code == 96;
}

// How characters are set as running text: the tallest and widest of the
// measured characters (32..122 without the skipped) give the line height
// and the gap after each character.
struct FontMetrics {
    int lineHeight = 2;
    int gap = 1;
};
FontMetrics measureFont(const PsFont& font);

}  // namespace psgallery
