// The picture as an image the terminal draws itself: sixel (libsixel
// encodes) or the kitty graphics protocol (RGB, zlib, base64). Both take
// the pixel values of reducedPixels and the four PC colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/cga_terminal/picture.hpp"

namespace pc::cga_terminal {

enum class ImageProtocol : uint8_t { Sixel, Kitty };

// The largest 4:3 image, in pixels, that fits the terminal (one row kept
// free below a sixel image, which would scroll the screen otherwise), and
// where it goes. An image of fewer pixels than the CGA screen is reduced,
// and the last row is left to a line of plain text, as with blocks.
struct ImageLayout {
    int width = 0;
    int height = 0;
    int originColumn = 0;  // 0-based cell of its top left corner
    int originRow = 0;
    int columns = 0;  // cells it covers
    int rows = 0;
    bool drawn = false;  // the minimum size, or every pixel shown
    bool reduced = false;
    int captionRow = -1;
    int fullColumns = 0;  // the smallest terminal that shows every pixel
    int fullRows = 0;
};

ImageLayout imageLayout(ImageProtocol protocol, const TerminalGeometry& geometry);

// A terminal that tells no cell size is taken to have small cells, so the
// image is smaller than it might be but never runs off the screen.
int imageCellWidth(const TerminalGeometry& geometry);
int imageCellHeight(const TerminalGeometry& geometry);

// Rows fromRow..toRow-1 of an image of the given width as one sixel image.
// False when libsixel fails.
bool encodeSixel(const std::vector<uint8_t>& pixels, int width, int fromRow, int toRow,
                 const std::array<uint8_t, 4>& colours, std::string& out);

// The whole image, sent as image id, shown at the cursor without moving
// it, replacing what that id showed before.
void encodeKitty(const std::vector<uint8_t>& pixels, int width, int height, const std::array<uint8_t, 4>& colours,
                 uint32_t imageId, std::string& out);

// Removes every image the kitty protocol placed.
constexpr const char* kittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace pc::cga_terminal
