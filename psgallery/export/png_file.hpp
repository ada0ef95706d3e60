// One-bit pictures written as PNG files with libpng, through pc::dos.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "psgallery/export/target_file.hpp"

namespace psgallery {

// Rows top first, ceil(width / 8) bytes each, most significant bit leftmost,
// a 1 bit is ink: written black on white.
struct InkBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows;
    int rowBytes() const { return (width + 7) / 8; }
};

// The PC's pixels are taller than wide: 320 x 200 fill a 4:3 screen, so a
// pixel is 5 wide to 6 high. PNG records it as pixels per unit (6 across,
// 5 down), BDF as resolutions (72 dots per inch across, 60 down).
constexpr uint32_t pngPixelsPerUnitX = 6;
constexpr uint32_t pngPixelsPerUnitY = 5;
constexpr int bdfResolutionX = 72;
constexpr int bdfResolutionY = 60;

// Eight-bit grey pixels, rows top first, 0 black.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Encodes the grey image into the open target; false when libpng failed
// (the target is then marked failed).
bool writeGreyPng(TargetFile& target, const GreyImage& image);

// Encodes the bitmap into the open target; title (UTF-8) goes in a Title
// text chunk when not empty. False when libpng failed (the target is then
// marked failed).
bool writePng(TargetFile& target, const InkBitmap& bitmap, const std::string& title);

}  // namespace psgallery
