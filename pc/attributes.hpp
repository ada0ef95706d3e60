// Text attributes: the 16 colours of the PC palette by name, and the
// attribute byte they make (foreground low nibble, background bits 4-6,
// bit 7 blink).
#pragma once

#include <cstdint>

namespace pc::colour {

constexpr uint8_t Black = 0;
constexpr uint8_t Blue = 1;
constexpr uint8_t Green = 2;
constexpr uint8_t Cyan = 3;
constexpr uint8_t Red = 4;
constexpr uint8_t Magenta = 5;
constexpr uint8_t Brown = 6;
constexpr uint8_t LightGrey = 7;
constexpr uint8_t DarkGrey = 8;
constexpr uint8_t LightBlue = 9;
constexpr uint8_t LightGreen = 10;
constexpr uint8_t LightCyan = 11;
constexpr uint8_t LightRed = 12;
constexpr uint8_t LightMagenta = 13;
constexpr uint8_t Yellow = 14;
constexpr uint8_t White = 15;

constexpr uint8_t Blink = 0x80;

constexpr uint8_t attribute(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>((background & 0x07) << 4 | (foreground & 0x0F));
}
constexpr uint8_t foregroundOf(uint8_t attr) { return attr & 0x0F; }
constexpr uint8_t backgroundOf(uint8_t attr) { return (attr >> 4) & 0x07; }

// The looks of the monochrome adapter, as the attributes that give them.
namespace mono {
constexpr uint8_t Normal = attribute(LightGrey, Black);
constexpr uint8_t Bright = attribute(White, Black);
constexpr uint8_t Reverse = attribute(Black, LightGrey);
}  // namespace mono

}  // namespace pc::colour
