/*
 * Fits a 4:3 image into the terminal's cells and turns rows of pixel values 0..3 into the escape
 * sequences that draw it. The layout gives the size in pixels, and the pixels handed to an encoder
 * must already have that width, row after row. Both encoders look each value up in the four
 * colours, then in the PC palette, and append to the caller's string, so output can be gathered
 * there before it is written. No state is kept from one call to the next.
 */
#include "pc/cga_terminal/images.hpp"

#include <sixel.h>
#include <zlib.h>

#include <algorithm>

namespace pc::cga_terminal {

namespace {

// libsixel hands over its output in chunks; priv is the string given to sixel_output_new.
// Returning size reports the whole chunk as taken.
int sixelWrite(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return size;
}

// Three bytes become four digits, and '=' fills a short last group: the single byte 0x4D gives
// "TQ==".
void appendBase64(std::string& out, const uint8_t* data, size_t length) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t n = (static_cast<uint32_t>(data[i]) << 16) | (i + 1 < length ? data[i + 1] << 8 : 0) |
                           (i + 2 < length ? data[i + 2] : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < length ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < length ? digits[n & 63] : '=';
    }
}

}  // namespace

int imageCellWidth(const TerminalGeometry& geometry) { return geometry.cellWidth > 0 ? geometry.cellWidth : 6; }
int imageCellHeight(const TerminalGeometry& geometry) { return geometry.cellHeight > 0 ? geometry.cellHeight : 12; }

ImageLayout imageLayout(ImageProtocol protocol, const TerminalGeometry& geometry) {
    ImageLayout layout;
    const int cellWidth = imageCellWidth(geometry);
    const int cellHeight = imageCellHeight(geometry);
    const int availableWidth = geometry.columns * cellWidth;
    // Every CGA pixel kept, at the screen's 4:3: 320 x 240 pixels at least.
    layout.fullColumns = (cgaWidth + cellWidth - 1) / cellWidth;
    // Width is bounded by the columns and by 4/3 of the free height. An 80 x 24 terminal with 6 x
    // 12 cells and no free row has 480 x 288 pixels, so the image is 384 x 288, covers 64 x 24
    // cells and starts at column 8.
    auto fit = [&](int freeRows) {
        const int availableHeight = std::max(0, geometry.rows - freeRows) * cellHeight;
        layout.width = std::min(availableWidth, availableHeight * 4 / 3);
        layout.height = layout.width * 3 / 4;
        layout.columns = (layout.width + cellWidth - 1) / cellWidth;
        layout.rows = (layout.height + cellHeight - 1) / cellHeight;
        layout.originColumn = std::max(0, (geometry.columns - layout.columns) / 2);
        layout.originRow = std::max(0, (geometry.rows - freeRows - layout.rows) / 2);
        layout.reduced = layout.width < cgaWidth;
    };
    // Sixel's free row takes the caption; kitty gives one up for it.
    const int freeRows = protocol == ImageProtocol::Sixel ? 1 : 0;
    layout.fullRows = (cgaWidth * 3 / 4 + cellHeight - 1) / cellHeight + freeRows;
    fit(freeRows);
    // A second fit has one row fewer, so it can only shrink the image and it stays reduced. A
    // terminal of one row gets no caption.
    if (layout.reduced && geometry.rows > 1) {
        if (freeRows == 0) fit(1);
        layout.captionRow = geometry.rows - 1;
    }
    // An image at full size is drawn even below the minimum of cells: 40 x 12 cells of 10 x 20
    // pixels still hold 320 x 240.
    layout.drawn =
        layout.width > 0 && (!layout.reduced || (geometry.columns >= minimumColumns && geometry.rows >= minimumRows));
    return layout;
}

// The caller keeps fromRow below toRow and both within the pixels, as nothing is checked here.
// After a failure, out may already hold part of an image.
bool encodeSixel(const std::vector<uint8_t>& pixels, int width, int fromRow, int toRow,
                 const std::array<uint8_t, 4>& colours, std::string& out) {
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, sixelWrite, &out, nullptr))) return false;
    if (SIXEL_FAILED(sixel_dither_new(&dither, 4, nullptr))) {
        sixel_output_unref(output);
        return false;
    }
    unsigned char palette[12];
    for (size_t i = 0; i < 4; ++i) {
        const uint32_t rgb = pcPaletteRgb[colours[i] & 15];
        palette[i * 3] = static_cast<unsigned char>(rgb >> 16);
        palette[i * 3 + 1] = static_cast<unsigned char>(rgb >> 8);
        palette[i * 3 + 2] = static_cast<unsigned char>(rgb);
    }
    sixel_dither_set_palette(dither, palette);
    // Each byte is already an index into the four palette entries.
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // 7-bit controls: a terminal that takes C1 also takes ESC forms.
    sixel_output_set_8bit_availability(output, 0);
    // sixel_encode takes a pointer to writable pixels, so the rows are copied out of the const
    // vector.
    std::vector<unsigned char> band(pixels.begin() + static_cast<ptrdiff_t>(fromRow) * width,
                                    pixels.begin() + static_cast<ptrdiff_t>(toRow) * width);
    const SIXELSTATUS status = sixel_encode(band.data(), width, toRow - fromRow, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    return SIXEL_SUCCEEDED(status);
}

void encodeKitty(const std::vector<uint8_t>& pixels, int width, int height, const std::array<uint8_t, 4>& colours,
                 uint32_t imageId, std::string& out) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Stops at the shorter of the two buffers; points without a pixel value stay black.
    for (size_t i = 0; i < pixels.size() && i * 3 + 2 < rgb.size(); ++i) {
        const uint32_t c = pcPaletteRgb[colours[pixels[i] & 3] & 15];
        rgb[i * 3] = static_cast<uint8_t>(c >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(c);
    }
    uLongf packedLength = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(packedLength);
    // compress2 sets packedLength to the bytes really used, and only those are sent. On failure
    // out is left as it was.
    if (compress2(packed.data(), &packedLength, rgb.data(), static_cast<uLong>(rgb.size()), 6) != Z_OK) return;
    std::string data;
    appendBase64(data, packed.data(), packedLength);
    // The protocol takes the payload in pieces of at most 4096 bytes.
    constexpr size_t piece = 4096;
    // 4096 is a multiple of 4, so no base64 group is split. 10000 digits go out as 4096, 4096 and
    // 1808, with m=1, m=1 and m=0.
    for (size_t at = 0; at < data.size() || at == 0; at += piece) {
        const bool more = at + piece < data.size();
        out += "\x1b_G";
        // Only the first piece describes the image. q=2 keeps the terminal from answering, as its
        // replies would arrive among the typed keys.
        if (at == 0)
            out += "a=T,f=24,o=z,q=2,C=1,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                   ",i=" + std::to_string(imageId) + ",p=1,";
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, std::min(piece, data.size() - at));
        out += "\x1b\\";
        if (data.empty()) break;
    }
}

}  // namespace pc::cga_terminal
