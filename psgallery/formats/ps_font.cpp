/*
 * Loads a character set into buffers that start zeroed, so a missing or short file still gives a
 * font that can be queried. loadPsFont does all the file work, glyphOf decodes one character from
 * the header it left, and measureFont runs glyphOf over the page's characters to get text spacing.
 */
#include "psgallery/formats/ps_font.hpp"

#include <algorithm>

#include "pc/dos.hpp"
#include "psgallery/formats/library_file.hpp"

namespace psgallery {

namespace dos = pc::dos;

PsFont loadPsFont(const std::string& path, PsFileType type) {
    PsFont font;
    // Every failed call but the first check of a missing file counts.
    const auto failed = [&font](bool missingAllowed) {
        const int16_t code = dos::takeError();
        if (code != 0 && font.readError == 0 &&
            !(missingAllowed && (code == dos::errFileNotFound || code == dos::errPathNotFound)))
            font.readError = code;
    };
    const bool found = dos::findExact(path);
    failed(true);
    if (found) {
        const dos::Handle file = dos::open(path, dos::OpenMode::Read);
        failed(false);
        if (file != dos::noHandle) {
            dos::read(file, font.header.data(), fontHeaderBytes);
            failed(false);
            const int32_t rest = std::clamp(dos::fileSize(file) - fontHeaderBytes, 0, glyphDataBytes);
            failed(false);
            if (rest > 0) font.loadedBytes = std::max(0, dos::read(file, font.glyphData.data(), rest));
            failed(false);
            dos::close(file);
            dos::takeError();
        }
    }
    // Bytes 206 and 207 holding 8 and 10 give 217 + 80 = 297. The largest product, 65025, still
    // leaves the sum within 16 bits.
    if (type == PsFileType::NewPsFont)
        font.skip = static_cast<uint16_t>(217 + font.glyphData[206] * font.glyphData[207]);
    return font;
}

Glyph glyphOf(const PsFont& font, int code) {
    Glyph glyph;
    if (code < 32 || code > 126) return glyph;
    const int i = code - 32;
    const auto word = [&](int at) { return static_cast<uint16_t>(font.header[at] | (font.header[at + 1] << 8)); };
    glyph.width = font.header[4 + i];
    glyph.height = font.header[99 + i];
    // Offsets count from the entry at 196, that of code 33, so its bitmap lies exactly at skip.
    // Code 126 reads bytes 382 and 383, the header's last.
    glyph.position = static_cast<uint16_t>(word(194 + 2 * i) - word(196) + font.skip);
    glyph.bytes = (glyph.width + 7) / 8 * glyph.height;
    glyph.inside = glyph.position + glyph.bytes <= font.loadedBytes;
    return glyph;
}

FontMetrics measureFont(const PsFont& font) {
    int widest = 0;
    int tallest = 0;
    for (int code = firstFontCode; code <= 122; ++code) {
        if (skippedOnPage(code)) continue;
        const Glyph glyph = glyphOf(font, code);
        widest = std::max<int>(widest, glyph.width);
        tallest = std::max<int>(tallest, glyph.height);
    }
    // A widest glyph of 16 gives a gap of 4, one of 3 is raised to 1, and one of 40 is cut to 8.
    return FontMetrics{tallest + 2, std::clamp(widest / 4, 1, 8)};
}

}  // namespace psgallery
