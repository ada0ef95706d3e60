// UTF-8, strictly: lead bytes C2..F4, no overlong forms, no surrogates,
// nothing above U+10FFFF. Decoding works at a position of a buffer, so a
// reader can take its input in pieces and a parser can be fed byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::utf8 {

enum class Status : uint8_t {
    Valid,       // a well-formed sequence: codePoint, and length bytes
    Invalid,     // the byte at the position starts no well-formed sequence (length 1)
    Incomplete,  // the buffer ends inside a sequence that more bytes may complete
};

struct Decoded {
    Status status = Status::Invalid;
    char32_t codePoint = 0;
    uint8_t length = 1;  // bytes taken; for Incomplete, the bytes there so far
    bool operator==(const Decoded&) const = default;
};

// The sequence that starts at text[at]; `at` must be inside the text.
// ASCII bytes are Valid sequences of length 1.
Decoded decode(std::string_view text, size_t at = 0);

// The bytes of a code point (1 to 4); 0 for a surrogate or a value above
// U+10FFFF, which have no UTF-8 form.
constexpr int encode(char32_t cp, char (&out)[4]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp > 0x10FFFF) return 0;
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// The code point appended as UTF-8; nothing for one without a UTF-8 form.
void append(std::string& out, char32_t cp);

}  // namespace pc::utf8
