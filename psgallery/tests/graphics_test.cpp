// The drawing layer on CGA memory: row layout, lines, the five raster modes
// and their masks at every pixel offset, bitmap widening and text.
#include <gtest/gtest.h>

#include "golden.hpp"
#include "pc/headless/headless.hpp"
#include "pc/pc.hpp"
#include "psgallery/graphics/graphics.hpp"

namespace psgallery {
namespace {

// Draws through the graphics layer on a headless CGA screen and reads the result back, as single
// pixels, as raw bytes of screen memory or as a golden picture. SetUp gives each test a newly
// installed machine in video mode 4, where a byte holds four two-bit pixels and a row takes 80
// bytes. Tests that draw several cases clear or refill the memory between them, since the screen
// is shared state.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        pc::headless::install();
        initGraphics();
        setVideoMode(4, 1);
    }
    static uint8_t* memory() { return pc::cgaScreen().memory.data(); }
    // Compares only the 80 bytes of row y with the snapshot, finding them through cgaRowStart
    // because neighbouring rows are not adjacent in memory.
    static int changedBytes(const std::array<uint8_t, pc::cgaBytes>& before, int y) {
        int count = 0;
        for (int i = 0; i < 80; ++i) count += before[pc::cgaRowStart(y) + i] != memory()[pc::cgaRowStart(y) + i];
        return count;
    }
};

TEST_F(Graphics, ModeFourSetsThePaletteBlackCyanRedGrey) {
    EXPECT_EQ(pc::cgaScreen().videoMode, 4);
    EXPECT_EQ(pc::cgaScreen().palette, (std::array<uint8_t, 4>{0, 3, 4, 7}));
    pc::headless::install();
    // The flag has to change after install and before initGraphics: without an EGA the same
    // request for mode 4 must end in mode 5.
    pc::cgaScreen().hasEga = false;
    initGraphics();
    setVideoMode(4, 1);
    EXPECT_EQ(pc::cgaScreen().videoMode, 5);
}

TEST_F(Graphics, RowsInterleaveTheTwoBanks) {
    // Even rows start at y / 2 * 80 and odd rows 0x2000 further on. Row 199 is thus 0x2000 + 99 *
    // 80 = 0x3EF0.
    const struct {
        int y;
        int byte;
    } cases[] = {{0, 0}, {1, 0x2000}, {2, 0x50}, {199, 0x3EF0}};
    for (const auto& c : cases) {
        drawBox(0, c.y, 0, c.y, 3, true);
        // The leftmost pixel sits in the top two bits, so colour 3 there gives 0xC0.
        EXPECT_EQ(memory()[c.byte], 0xC0) << "row " << c.y;
    }
}

TEST_F(Graphics, BoxesLinesAndOutlines) {
    drawBox(6, 51, 311, 51, 3, false);
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(pc::cgaPixel(x, 51), x >= 6 && x <= 311 ? 3 : 0) << x;
        EXPECT_EQ(pc::cgaPixel(x, 50), 0);
        EXPECT_EQ(pc::cgaPixel(x, 52), 0);
    }
    clearScreen();
    drawBox(13, 20, 9, 10, 2, false);  // ends in any order
    for (int y = 8; y <= 22; ++y)
        for (int x = 7; x <= 15; ++x) {
            // The corners (13,20) and (9,10) span x 9 to 13 and y 10 to 20. The loops reach two
            // pixels beyond on each side, and inside the outline the pixels must stay 0 because
            // the box is not filled.
            const bool edge = (y == 10 || y == 20) ? (x >= 9 && x <= 13) : (y > 10 && y < 20 && (x == 9 || x == 13));
            ASSERT_EQ(pc::cgaPixel(x, y), edge ? 2 : 0) << x << "," << y;
        }
    drawBox(-50, 190, 400, 260, 1, true);  // clipped to the screen
    EXPECT_EQ(pc::cgaPixel(0, 199), 1);
    EXPECT_EQ(pc::cgaPixel(319, 190), 1);
}

