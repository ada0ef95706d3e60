/*
 * Encodes one-bit and grey bitmaps as PNG through libpng, sending the bytes to an open TargetFile.
 * Both public functions describe their pixels in a Rows and pass it to writeRows, which sets up
 * libpng, calls encode and cleans up. Errors from libpng and from writing both end up in the
 * target's failed flag, which finishTarget later reads.
 */
#include "psgallery/export/png_file.hpp"

#include <png.h>

#include <csetjmp>

namespace psgallery {

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    // A failed write is not reported to libpng. The target remembers it and ignores further bytes,
    // so encoding runs to its end and writeRows then checks the flag.
    writeTarget(*static_cast<TargetFile*>(png_get_io_ptr(png)), data, length);
}

// Given a null flush function, libpng would use its stdio default and treat the TargetFile as a
// FILE.
void flushNothing(png_structp) {}

// Grey rows of the given depth. libpng reports through longjmp; nothing
// with a destructor lives in the frame that calls setjmp.
struct Rows {
    int width = 0;
    int height = 0;
    int bitDepth = 1;
    size_t stride = 0;
    const uint8_t* bytes = nullptr;
    bool pcPixels = false;  // records the PC's pixel aspect
};

bool encode(png_structp png, png_infop info, const Rows& rows, png_text* text) {
    // A libpng error lands here a second time with a non-zero value; the caller frees the
    // structures.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), rows.bitDepth,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.pcPixels) png_set_pHYs(png, info, pngPixelsPerUnitX, pngPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
    if (text != nullptr) png_set_text(png, info, text, 1);
    png_write_info(png, info);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.bytes + static_cast<size_t>(y) * rows.stride));
    png_write_end(png, info);
    return true;
}

bool writeRows(TargetFile& target, const Rows& rows, const std::string& title) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // libpng wants a writable key, hence a string of its own that outlives encode.
    std::string key = "Title";
    png_text text{};
    if (ok) {
        png_set_write_fn(png, &target, writeBytes, flushNothing);
        bool ascii = true;
        for (const char c : title) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // tEXt holds Latin-1 only; iTXt holds UTF-8.
        text.compression = ascii ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        text.key = key.data();
        text.text = const_cast<char*>(title.c_str());
        text.text_length = title.size();
        ok = encode(png, info, rows, title.empty() ? nullptr : &text);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // A write error recorded earlier keeps its more exact code.
    if (!ok && !target.failed) {
        target.failed = true;
        target.errorCode = pc::dos::errWriteFault;
    }
    return ok && !target.failed;
}

}  // namespace

bool writePng(TargetFile& target, const InkBitmap& bitmap, const std::string& title) {
    // In a grey PNG of one bit 0 is black: ink is written as 0.
    std::vector<uint8_t> paper(bitmap.rows.size());
    // A byte 0xF0, four ink pixels on the left, becomes 0x0F. Padding bits turn to 1 as well, but
    // lie outside the width.
    for (size_t i = 0; i < paper.size(); ++i) paper[i] = static_cast<uint8_t>(~bitmap.rows[i]);
    return writeRows(target,
                     Rows{bitmap.width, bitmap.height, 1, static_cast<size_t>(bitmap.rowBytes()), paper.data(), true},
                     title);
}

bool writeGreyPng(TargetFile& target, const GreyImage& image) {
    return writeRows(
        target, Rows{image.width, image.height, 8, static_cast<size_t>(image.width), image.pixels.data(), false}, "");
}

}  // namespace psgallery
