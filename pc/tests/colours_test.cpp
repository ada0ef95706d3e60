#include "pc/terminal/colours.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::terminal::ColourDepth;
using pc::terminal::Look;
using pc::terminal::lookOf;
using pc::terminal::terminalColour;

TEST(Colours, DepthFollowsTheTerminalAndNoColour) {
    EXPECT_EQ(pc::terminal::depthFor(256, false), ColourDepth::Full256);
    EXPECT_EQ(pc::terminal::depthFor(88, false), ColourDepth::Sixteen);
    EXPECT_EQ(pc::terminal::depthFor(16, false), ColourDepth::Sixteen);
    EXPECT_EQ(pc::terminal::depthFor(8, false), ColourDepth::Eight);
    EXPECT_EQ(pc::terminal::depthFor(2, false), ColourDepth::Monochrome);
    EXPECT_EQ(pc::terminal::depthFor(-1, false), ColourDepth::Monochrome);
    EXPECT_EQ(pc::terminal::depthFor(256, true), ColourDepth::Monochrome);
}

TEST(Colours, PcPaletteOnEachDepth) {
    // 256 colours: the nearest fixed entries, so brown is AF5F00, not yellow.
    EXPECT_EQ(terminalColour(6, ColourDepth::Full256), 130);
    EXPECT_EQ(terminalColour(1, ColourDepth::Full256), 19);    // 0000AF
    EXPECT_EQ(terminalColour(7, ColourDepth::Full256), 248);   // grey A8A8A8
    EXPECT_EQ(terminalColour(8, ColourDepth::Full256), 240);   // grey 585858
    EXPECT_EQ(terminalColour(14, ColourDepth::Full256), 227);  // FFFF5F
    EXPECT_EQ(terminalColour(0, ColourDepth::Full256), 16);
    EXPECT_EQ(terminalColour(15, ColourDepth::Full256), 231);
    // 16 colours: red and blue swap places.
    EXPECT_EQ(terminalColour(1, ColourDepth::Sixteen), 4);
    EXPECT_EQ(terminalColour(4, ColourDepth::Sixteen), 1);
    EXPECT_EQ(terminalColour(6, ColourDepth::Sixteen), 3);
    EXPECT_EQ(terminalColour(9, ColourDepth::Sixteen), 12);
    EXPECT_EQ(terminalColour(14, ColourDepth::Sixteen), 11);
}

TEST(Colours, AttributesOnEightColoursAndMonochrome) {
    // Yellow on blue with eight colours: brown's slot in bold.
    Look yellowOnBlue = lookOf(0x1E, ColourDepth::Eight);
    EXPECT_EQ(yellowOnBlue.foreground, 3);
    EXPECT_EQ(yellowOnBlue.background, 4);
    EXPECT_TRUE(yellowOnBlue.bold);
    EXPECT_FALSE(lookOf(0x1E, ColourDepth::Full256).bold);
    EXPECT_TRUE(lookOf(0xCE, ColourDepth::Full256).blink);
    EXPECT_EQ(lookOf(0xCE, ColourDepth::Full256).background, terminalColour(4, ColourDepth::Full256));

    const Look reverse = lookOf(0x70, ColourDepth::Monochrome);
    EXPECT_TRUE(reverse.reverse);
    EXPECT_FALSE(reverse.invisible);
    EXPECT_TRUE(lookOf(0x01, ColourDepth::Monochrome).underline);
    EXPECT_TRUE(lookOf(0x09, ColourDepth::Monochrome).underline);
    EXPECT_TRUE(lookOf(0x0F, ColourDepth::Monochrome).bold);
    EXPECT_TRUE(lookOf(0x00, ColourDepth::Monochrome).invisible);
    EXPECT_TRUE(lookOf(0x87, ColourDepth::Monochrome).blink);
    EXPECT_EQ(lookOf(0x07, ColourDepth::Monochrome), (Look{-1, -1}));
}

