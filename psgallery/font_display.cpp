// A character set drawn as running text at its own sizes, page by page.
#include <algorithm>
#include <string>
#include <vector>

#include "pc/keys.hpp"
#include "psgallery/displays.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/formats/ps_font.hpp"
#include "psgallery/graphics/graphics.hpp"
#include "psgallery/key_input.hpp"

namespace psgallery {

namespace {

// In ASCII these are '!' to 'z'; the blank, 32, is left out.
constexpr int firstDrawn = 33;
constexpr int lastDrawn = 122;

// The state carried from one character to the next. The pen is the top left corner of the next
// glyph, and glyphImage is one buffer used again for each.
struct FontDisplay {
    PsFont font;
    ScreenImage glyphImage;
    int lineHeight = 0;
    int gap = 1;
    int penX = 4;
    int penY = 26;
};

void freshPage() { drawBox(0, 25, 319, 190, 3, true); }

void drawCharacter(FontDisplay& d, int code) {
    const Glyph glyph = glyphOf(d.font, code);
    // Cleared for each character, so a key the caller finds afterwards was pressed at this call's
    // page prompt.
    keyInput.lastKey = 0;
    const int w = glyph.width;
    const int h = glyph.height;
    // A bitmap that does not lie wholly in the loaded data is damage: skip it.
    if (w <= 1 || !glyph.inside) return;
    // Rows are whole bytes, so a glyph 9 wide gets an image 16 wide.
    const int16_t imageWidth = static_cast<int16_t>((w + 7) / 8 * 8);
    d.glyphImage.width = imageWidth;
    d.glyphImage.height = static_cast<int16_t>(h);
    // expandBitmap writes two bytes for each byte of the glyph.
    d.glyphImage.rows.resize(static_cast<size_t>(glyph.bytes) * 2);
    expandBitmap(d.font.glyphData.data() + glyph.position, d.glyphImage.rows.data(), glyph.bytes);
    // The glyph's own width decides, not the padded one: 9 wide still fits at 310 but wraps at
    // 311.
    if (d.penX + w > 319) {
        d.penX = 4;
        d.penY += d.lineHeight;
        // Looked at only after a line advance. A glyph 20 high needs the pen at 170 or above.
        if (d.penY > 190 - h) {
            setTextColours(2, 0);
            writeCentred(192, "More--Press any key");
            waitForKey();
            // The character stays undrawn and lastKey keeps Esc, which ends the caller's loop.
            if (keyInput.lastKey == pc::key::Esc) return;
            d.penY = 26;
            d.penX = 4;
            // Reaches down to 198 to wipe the prompt at 192, which freshPage, ending at 190, would
            // leave.
            drawBox(1, 26, 318, 198, 0, true);
            freshPage();
        }
    }
    // What would pass the right or bottom edge of the screen is clipped.
    const int shownWidth = std::min<int>(imageWidth, 320 - d.penX);
    const int shownHeight = std::min(h, 200 - d.penY);
    if (shownWidth < imageWidth || shownHeight < h) {
        ScreenImage part{static_cast<int16_t>(shownWidth), static_cast<int16_t>(shownHeight), {}};
        const int from = rowBytes(imageWidth);
        const int to = rowBytes(part.width);
        part.rows.resize(static_cast<size_t>(std::max(shownHeight, 0)) * to);
        // Rows are copied one by one because the clipped image has shorter rows than its source.
        for (int r = 0; r < shownHeight; ++r)
            std::copy_n(d.glyphImage.rows.begin() + r * from, to, part.rows.begin() + r * to);
        putImage(d.penX, d.penY, part, PutMode::XorPut);
    } else {
        putImage(d.penX, d.penY, d.glyphImage, PutMode::XorPut);
    }
    d.penX += w + d.gap;
}

}  // namespace

void showPsFont(const std::string& directory, std::string_view listedName, PsFileType type) {
    FontDisplay d;
    clearScreen();
    setTextColours(2, 3);
    drawShadowBox(20, 0, 299, 14, 0, 2, 3);
    writeCentred(3, "Brightleaf's PS Font Display");
    setTextColours(2, 0);
    writeCentred(16, shownBaseName(listedName, shownNameWidth) + "  " + std::string(kindOf(type).typeName));
    d.font = loadPsFont(dataPathOf(directory, listedName, type), type);
    const FontMetrics metrics = measureFont(d.font);
    d.lineHeight = metrics.lineHeight;
    d.gap = metrics.gap;
    d.penY = 26;
    d.penX = 4;
    freshPage();
    // A key left from before must not steer the loop when the first code is skipped.
    keyInput.lastKey = 0;
    int code = firstDrawn;
    while (code <= lastDrawn) {
        if (!skippedOnPage(code)) drawCharacter(d, code);
        ++code;
        // Set after the increment, so the next round draws the first character itself.
        if (keyInput.lastKey == pc::key::Up) code = firstDrawn;
        if (keyInput.lastKey == pc::key::Esc) code = lastDrawn + 1;
    }
    if (keyInput.lastKey != pc::key::Esc) {
        setTextColours(2, 0);
        writeCentred(192, "Press any key to return");
        waitForKey();
    }
}

}  // namespace psgallery
