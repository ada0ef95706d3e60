#include "pc/terminal/key_parser.hpp"
#include "pc/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::terminal::InputEvent;
using pc::terminal::KeyParser;

// Every byte at time 0, then the clock moves on far enough to end a lone Esc.
std::vector<uint16_t> keyWords(const std::string& bytes) {
    KeyParser parser;
    std::vector<InputEvent> events;
    for (char c : bytes) pc::terminal::feed(parser, static_cast<uint8_t>(c), 0, events);
    pc::terminal::timeout(parser, 1000, events);
    std::vector<uint16_t> words;
    for (const InputEvent& e : events) {
        EXPECT_EQ(e.kind, InputEvent::Kind::Key) << "for " << bytes;
        words.push_back(e.keyWord);
    }
    return words;
}

struct Case {
    const char* bytes;
    std::vector<uint16_t> words;
};

TEST(KeyParser, TranslatesTerminalBytesToBiosKeyWords) {
    namespace k = pc::key;
    const Case cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"1", {0x0231}},
        {"!", {0x0221}},
        {" ", {k::Space}},
        {"/", {0x352F}},
        {"ab", {0x1E61, 0x3062}},
        {"\r", {k::Enter}},
        {"\n", {k::Enter}},
        {"\x7f", {k::Backspace}},
        {"\b", {k::Backspace}},
        {"\t", {k::Tab}},
        {"\x1b[Z", {k::ShiftTab}},
        {"\x1b", {k::Esc}},
        {"\x1b\x1b", {k::Esc, k::Esc}},
        // function keys as xterm, rxvt and the Linux console send them
        {"\x1bOP", {k::F1}},
        {"\x1b[11~", {k::F1}},
        {"\x1b[[A", {k::F1}},
        {"\x1bOS", {k::F4}},
        {"\x1b[15~", {k::F5}},
        {"\x1b[[E", {k::F5}},
        {"\x1b[17~", {k::F6}},
        {"\x1b[21~", {k::F10}},
        {"\x1b[1;2P", {0x5400}},
        {"\x1b[21;5~", {0x6700}},
        // cursor and editing keys, normal and application mode
        {"\x1b[A", {k::Up}},
        {"\x1bOA", {k::Up}},
        {"\x1b[B", {k::Down}},
        {"\x1b[D", {k::Left}},
        {"\x1b[C", {k::Right}},
        {"\x1b[H", {k::Home}},
        {"\x1bOH", {k::Home}},
        {"\x1b[1~", {k::Home}},
        {"\x1b[7~", {k::Home}},
        {"\x1b[F", {k::End}},
        {"\x1bOF", {k::End}},
        {"\x1b[4~", {k::End}},
        {"\x1b[8~", {k::End}},
        {"\x1b[5~", {k::PgUp}},
        {"\x1b[6~", {k::PgDn}},
        {"\x1b[2~", {k::Ins}},
        {"\x1b[3~", {k::Del}},
        {"\x1b[1;2A", {k::Up}},
        // with Ctrl
        {"\x1b[1;5F", {k::CtrlEnd}},
        {"\x1b[8^", {k::CtrlEnd}},
        {"\x1b[1;5H", {k::CtrlHome}},
        {"\x1b[5;5~", {k::CtrlPgUp}},
        {"\x1b[6;5~", {k::CtrlPgDn}},
        {"\x1b[1;5D", {k::CtrlLeft}},
        {"\x1b[1;5C", {k::CtrlRight}},
        {"\x1bOd", {k::CtrlLeft}},
        {"\x1b[1;5A", {0x8D00}},
        // the keypad in application mode: Num Lock digits keep their scan codes
        {"\x1bOx", {0x4838}},
        {"\x1bOr", {0x5032}},
        {"\x1bOp", {0x5230}},
        {"\x1bOu", {0x4C35}},
        {"\x1bOn", {k::KeypadDot}},
        {"\x1bOM", {k::Enter}},
        {"\x1bOk", {k::KeypadPlus}},
        {"\x1bOm", {k::KeypadMinus}},
        {"\x1bOj", {k::KeypadStar}},
        {"\x1bOo", {0x352F}},
        {"\x1bOE", {k::Centre}},
        {"\x1b[E", {k::Centre}},
        // Ctrl and Alt with letters
        {"\x01", {0x1E01}},
        {"\x1a", {0x2C1A}},
        {"\x1bx", {0x2D00}},
        {"\x1b"
         "1",
         {0x7800}},
        {"\x1b,", {k::Esc, 0x332C}},
        // UTF-8 of a CP437 character, and what is no key at all
        {"\xc3\xa9", {0x0082}},
        {"\xe2\x94\x80", {0x00C4}},
        {"\xe2\x82\xac", {}},
        {"\xff", {}},
        {"\xe0\x83\xa9", {}},
        {"\xc3"
         "a",
         {0x1E61}},
        {"\xe2\xc3\xa9", {0x0082}},
        {"\x1b[200~", {}},
        {"\x1b[I", {}},
        {"\x1b[", {}},
        {"\x1b[1;5", {}},
        // The terminal's answers to queries that come late: no keys
        {"\x1b[?62;22c", {}},
        {"\x1b[>1;10;0c", {}},
        {"\x1b[6;16;8t", {}},
        {"\x1b_Gi=31;OK\x1b\\a", {0x1E61}},
        {"\x1b_Gi=31;OK\x07"
         "a",
         {0x1E61}},
        {"\x1b_Gi=31;OK\x1b[A", {k::Up}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyWords(c.bytes), c.words) << "bytes: " << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyParser, LoneEscIsDecidedByTheClock) {
    const uint32_t d = pc::terminal::escapeDelayMs;
    ASSERT_LE(d, 50u) << "Esc must answer within 50 ms";
    std::vector<InputEvent> out;

    // The rest of a sequence just inside the delay still belongs to it.
    KeyParser p;
    pc::terminal::feed(p, 0x1B, 1000, out);
    EXPECT_EQ(pc::terminal::msUntilTimeout(p, 1010), static_cast<int32_t>(d - 10));
    pc::terminal::timeout(p, 1000 + d - 1, out);
    EXPECT_TRUE(out.empty());
    pc::terminal::feed(p, '[', 1000 + d - 1, out);
    pc::terminal::feed(p, 'A', 1000 + d - 1, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].keyWord, pc::key::Up);
    EXPECT_EQ(pc::terminal::msUntilTimeout(p, 2000), -1);

    // At the delay the Esc is a key of its own, with or without timeout().
    out.clear();
    pc::terminal::feed(p, 0x1B, 3000, out);
    pc::terminal::timeout(p, 3000 + d, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].keyWord, pc::key::Esc);

    out.clear();
    pc::terminal::feed(p, 0x1B, 4000, out);
    pc::terminal::feed(p, 'x', 4000 + d, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].keyWord, pc::key::Esc);
    EXPECT_EQ(out[1].keyWord, 0x2D78);

    // A sequence cut short is dropped and the next key comes through.
    out.clear();
    pc::terminal::feed(p, 0x1B, 5000, out);
    pc::terminal::feed(p, '[', 5000, out);
    pc::terminal::feed(p, '1', 5000, out);
    pc::terminal::feed(p, 'a', 5000 + d, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].keyWord, 0x1E61);
}

