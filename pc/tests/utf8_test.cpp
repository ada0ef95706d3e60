/*
 * Tests strict UTF-8 decoding against a table of byte strings, then at positions inside a text,
 * then as a round trip with append. The table covers the lowest and highest code point of each
 * length and the ways a sequence can be malformed or cut short. Invalid and Incomplete are kept
 * apart, because only an incomplete sequence can be completed by more bytes.
 */
#include "pc/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::utf8::Decoded;
using pc::utf8::Status;

// An expected value of {} is the default Decoded: Invalid, code point 0, length 1. The bytes are a
// std::string so that a NUL can be one of them.
struct Case {
    const char* name;
    std::string bytes;
    Decoded expected;
};

// The second byte is checked against its lead's range before the end of the text matters. ED A0 is
// therefore Invalid, since ED allows only 80 to 9F, while E2 80 passes and is Incomplete with 2
// bytes there.
const Case cases[] = {
    {"ascii", "A", {Status::Valid, U'A', 1}},
    {"nul", std::string(1, '\0'), {Status::Valid, 0, 1}},
    {"two bytes, lowest", "\xC2\x80", {Status::Valid, 0x80, 2}},
    {"two bytes, e acute", "\xC3\xA9z", {Status::Valid, 0xE9, 2}},
    {"two bytes, highest", "\xDF\xBF", {Status::Valid, 0x7FF, 2}},
    {"three bytes, lowest", "\xE0\xA0\x80", {Status::Valid, 0x800, 3}},
    {"three bytes, right quote", "\xE2\x80\x99", {Status::Valid, 0x2019, 3}},
    {"three bytes, below surrogates", "\xED\x9F\xBF", {Status::Valid, 0xD7FF, 3}},
    {"three bytes, above surrogates", "\xEE\x80\x80", {Status::Valid, 0xE000, 3}},
    {"three bytes, highest", "\xEF\xBF\xBF", {Status::Valid, 0xFFFF, 3}},
    {"four bytes, lowest", "\xF0\x90\x80\x80", {Status::Valid, 0x10000, 4}},
    {"four bytes, emoji", "\xF0\x9F\x98\x80", {Status::Valid, 0x1F600, 4}},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", {Status::Valid, 0x10FFFF, 4}},
    // Lead bytes that never start a sequence.
    {"lone continuation", "\x80", {}},
    {"continuation BF", "\xBF\x80", {}},
    {"overlong lead C0", "\xC0\x80", {}},
    {"overlong lead C1", "\xC1\xBF", {}},
    {"lead F5", "\xF5\x80\x80\x80", {}},
    {"lead FF", "\xFF", {}},
    // Overlong, surrogate and out-of-range forms, told by the second byte.
    {"overlong three bytes", "\xE0\x9F\xBF", {}},
    {"surrogate high", "\xED\xA0\x80", {}},
    {"surrogate low", "\xED\xBF\xBF", {}},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", {}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {}},
    // A continuation missing inside the text.
    {"ASCII after a lead", "\xC3z", {}},
    {"lead after a lead", "\xE2\xE2\x80\x99", {}},
    {"third byte not a continuation", "\xE2\x80z", {}},
    {"fourth byte not a continuation", "\xF0\x9F\x98z", {}},
    // The text ends inside a sequence that may still complete.
    {"two-byte lead at the end", "\xC3", {Status::Incomplete, 0, 1}},
    {"three-byte lead at the end", "\xE2", {Status::Incomplete, 0, 1}},
    {"three bytes, two there", "\xE2\x80", {Status::Incomplete, 0, 2}},
    {"four bytes, three there", "\xF0\x9F\x98", {Status::Incomplete, 0, 3}},
    {"four-byte lead at the end", "\xF4", {Status::Incomplete, 0, 1}},
    // A prefix that can never complete is invalid at once.
    {"surrogate prefix at the end", "\xED\xA0", {}},
    {"overlong prefix at the end", "\xE0\x80", {}},
    {"out-of-range prefix at the end", "\xF4\x90", {}},
};

TEST(Utf8, DecodesTheTableOfByteStrings) {
    for (const Case& c : cases) {
        // Compares status, code point and length together.
        EXPECT_EQ(pc::utf8::decode(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8, DecodesAtAPosition) {
    // Offsets: 0 is the letter, 1 and 2 the two-byte sequence, 3 and 4 the start of a three-byte
    // one.
    const std::string text = "a\xC3\xA9\xE2\x80";
    EXPECT_EQ(pc::utf8::decode(text, 1), (Decoded{Status::Valid, 0xE9, 2}));
    // Inside a sequence decode does not step back to its lead: a continuation byte is Invalid
    // there.
    EXPECT_EQ(pc::utf8::decode(text, 2), Decoded{});
    EXPECT_EQ(pc::utf8::decode(text, 3), (Decoded{Status::Incomplete, 0, 2}));
}

TEST(Utf8, EncodesWhatItDecodes) {
    // Values on both sides of each change in length (7F/80, 7FF/800, FFFF/10000) and of the
    // surrogate gap. 0x800, for one, becomes E0 A0 80.
    for (const char32_t cp :
         {U'\0', U'A', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xD7FF},
          char32_t{0xE000}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string bytes;
        pc::utf8::append(bytes, cp);
        const Decoded d = pc::utf8::decode(bytes);
        EXPECT_EQ(d.status, Status::Valid) << std::hex << static_cast<uint32_t>(cp);
        EXPECT_EQ(d.codePoint, cp);
        // The string started empty, so its size is the whole sequence.
        EXPECT_EQ(d.length, bytes.size());
    }
    // Both ends of the surrogate range and the first value past the top: encode gives 0 bytes, so
    // append leaves the string as it was.
    for (const char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string bytes;
        pc::utf8::append(bytes, cp);
        EXPECT_TRUE(bytes.empty()) << std::hex << static_cast<uint32_t>(cp);
    }
}

}  // namespace
