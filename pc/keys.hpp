// BIOS key words of the keys the programs use, and the US-layout scan codes
// of the typing keys. Scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>

namespace pc::key {

constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Backspace = 0x0E08;
constexpr uint16_t Tab = 0x0F09;
constexpr uint16_t ShiftTab = 0x0F00;
constexpr uint16_t Space = 0x3920;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t F3 = 0x3D00;
constexpr uint16_t F4 = 0x3E00;
constexpr uint16_t F5 = 0x3F00;
constexpr uint16_t F6 = 0x4000;
constexpr uint16_t F7 = 0x4100;
constexpr uint16_t F8 = 0x4200;
constexpr uint16_t F9 = 0x4300;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Centre = 0x4C00;  // keypad 5 without Num Lock
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t Ins = 0x5200;
constexpr uint16_t Del = 0x5300;
constexpr uint16_t CtrlLeft = 0x7300;
constexpr uint16_t CtrlRight = 0x7400;
constexpr uint16_t CtrlEnd = 0x7500;
constexpr uint16_t CtrlPgDn = 0x7600;
constexpr uint16_t CtrlHome = 0x7700;
constexpr uint16_t CtrlPgUp = 0x8400;

// Keypad with Num Lock on: the digit keeps the keypad's scan code.
constexpr uint16_t keypadDigit(int digit) {
    constexpr uint8_t scan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    return static_cast<uint16_t>((scan[digit] << 8) | ('0' + digit));
}
constexpr uint16_t KeypadDot = 0x532E;
// The enhanced keyboard's word for keypad Enter; the backends give plain
// Enter (1C0Dh), as the BIOS's ordinary key read does.
constexpr uint16_t KeypadEnter = 0xE00D;
constexpr uint16_t KeypadPlus = 0x4E2B;
constexpr uint16_t KeypadMinus = 0x4A2D;
constexpr uint16_t KeypadStar = 0x372A;

// The key word a US keyboard gives for a printable ASCII character or one of
// the control characters Enter, Esc, Backspace and Tab; 0 for anything else.
uint16_t forChar(uint8_t ch);
// Ctrl with a letter: scan code of the letter, character 1..26.
uint16_t ctrlLetter(char letter);
// Alt with a letter: scan code of the letter, character 0.
uint16_t altLetter(char letter);

}  // namespace pc::key