TEST(KeyParser, EscDelayFromTheEnvironment) {
    struct DelayCase {
        const char* value;
        uint32_t ms;
    };
    const DelayCase cases[] = {
        {nullptr, 40},  {"", 40},       {"25", 25},
        {"100", 100},   {"0", 5},       {"3", 5},
        {"1000", 1000}, {"1001", 1000}, {"99999999999999999999", 1000},
        {"-5", 40},     {"20ms", 40},   {" 20", 40},
        {"abc", 40},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(pc::terminal::escapeDelayFrom(c.value), c.ms) << (c.value == nullptr ? "(unset)" : c.value);

    // A longer delay keeps a slow sequence whole and Esc waits for it.
    KeyParser p;
    p.escapeDelay = 200;
    std::vector<InputEvent> out;
    pc::terminal::feed(p, 0x1B, 1000, out);
    pc::terminal::timeout(p, 1150, out);
    EXPECT_EQ(pc::terminal::msUntilTimeout(p, 1150), 50);
    pc::terminal::feed(p, '[', 1150, out);
    pc::terminal::feed(p, 'B', 1150, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].keyWord, pc::key::Down);
    pc::terminal::feed(p, 0x1B, 2000, out);
    pc::terminal::timeout(p, 2200, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].keyWord, pc::key::Esc);
}

TEST(KeyParser, MouseReportsGiveButtonsAndCell) {
    KeyParser p;
    std::vector<InputEvent> out;
    auto send = [&](const std::string& bytes) {
        out.clear();
        for (char c : bytes) pc::terminal::feed(p, static_cast<uint8_t>(c), 0, out);
        EXPECT_EQ(out.size(), 1u) << bytes;
        return out.empty() ? InputEvent{} : out[0];
    };
    auto mouse = [](uint8_t buttons, int16_t x, int16_t y) {
        return InputEvent{InputEvent::Kind::Mouse, 0, buttons, x, y};
    };
    EXPECT_EQ(send("\x1b[<35;20;10M"), mouse(0, 19, 9));  // motion, no button
    EXPECT_EQ(send("\x1b[<0;11;6M"), mouse(1, 10, 5));    // left down
    EXPECT_EQ(send("\x1b[<2;11;6M"), mouse(3, 10, 5));    // right down too
    EXPECT_EQ(send("\x1b[<32;12;6M"), mouse(3, 11, 5));   // dragging
    EXPECT_EQ(send("\x1b[<0;12;6m"), mouse(2, 11, 5));    // left up
    EXPECT_EQ(send("\x1b[<2;12;6m"), mouse(0, 11, 5));    // right up
    EXPECT_EQ(send("\x1b[<64;12;6M"), mouse(0, 11, 5));   // wheel: no button
    // The old encoding: bytes offset by 32, release without a button.
    EXPECT_EQ(send(std::string("\x1b[M") + char(32 + 2) + char(32 + 1) + char(32 + 25)), mouse(2, 0, 24));
    EXPECT_EQ(send(std::string("\x1b[M") + char(32 + 3) + char(32 + 1) + char(32 + 25)), mouse(0, 0, 24));
}

}  // namespace
