// The drawing layer on the 320x200 four-colour CGA screen: video mode,
// boxes, bitmaps in five raster modes, 8x8 text, and the shadowed box,
// centred panel and downward text every screen is built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace psgallery {

// A bitmap in screen form: rows top first, ceil(width / 4) bytes a row, two
// bits a pixel, leftmost pixel in the top bits.
struct ScreenImage {
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> rows;
};

int16_t rowBytes(int16_t width);
// An image of the size, every pixel the colour.
ScreenImage filledImage(int16_t width, int16_t height, uint8_t colour);

enum class PutMode : uint8_t { CopyPut = 0, InvertPut = 1, XorPut = 2, AndPut = 3, OrPut = 4 };

// Fresh layer state, adapter detection, built-in font.
void initGraphics();
bool adapterHasEga();
void setVideoMode(uint8_t mode, uint8_t setPalette);
void clearScreen();
void drawBox(int x1, int y1, int x2, int y2, uint8_t colour, bool filled);
void putImage(int x, int y, const ScreenImage& image, PutMode mode);
// count one-bit bytes become 2 * count screen bytes (bit 1 -> 3, bit 0 -> 0).
void expandBitmap(const uint8_t* source, uint8_t* destination, int count);

void setTextColours(uint8_t foreground, uint8_t background);
void getTextColours(uint8_t& foreground, uint8_t& background);
void setTextPosition(int x, int y);
int textX();
int textY();
// Texts are bytes of code page 437; code 0 starts a new line.
void writeText(std::string_view text);
void drawTextAt(int x, int y, std::string_view text);
void writeCentred(int y, std::string_view text);

void drawShadowBox(int x1, int y1, int x2, int y2, int inset, uint8_t border, uint8_t fill);
void drawPanel(int x, int y, int lines, int doubleFrame);
void writeDown(int x, int y, std::string_view text);

// The text cut or filled with blanks to exactly length characters.
std::string fitted(std::string_view text, size_t length);

}  // namespace psgallery
