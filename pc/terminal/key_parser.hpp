// Terminal input bytes to BIOS key words and mouse reports, one byte at a
// time. The parser is handed the time with every byte, so it decides a lone
// Esc by the clock alone and a table of raw strings can drive it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::terminal {

// An Esc with nothing after it for this long is the Esc key itself, unless
// ESCDELAY says otherwise.
constexpr uint32_t escapeDelayMs = 40;
constexpr uint32_t escapeDelayMinMs = 5;     // below this a sequence split by the line falls apart
constexpr uint32_t escapeDelayMaxMs = 1000;  // above it Esc feels dead

// The delay an ESCDELAY value (milliseconds) asks for, held to the range
// above; the default when it is unset, empty or not a number.
uint32_t escapeDelayFrom(const char* value);

struct InputEvent {
    enum class Kind : uint8_t { Key, Mouse };
    Kind kind = Kind::Key;
    uint16_t keyWord = 0;
    uint8_t buttons = 0;  // after the report: bit 0 left, bit 1 right, bit 2 middle
    int16_t x = 0;        // terminal cell of the pointer, 0-based
    int16_t y = 0;
    bool operator==(const InputEvent&) const = default;
};

struct KeyParser {
    enum class State : uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, X10Mouse, Utf8, Answer };
    State state = State::Ground;
    uint32_t escapeAt = 0;  // when the Esc that opened the sequence came
    char body[32] = {};     // parameter and intermediate bytes of a sequence
    uint8_t bodyLength = 0;
    uint8_t x10[3] = {};
    uint8_t x10Count = 0;
    char utf8[4] = {};  // a UTF-8 sequence being gathered
    uint8_t utf8Length = 0;
    uint8_t buttons = 0;  // mouse buttons held, as the reports told
    uint32_t escapeDelay = escapeDelayMs;
};

void feed(KeyParser& parser, uint8_t byte, uint32_t now_ms, std::vector<InputEvent>& out);
// Ends what the clock has decided: a lone Esc, or a sequence cut short.
void timeout(KeyParser& parser, uint32_t now_ms, std::vector<InputEvent>& out);
// Milliseconds until timeout() has something to decide; -1 when nothing waits.
int32_t msUntilTimeout(const KeyParser& parser, uint32_t now_ms);

}  // namespace pc::terminal