// Every attribute, with and without blink: readable exactly when foreground
// and background differ, so no text vanishes without colours.
TEST(Colours, MonochromeKeepsEveryAttributeReadable) {
    for (bool canBlink : {true, false}) {
        for (int a = 0; a < 256; ++a) {
            const auto attr = static_cast<uint8_t>(a);
            const int fg = a & 0x0F;
            const int bg = canBlink ? (a >> 4) & 7 : a >> 4;
            const Look look = lookOf(attr, ColourDepth::Monochrome, canBlink);
            SCOPED_TRACE(testing::Message() << "attribute " << std::hex << a << (canBlink ? " blink" : " no blink"));
            EXPECT_EQ(look.invisible, fg == bg);
            EXPECT_EQ(look.bold, fg >= 8 || bg == 6);  // brown is bold
            EXPECT_EQ(look.blink, canBlink && a >= 0x80);
            if (bg <= 7) {
                EXPECT_EQ(look.reverse, bg == 7);  // of the dark eight only light grey
            }
        }
    }
    struct Row {
        uint8_t attr;
        bool canBlink;
        Look look;  // foreground, background, bold, blink, underline, reverse, invisible
    };
    const Row rows[] = {
        {0x7F, true, {-1, -1, true, false, false, true, false}},    // white on grey: the report
        {0x70, true, {-1, -1, false, false, false, true, false}},   // black on grey
        {0x77, true, {-1, -1, false, false, false, true, true}},    // grey on grey
        {0x1E, true, {-1, -1, true, false, true, false, false}},    // yellow on blue
        {0x01, true, {-1, -1, false, false, true, false, false}},   // blue on black underlined
        {0xA0, true, {-1, -1, false, true, false, false, false}},   // black on green, blinking
        {0xA0, false, {-1, -1, false, false, false, true, false}},  // black on light green
        {0xF7, false, {-1, -1, false, false, false, true, false}},  // grey on white
        {0x8F, false, {-1, -1, true, false, false, false, false}},  // white on dark grey
        {0x99, false, {-1, -1, true, false, true, false, true}},    // light blue on light blue
        {0x40, true, {-1, -1, false, false, false, false, false}},  // a red chip: plain
        {0x10, true, {-1, -1, false, false, true, false, false}},   // a blue chip: underlined
        {0x60, true, {-1, -1, true, false, true, false, false}},    // a brown chip: bold, underlined
        {0x71, true, {-1, -1, false, false, true, true, false}},    // a key name on a key line
    };
    for (const Row& r : rows)
        EXPECT_EQ(lookOf(r.attr, ColourDepth::Monochrome, r.canBlink), r.look) << std::hex << int(r.attr);
}

// What colour tells apart on dealright's betting screen stays apart without
// it: the chips, the chip labels of its help, a key line's names and text.
TEST(Colours, MonochromeKeepsMeaningfulColoursApart) {
    const std::vector<std::vector<uint8_t>> apart{
        {0x70, 0x40, 0x10, 0x60},  // white, red, blue, brown chips
        {0x70, 0x47, 0x17, 0x67},  // the labels " white = $1 " .. " brown = $100 "
        {0x70, 0x71},              // a key line: text, key names
    };
    for (const auto& attrs : apart) {
        for (size_t i = 0; i < attrs.size(); ++i)
            for (size_t j = i + 1; j < attrs.size(); ++j)
                EXPECT_NE(lookOf(attrs[i], ColourDepth::Monochrome), lookOf(attrs[j], ColourDepth::Monochrome))
                    << std::hex << int(attrs[i]) << " and " << int(attrs[j]);
    }
}

// Without blink, bit 7 brightens the background in colour as well.
TEST(Colours, NoBlinkGivesABrightBackground) {
    const Look seat = lookOf(0xA0, ColourDepth::Full256, false);
    EXPECT_FALSE(seat.blink);
    EXPECT_EQ(seat.background, terminalColour(10, ColourDepth::Full256));
    EXPECT_EQ(seat.foreground, terminalColour(0, ColourDepth::Full256));
    EXPECT_EQ(lookOf(0xA0, ColourDepth::Sixteen, false).background, 10);
    EXPECT_EQ(lookOf(0xA0, ColourDepth::Eight, false).background, 2);  // no bright backgrounds there
    EXPECT_TRUE(lookOf(0xA0, ColourDepth::Full256, true).blink);
    EXPECT_EQ(lookOf(0xA0, ColourDepth::Full256, true).background, terminalColour(2, ColourDepth::Full256));
}

}  // namespace
