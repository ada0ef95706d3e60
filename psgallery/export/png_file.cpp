#include "psgallery/export/png_file.hpp"

#include <png.h>

#include <csetjmp>

namespace psgallery {

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    writeTarget(*static_cast<TargetFile*>(png_get_io_ptr(png)), data, length);
}

void flushNothing(png_structp) {}

// libpng reports through longjmp; nothing with a destructor lives in the
// frame that calls setjmp.
bool encode(png_structp png, png_infop info, const InkBitmap& bitmap, const std::vector<uint8_t>& paper,
            png_text* text) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, pngPixelsPerUnitX, pngPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
    if (text != nullptr) png_set_text(png, info, text, 1);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height; ++y)
        png_write_row(png, const_cast<png_bytep>(paper.data() + static_cast<size_t>(y) * bitmap.rowBytes()));
    png_write_end(png, info);
    return true;
}

}  // namespace

bool writePng(TargetFile& target, const InkBitmap& bitmap, const std::string& title) {
    // In a grey PNG of one bit 0 is black: ink is written as 0.
    std::vector<uint8_t> paper(bitmap.rows.size());
    for (size_t i = 0; i < paper.size(); ++i) paper[i] = static_cast<uint8_t>(~bitmap.rows[i]);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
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
        ok = encode(png, info, bitmap, paper, title.empty() ? nullptr : &text);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!ok && !target.failed) {
        target.failed = true;
        target.errorCode = pc::dos::errWriteFault;
    }
    return ok && !target.failed;
}

}  // namespace psgallery
