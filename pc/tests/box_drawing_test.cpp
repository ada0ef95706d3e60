/*
 * Converts each box-drawing constant from its CP437 byte to UTF-8 and compares it with the glyph
 * written beside it, in one table that a single loop walks.
 */
#include "pc/box_drawing.hpp"

#include <gtest/gtest.h>

#include "pc/cp437.hpp"

namespace {

// Each name against the glyph it must show, so a wrong byte reads at once.
TEST(BoxDrawing, EachNameIsItsGlyph) {
    namespace b = pc::box;
    // The glyph is a UTF-8 string because the CP437 byte stands for a character of several bytes
    // there: U+2500 is three.
    struct Case {
        uint8_t ch;
        const char* glyph;
    };
    const Case cases[] = {
        {b::SingleTopLeft, "┌"},
        {b::SingleHorizontal, "─"},
        {b::SingleTopRight, "┐"},
        {b::SingleVertical, "│"},
        {b::SingleBottomLeft, "└"},
        {b::SingleBottomRight, "┘"},
        {b::SingleTeeRight, "├"},
        {b::SingleTeeLeft, "┤"},
        {b::SingleTeeDown, "┬"},
        {b::SingleTeeUp, "┴"},
        {b::SingleCross, "┼"},
        {b::DoubleTopLeft, "╔"},
        {b::DoubleHorizontal, "═"},
        {b::DoubleTopRight, "╗"},
        {b::DoubleVertical, "║"},
        {b::DoubleBottomLeft, "╚"},
        {b::DoubleBottomRight, "╝"},
        {b::DoubleTeeRight, "╠"},
        {b::DoubleTeeLeft, "╣"},
        {b::DoubleTeeDown, "╦"},
        {b::DoubleTeeUp, "╩"},
        {b::DoubleCross, "╬"},
        {b::DoubleVerticalTopLeft, "╓"},
        {b::DoubleVerticalTopRight, "╖"},
        {b::DoubleVerticalBottomLeft, "╙"},
        {b::DoubleVerticalBottomRight, "╜"},
        {b::DoubleHorizontalTopLeft, "╒"},
        {b::DoubleHorizontalTopRight, "╕"},
        {b::DoubleHorizontalBottomLeft, "╘"},
        {b::DoubleHorizontalBottomRight, "╛"},
        {b::FullBlock, "█"},
        {b::LowerHalfBlock, "▄"},
        {b::LeftHalfBlock, "▌"},
        {b::RightHalfBlock, "▐"},
        {b::UpperHalfBlock, "▀"},
        {b::LightShade, "░"},
        {b::MediumShade, "▒"},
        {b::DarkShade, "▓"},
        {b::RightPointer, "►"},
        {b::UpTriangle, "▲"},
        {b::DownTriangle, "▼"},
    };
    // EXPECT, not ASSERT, so one run reports every wrong row. The byte is cast to int because a
    // uint8_t would be streamed as a character; for the single horizontal line the message ends in
    // 196.
    for (const Case& c : cases) EXPECT_EQ(pc::cp437::toUtf8(c.ch), c.glyph) << static_cast<int>(c.ch);
}

}  // namespace
