#include "pc/utf8.hpp"

namespace pc::utf8 {

namespace {

// The range the second byte must fall in after each lead byte; the later
// bytes are plain continuations (80..BF). This is what keeps out overlong
// forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
struct Lead {
    uint8_t length = 0;  // 0: not a lead byte
    uint8_t secondLow = 0x80;
    uint8_t secondHigh = 0xBF;
};

constexpr Lead leadOf(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

constexpr uint8_t leadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};

}  // namespace

Decoded decode(std::string_view text, size_t at) {
    const auto b0 = static_cast<uint8_t>(text[at]);
    if (b0 < 0x80) return {Status::Valid, b0, 1};
    const Lead lead = leadOf(b0);
    if (lead.length == 0) return {};
    char32_t cp = b0 & leadBits[lead.length];
    for (uint8_t k = 1; k < lead.length; ++k) {
        if (at + k >= text.size()) return {Status::Incomplete, 0, k};
        const auto b = static_cast<uint8_t>(text[at + k]);
        const uint8_t low = k == 1 ? lead.secondLow : 0x80;
        const uint8_t high = k == 1 ? lead.secondHigh : 0xBF;
        if (b < low || b > high) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {Status::Valid, cp, lead.length};
}

void append(std::string& out, char32_t cp) {
    char bytes[4] = {};
    out.append(bytes, static_cast<size_t>(encode(cp, bytes)));
}

}  // namespace pc::utf8
