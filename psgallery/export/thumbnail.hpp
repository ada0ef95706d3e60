// psgallery --thumbnail: a small grey PNG of a library's first pictures or
// of a character set's characters, for file managers. No screen is needed.
#pragma once

#include <string>

#include "psgallery/export/png_file.hpp"
#include "psgallery/formats/library_file.hpp"

namespace psgallery {

constexpr int maxThumbnailSize = 1024;
// The picture grid: up to nine pictures, three a row, on a light grey
// ground with gaps of thumbnailGap PC pixels.
constexpr int thumbnailColumns = 3;
constexpr int thumbnailPictures = 9;
constexpr int thumbnailGap = 4;
constexpr uint8_t thumbnailGround = 0xAA;

// What a thumbnail shows at the PC's own pixels (each 5 wide to 6 high),
// or why there is nothing to show ("FILE: reason").
struct ThumbnailCanvas {
    GreyImage image;
    std::string failure;
};
ThumbnailCanvas thumbnailCanvas(const LibraryChoice& choice);
// The canvas at its shape on the PC's screen, its longer side size pixels,
// each pixel the mean of the canvas area it covers.
GreyImage scaledToFit(const GreyImage& canvas, int size);

// The whole command: exit status 0 when the PNG was written, 1 when not
// (a message on stderr).
int writeThumbnail(const LibraryChoice& choice, const std::string& outPath, int size);

}  // namespace psgallery
