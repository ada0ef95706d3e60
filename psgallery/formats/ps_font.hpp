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

}  // namespace psgallery