TEST_F(Graphics, PutImageTouchesOnlyItsPixelsAtEveryOffset) {
    const ScreenImage white = filledImage(88, 52, 3);
    for (int x : {44, 45, 46, 47}) {
        // 0x55 is colour 1 in all four pixels, so white changes every byte it touches, even one it
        // covers only in part.
        pc::cgaScreen().memory.fill(0x55);
        const auto before = pc::cgaScreen().memory;
        putImage(x, 21, white, PutMode::CopyPut);
        // 88 pixels fill 22 bytes when x is a multiple of 4; at 45 to 47 they straddle one more.
        EXPECT_EQ(changedBytes(before, 21), x == 44 ? 22 : 23) << x;
        // The 52 lines of the picture are rows 21 to 72, so the rows on either side must be
        // untouched.
        EXPECT_EQ(changedBytes(before, 20), 0);
        EXPECT_EQ(changedBytes(before, 73), 0);
        for (int px = 40; px < 140; ++px)
            ASSERT_EQ(pc::cgaPixel(px, 72), px >= x && px < x + 88 ? 3 : 1) << "x " << x << " pixel " << px;
    }
    // 49 pixels at x = 8: twelve whole bytes and the first pixel of the next.
    pc::cgaScreen().memory.fill(0);
    ScreenImage narrow = filledImage(49, 3, 3);
    putImage(8, 100, narrow, PutMode::CopyPut);
    const uint8_t* row = memory() + pc::cgaRowStart(100);
    for (int i = 2; i < 14; ++i) EXPECT_EQ(row[i], 0xFF) << i;
    EXPECT_EQ(row[14], 0xC0);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[15], 0);
}

TEST_F(Graphics, TheFiveRasterModes) {
    // Source pixels 0 1 2 3 over destination rows of each colour.
    ScreenImage source{4, 1, {0x1B}};
    // Each function gives the colour expected from destination d and source s. CopyPut and
    // InvertPut ignore d; the source byte 0x1B is the pixels 0, 1, 2, 3.
    const struct {
        PutMode mode;
        int (*apply)(int, int);
    } cases[] = {
        {PutMode::CopyPut, [](int, int s) { return s; }},      {PutMode::InvertPut, [](int, int s) { return 3 - s; }},
        {PutMode::XorPut, [](int d, int s) { return d ^ s; }}, {PutMode::AndPut, [](int d, int s) { return d & s; }},
        {PutMode::OrPut, [](int d, int s) { return d | s; }},
    };
    for (const auto& c : cases)
        for (int offset = 0; offset < 4; ++offset)
            for (int d = 0; d < 4; ++d) {
                clearScreen();
                drawBox(0, 10, 319, 10, static_cast<uint8_t>(d), true);
                putImage(20 + offset, 10, source, c.mode);
                // Looks at the pixels around the image too. With offset 3 the source covers x 23
                // to 26, and where s falls outside 0 to 3 the destination colour must survive.
                for (int x = 16; x < 32; ++x) {
                    const int s = x - 20 - offset;
                    const int expected = s >= 0 && s < 4 ? c.apply(d, s) : d;
                    ASSERT_EQ(pc::cgaPixel(x, 10), expected)
                        << "mode " << int(c.mode) << " offset " << offset << " d " << d << " x " << x;
                }
            }
}

TEST_F(Graphics, XorTwiceRestoresTheScreen) {
    // Colours the even columns only, so the XOR meets both 1 and 0: 1 ^ 3 = 2 at x 54 and 0 ^ 3 =
    // 3 at x 55. Column 52 lies just left of the image and keeps its 1.
    for (int y = 30; y < 60; ++y)
        for (int x = 50; x < 100; x += 2) drawBox(x, y, x, y, 1, true);
    const auto before = pc::cgaScreen().memory;
    const ScreenImage all = filledImage(40, 20, 3);
    putImage(53, 35, all, PutMode::XorPut);
    EXPECT_EQ(pc::cgaPixel(54, 40), 2);  // cyan became red
    EXPECT_EQ(pc::cgaPixel(55, 40), 3);  // black became white
    EXPECT_EQ(pc::cgaPixel(52, 40), 1);
    putImage(53, 35, all, PutMode::XorPut);
    EXPECT_EQ(pc::cgaScreen().memory, before);
}

