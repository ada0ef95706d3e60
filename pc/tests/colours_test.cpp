#include "pc/terminal/colours.hpp"

#include <gtest/gtest.h>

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

}  // namespace
