// Libraries and character sets the tests draw and write themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "psgallery/formats/library_file.hpp"

namespace psgallery::testing {

using Bytes = std::vector<uint8_t>;

// Runs the check in a child process that first drops to the user nobody when
// the tests run as root (root may read and write every file, so permission
// cases only show as someone else). True when the check passed.
bool asUnprivileged(const std::function<bool()>& check);
void writeBytes(const std::string& path, const Bytes& bytes);
Bytes readBytes(const std::string& path);

// Picture n: an 88 x 52 bitmap (572 bytes) with a frame, a bar as long as
// n mod 10 and a diagonal, so every picture differs.
Bytes picture(int n);
// 16 bytes: the caption followed by blanks.
Bytes nameRecord(const std::string& caption);
// name records "PICTURE n" for 1..count.
Bytes nameFile(int count);
// count records of the given size with the bitmap at the offset.
Bytes pictureRecords(int count, int recordSize, int bitmapAt);
// Where a kind's record holds its bitmap, as the formats lay it out.
constexpr int bitmapOffsetOf(PsFileType type) { return type == PsFileType::PMaster ? 4 : 0; }
// A 10-byte library header with the count word at offset 8.
Bytes libraryHeader(uint16_t count);

// Writes base.DAT and base.NAM (old PS) with count pictures.
void writeOldPs(const std::string& dir, const std::string& base, int count);

// A character set whose characters 32..126 are the built-in glyphs scaled to
// width x height; Old PSfnt, or New PSfnt with a block of b1 * b2 + 217
// bytes in front of the bitmaps.
Bytes fontFile(PsFileType type, int width, int height, uint8_t b1 = 4, uint8_t b2 = 30);

}  // namespace psgallery::testing