TEST_F(Graphics, ExpandBitmapDoublesEveryBit) {
    const uint8_t source[2] = {0xA5, 0x0F};
    uint8_t out[4] = {};
    // The last argument counts source bytes, and the output takes twice as many. 0xA5 is 1010
    // 0101, which widens to 11001100 and 00110011.
    expandBitmap(source, out, 2);
    EXPECT_EQ(out[0], 0xCC);
    EXPECT_EQ(out[1], 0x33);
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0xFF);
}

TEST_F(Graphics, TextPositionsWrapsAndNewLines) {
    const std::string block = "\xDB";
    const struct {
        int length;
        int x;
    } centred[] = {{22, 72}, {37, 12}, {1, 156}, {40, 0}};
    // A line of n characters starts at 160 - 4 * n, so 22 characters start at 72. Forty fill the
    // row exactly and leave the text position at 320: the wrap waits for a further character.
    for (const auto& c : centred) {
        clearScreen();
        writeCentred(100, std::string(c.length, '\xDB'));
        EXPECT_EQ(pc::cgaPixel(c.x - 1, 100), 0) << c.length;
        EXPECT_EQ(pc::cgaPixel(c.x, 100), 3) << c.length;
        EXPECT_EQ(textX(), c.x + 8 * c.length);
    }
    clearScreen();
    // The first block fills x 312 to 319; the second no longer fits and goes to x 0, eight rows
    // down.
    drawTextAt(312, 40, block + block);
    EXPECT_EQ(pc::cgaPixel(319, 47), 3);
    EXPECT_EQ(pc::cgaPixel(0, 48), 3);
    EXPECT_EQ(pc::cgaPixel(7, 55), 3);
    EXPECT_EQ(textX(), 8);
    EXPECT_EQ(textY(), 48);
    clearScreen();
    // A zero character starts a new line at x 0, y 68. It is added as a counted string because a
    // literal would end at it.
    drawTextAt(100, 60, block + std::string(1, '\0') + block);
    EXPECT_EQ(pc::cgaPixel(100, 60), 3);
    EXPECT_EQ(pc::cgaPixel(108, 60), 0);
    EXPECT_EQ(pc::cgaPixel(0, 68), 3);
    // Text is drawn in the colours set, background included.
    setTextColours(2, 1);
    drawTextAt(0, 150, "\xDF");  // upper half block
    EXPECT_EQ(pc::cgaPixel(3, 150), 2);
    EXPECT_EQ(pc::cgaPixel(3, 157), 1);
    // Below the screen nothing is written.
    drawTextAt(0, 196, "AB");
    drawTextAt(0, 250, "AB");
}

TEST_F(Graphics, TheGlyphSheet) {
    setTextColours(3, 0);
    std::string all;
    // Starts at 1 because character 0 is a line break. At 40 to a row the 255 characters need
    // seven rows, 56 pixels, so the inverse sheet at y 64 does not overlap the first.
    for (int c = 1; c <= 255; ++c) all += static_cast<char>(c);
    drawTextAt(0, 0, all);
    setTextColours(0, 3);
    drawTextAt(0, 64, all);
    testing::expectGolden("glyph_sheet.pgm");
}

TEST_F(Graphics, ShadowBoxAndPanel) {
    setTextColours(3, 2);
    // Border 2 and face 3 come from the arguments. The shadow must be 1, a colour found neither in
    // the arguments nor in the text colours.
    drawShadowBox(10, 10, 50, 30, 0, 2, 3);
    EXPECT_EQ(pc::cgaPixel(10, 10), 2);  // border
    EXPECT_EQ(pc::cgaPixel(20, 20), 3);  // face
    EXPECT_EQ(pc::cgaPixel(49, 20), 1);  // shadow one right
    EXPECT_EQ(pc::cgaPixel(50, 20), 1);  // and two right
    EXPECT_EQ(pc::cgaPixel(30, 30), 1);
    // The given point lies inside the frame, whose outer line is checked three pixels left and
    // five up from it.
    drawPanel(60, 6, 2, 1);
    EXPECT_EQ(pc::cgaPixel(57, 1), 3);    // frame in the foreground
    EXPECT_EQ(pc::cgaPixel(59, 3), 3);    // inner frame
    EXPECT_EQ(pc::cgaPixel(100, 10), 2);  // face in the background
}

}  // namespace
}  // namespace psgallery
