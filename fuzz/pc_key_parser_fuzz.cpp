// Terminal input for the key parser: bytes and the times they arrive.
//   bytes 0-3  the clock when the first byte comes (little-endian), so the
//              millisecond counter also wraps inside a run
//   then the bytes, read from the front; the gap before each byte (0-255
//   ms) is read from the back, 0 once the two meet.
// Every byte goes through feed() as the terminal backend hands it on, with
// timeout() called whenever msUntilTimeout() says the clock has decided,
// as the backend's wait does. Checked after every byte: the parser's state
// stays in bounds, every word is one a PC keyboard gives, mouse reports are
// on the grid, and a due timeout always brings the parser home (else the
// backend's wait would spin). At the end, after a quiet time, nothing may be
// pending, and a plain key and a cursor key must come out as themselves:
// no input wedges the parser.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/keys.hpp"
#include "pc/terminal/key_parser.hpp"

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

using pc::terminal::InputEvent;
using pc::terminal::KeyParser;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "pc_key_parser_fuzz: %s\n", what);
    std::abort();
}

// Scan codes the enhanced BIOS gives with character 0: Ctrl-2, Alt with a
// letter, digit, '-', '=', Enter and Backspace, Shift-Tab, the function keys
// plain and with Shift, Ctrl or Alt, and the cursor block in all four.
constexpr bool extendedScan(uint8_t s) {
    return s == 0x03 || s == 0x0E || s == 0x0F || (s >= 0x10 && s <= 0x19) || s == 0x1C || (s >= 0x1E && s <= 0x26) ||
           (s >= 0x2C && s <= 0x32) || (s >= 0x3B && s <= 0x44) || (s >= 0x47 && s <= 0x53 && s != 0x4A && s != 0x4E) ||
           (s >= 0x54 && s <= 0x71) || (s >= 0x73 && s <= 0x93 && s != 0x90) ||
           (s >= 0x97 && s <= 0xA3 && s != 0x9A && s != 0x9C && s != 0x9E);
}

bool typingWord(uint16_t word) {
    const uint8_t ch = word & 0xFF;
    const uint8_t scan = word >> 8;
    if (scan == 0) return ch >= 0x80;  // a CP437 character typed by its code
    if (ch >= 0x20 && ch < 0x7F && word == pc::key::forChar(ch)) return true;
    if (ch >= 1 && ch <= 26 && word == pc::key::ctrlLetter(static_cast<char>('a' + ch - 1))) return true;
    for (int d = 0; d < 10; ++d)
        if (word == pc::key::keypadDigit(d)) return true;
    switch (word) {
    case pc::key::Enter:
    case pc::key::Esc:
    case pc::key::Backspace:
    case pc::key::Tab:
    case pc::key::KeypadDot:
    case pc::key::KeypadPlus:
    case pc::key::KeypadMinus:
    case pc::key::KeypadStar:
    case 0x2B1C:
    case 0x1B1D:
    case 0x071E:
    case 0x0C1F:  // Ctrl with \ ] 6 -
        return true;
    default: return false;
    }
}

bool validWord(uint16_t word) {
    if ((word & 0xFF) == 0) return extendedScan(static_cast<uint8_t>(word >> 8));
    return typingWord(word);
}

void checkEvents(const std::vector<InputEvent>& events, size_t from) {
    for (size_t i = from; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        if (e.kind == InputEvent::Kind::Key) {
            check(validWord(e.keyWord), "a key word no PC keyboard gives");
        } else {
            check(e.kind == InputEvent::Kind::Mouse, "an event of no kind");
            check(e.buttons <= 7, "mouse buttons beyond the three");
            check(e.x >= 0 && e.x < 10000 && e.y >= 0 && e.y < 10000, "mouse cell off the grid");
        }
    }
}

void checkState(const KeyParser& p, uint32_t now) {
    check(p.bodyLength <= sizeof p.body, "sequence body overrun");
    check(p.x10Count < 3, "old-style mouse report overrun");
    check(p.utf8Length < sizeof p.utf8, "UTF-8 sequence overrun");
    const int32_t wait = pc::terminal::msUntilTimeout(p, now);
    if (p.state == KeyParser::State::Ground) check(wait == -1, "a wait with nothing pending");
    else check(wait >= 0 && wait <= static_cast<int32_t>(pc::terminal::escapeDelayMs), "a wait out of range");
}

// The backend's wait: once the clock has decided, timeout() must settle it.
void settleIfDue(KeyParser& p, uint32_t now, std::vector<InputEvent>& events) {
    if (pc::terminal::msUntilTimeout(p, now) != 0) return;
    const size_t before = events.size();
    pc::terminal::timeout(p, now, events);
    checkEvents(events, before);
    check(p.state == KeyParser::State::Ground, "a due timeout left the parser waiting");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t now = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<uint32_t>(data[3]) << 24;
    size_t front = 4;
    size_t back = size;
    KeyParser parser;
    std::vector<InputEvent> events;
    while (front < back) {
        const uint8_t byte = data[front++];
        const uint32_t gap = front < back ? data[--back] : 0;
        // The backend sleeps at most until the timeout is due, then settles it.
        const int32_t wait = pc::terminal::msUntilTimeout(parser, now);
        if (wait >= 0 && static_cast<uint32_t>(wait) <= gap) {
            now += static_cast<uint32_t>(wait);
            settleIfDue(parser, now, events);
            now += gap - static_cast<uint32_t>(wait);
        } else {
            now += gap;
        }
        const size_t before = events.size();
        pc::terminal::feed(parser, byte, now, events);
        checkEvents(events, before);
        checkState(parser, now);
        settleIfDue(parser, now, events);
    }
    // A quiet time decides everything.
    now += pc::terminal::escapeDelayMs;
    settleIfDue(parser, now, events);
    check(parser.state == KeyParser::State::Ground, "input still pending after a quiet time");
    check(pc::terminal::msUntilTimeout(parser, now) == -1, "a wait after a quiet time");
    // And the parser still reads keys.
    events.clear();
    pc::terminal::feed(parser, 'a', now, events);
    for (const uint8_t b : {uint8_t{0x1B}, uint8_t{'['}, uint8_t{'A'}}) pc::terminal::feed(parser, b, now, events);
    check(events.size() == 2 && events[0].keyWord == pc::key::forChar('a') && events[1].keyWord == pc::key::Up,
          "keys after the input are not read as themselves");
    check(parser.state == KeyParser::State::Ground, "a complete key left the parser waiting");
    return 0;
}
