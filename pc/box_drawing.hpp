// The line, block, shade and pointer characters of code page 437 by name:
// facts of the code page, as cp437.hpp's table is. Which of them make a
// program's frames is the program's own choice.
#pragma once

#include <cstdint>

namespace pc::box {

// Single lines: ┌ ─ ┐ │ └ ┘ and the junctions ├ ┤ ┬ ┴ ┼.
constexpr uint8_t SingleTopLeft = 0xDA;
constexpr uint8_t SingleHorizontal = 0xC4;
constexpr uint8_t SingleTopRight = 0xBF;
constexpr uint8_t SingleVertical = 0xB3;
constexpr uint8_t SingleBottomLeft = 0xC0;
constexpr uint8_t SingleBottomRight = 0xD9;
constexpr uint8_t SingleTeeRight = 0xC3;
constexpr uint8_t SingleTeeLeft = 0xB4;
constexpr uint8_t SingleTeeDown = 0xC2;
constexpr uint8_t SingleTeeUp = 0xC1;
constexpr uint8_t SingleCross = 0xC5;

// Double lines: ╔ ═ ╗ ║ ╚ ╝ and the junctions ╠ ╣ ╦ ╩ ╬.
constexpr uint8_t DoubleTopLeft = 0xC9;
constexpr uint8_t DoubleHorizontal = 0xCD;
constexpr uint8_t DoubleTopRight = 0xBB;
constexpr uint8_t DoubleVertical = 0xBA;
constexpr uint8_t DoubleBottomLeft = 0xC8;
constexpr uint8_t DoubleBottomRight = 0xBC;
constexpr uint8_t DoubleTeeRight = 0xCC;
constexpr uint8_t DoubleTeeLeft = 0xB9;
constexpr uint8_t DoubleTeeDown = 0xCB;
constexpr uint8_t DoubleTeeUp = 0xCA;
constexpr uint8_t DoubleCross = 0xCE;

// Corners where only the vertical lines are double: ╓ ╖ ╙ ╜.
constexpr uint8_t DoubleVerticalTopLeft = 0xD6;
constexpr uint8_t DoubleVerticalTopRight = 0xB7;
constexpr uint8_t DoubleVerticalBottomLeft = 0xD3;
constexpr uint8_t DoubleVerticalBottomRight = 0xBD;

// Corners where only the horizontal lines are double: ╒ ╕ ╘ ╛.
constexpr uint8_t DoubleHorizontalTopLeft = 0xD5;
constexpr uint8_t DoubleHorizontalTopRight = 0xB8;
constexpr uint8_t DoubleHorizontalBottomLeft = 0xD4;
constexpr uint8_t DoubleHorizontalBottomRight = 0xBE;

// Blocks and shades: █ ▄ ▌ ▐ ▀ ░ ▒ ▓.
constexpr uint8_t FullBlock = 0xDB;
constexpr uint8_t LowerHalfBlock = 0xDC;
constexpr uint8_t LeftHalfBlock = 0xDD;
constexpr uint8_t RightHalfBlock = 0xDE;
constexpr uint8_t UpperHalfBlock = 0xDF;
constexpr uint8_t LightShade = 0xB0;
constexpr uint8_t MediumShade = 0xB1;
constexpr uint8_t DarkShade = 0xB2;

// Pointers: ► ▲ ▼.
constexpr uint8_t RightPointer = 0x10;
constexpr uint8_t UpTriangle = 0x1E;
constexpr uint8_t DownTriangle = 0x1F;

}  // namespace pc::box
