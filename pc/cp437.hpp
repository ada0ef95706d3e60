// Code page 437 and Unicode, both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::cp437 {

// The glyph of a byte as Unicode; 0 and 255 are blanks, 1..31 and 127 the
// PC's symbols.
char32_t toUnicode(uint8_t ch);
// The same as UTF-8 bytes.
std::string_view toUtf8(uint8_t ch);
// The CP437 byte of a code point, or 0 when the code page has none.
uint8_t fromUnicode(char32_t cp);
// A whole CP437 text as UTF-8.
std::string textToUtf8(std::string_view cp437Text);
// A UTF-8 text turned into CP437; bytes that are not valid UTF-8 of a CP437
// character become '?'. Plain ASCII passes through unchanged.
std::string textFromUtf8(std::string_view utf8);

}  // namespace pc::cp437
