/*
 * Turns terminal bytes, one at a time, into BIOS key words and mouse events appended to the
 * caller's vector. feed is a state machine: a byte in the ground state becomes a key at once or
 * opens a sequence, whose body gathers in the parser until a final byte hands it to finishCsi or
 * finishSs3. Esc is both a key and the start of sequences, so the time since escapeAt decides
 * between them. The caller has to call timeout once msUntilTimeout has run out, or a lone Esc
 * stays pending until the next byte.
 */
#include "pc/terminal/key_parser.hpp"

#include <algorithm>
#include <string_view>

#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/utf8.hpp"

#include <algorithm>

namespace pc::terminal {

namespace {

using State = KeyParser::State;

// The keys that terminals send as sequences, with the words the enhanced
// BIOS gives for them plain, with Shift, Ctrl and Alt.
enum Named : uint8_t {
    Up,
    Down,
    Right,
    Left,
    Home,
    End,
    Centre,
    Ins,
    Del,
    PgUp,
    PgDn,
    F1,
    // F2 to F10 have no names but keep their places: F1 is 11, so F11 is 21, and F1 + 4 is F5.
    F11 = F1 + 10,
    F12,
    NamedCount
};

struct Words {
    uint8_t plain, shift, ctrl, alt;  // scan codes; character byte 0
};

// Indexed by Named, so the rows must keep its order. Row 11 is F1: 3Bh plain, 54h with Shift, 5Eh
// with Ctrl, 68h with Alt.
constexpr Words namedWords[NamedCount] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F}, {0x4C, 0x4C, 0x8F, 0x4C}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x3B, 0x54, 0x5E, 0x68},
    {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// Modifier bits as the sequences count them (their parameter minus one).
constexpr int modShift = 1;
constexpr int modAlt = 2;
constexpr int modCtrl = 4;

// One modifier wins where several are held: Ctrl before Alt before Shift. Ctrl+Shift+Up has
// modifiers 5 and gives 8D00h, the same as Ctrl+Up.
uint16_t wordOf(Named key, int modifiers) {
    const Words& w = namedWords[key];
    const uint8_t scan = (modifiers & modCtrl) != 0    ? w.ctrl
                         : (modifiers & modAlt) != 0   ? w.alt
                         : (modifiers & modShift) != 0 ? w.shift
                                                       : w.plain;
    return static_cast<uint16_t>(scan << 8);
}

void key(std::vector<InputEvent>& out, uint16_t word) {
    // A word of 0 stands for no key and is dropped here, so callers need not test for it.
    if (word != 0) out.push_back(InputEvent{InputEvent::Kind::Key, word});
}

void named(std::vector<InputEvent>& out, Named k, int modifiers) { key(out, wordOf(k, modifiers)); }

// A control byte or printable ASCII character typed on its own.
uint16_t wordOfByte(uint8_t b) {
    switch (b) {
    case 0x00: return 0x0300;  // Ctrl-@ is Ctrl-2
    case 0x08:
    case 0x7F: return pc::key::Backspace;
    case 0x09: return pc::key::Tab;
    case 0x0A:
    case 0x0D: return pc::key::Enter;
    case 0x1B: return pc::key::Esc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
    }
    // The cases above took 00h and 1Bh to 1Fh, so what is left below 20h is a letter: 03h gives
    // 'a' + 2, Ctrl-C.
    if (b < 0x20) return pc::key::ctrlLetter(static_cast<char>('a' + b - 1));
    return pc::key::forChar(b);
}

// Alt with a typed character: letters, digits, '-' and '='.
uint16_t altWordOf(uint8_t b) {
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return pc::key::altLetter(static_cast<char>(b));
    // '1' gives 7800h and '9' gives 8000h; '0' comes after '9' as on the keyboard, so it has its
    // own line.
    if (b >= '1' && b <= '9') return static_cast<uint16_t>((0x78 + b - '1') << 8);
    if (b == '0') return 0x8100;
    if (b == '-') return 0x8200;
    if (b == '=') return 0x8300;
    if (b == 0x0D) return 0x1C00;
    if (b == 0x7F || b == 0x08) return 0x0E00;
    // Tells feed that this is no Alt combination, so that Esc and the byte count as two keys.
    return 0;
}

// Leaves p.buttons alone, because held buttons outlast a sequence. Only the lengths are cleared,
// so bytes already gathered can still be read straight after the call.
void reset(KeyParser& p) {
    p.state = State::Ground;
    p.bodyLength = 0;
    p.x10Count = 0;
    p.utf8Length = 0;
}

// Numeric parameters of a sequence body; a missing one is 0.
int parameters(const KeyParser& p, int* values, int capacity) {
    // Counts every parameter but stores no more than capacity, so the result can exceed the number
    // of values written. Characters such as '<' are skipped: "<0;10;5" gives 0, 10, 5 and a count
    // of 3, while ";5" gives 0 and 5.
    int count = 0;
    int value = 0;
    bool any = false;
    for (uint8_t i = 0; i < p.bodyLength; ++i) {
        const char c = p.body[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // The cap keeps a long run of digits from overflowing the int.
            if (value > 100000) value = 100000;
            any = true;
        } else if (c == ';' || c == ':') {
            if (count < capacity) values[count] = value;
            ++count;
            value = 0;
            any = true;
        }
    }
    if (any) {
        if (count < capacity) values[count] = value;
        ++count;
    }
    return count;
}

// The two low bits number the buttons left, middle, right, unlike the driver's bits, where right
// is 2 and middle 4. The value 3 names no button and gives 0.
uint8_t buttonBit(int code) {
    switch (code & 3) {
    case 0: return leftButton;
    case 1: return middleButton;
    case 2: return rightButton;
    default: return 0;
    }
}

// Keeps p.buttons in step with presses and releases and reports the whole set with the position.
// Wheel (64) and motion (32) codes leave the buttons as they are but still send an event. With
// left and right held (3), a release of code 2 clears bit 2 and leaves 1.
void mouse(KeyParser& p, std::vector<InputEvent>& out, int code, int column, int row, bool release) {
    if ((code & 64) == 0 && (code & 32) == 0) {
        const uint8_t bit = buttonBit(code);
        if (release || bit == 0) {
            // Old-style reports say "released" without telling which button.
            p.buttons = bit == 0 ? 0 : static_cast<uint8_t>(p.buttons & ~bit);
        } else {
            p.buttons |= bit;
        }
    }
    InputEvent e{InputEvent::Kind::Mouse, 0, p.buttons};
    // Terminals count cells from 1 and the models from 0. The limits 0 and 9999 keep odd reports
    // within int16_t.
    e.x = static_cast<int16_t>(column < 1 ? 0 : column > 10000 ? 9999 : column - 1);
    e.y = static_cast<int16_t>(row < 1 ? 0 : row > 10000 ? 9999 : row - 1);
    out.push_back(e);
}

// The sequences ending in '~' (and rxvt's '^', '$', '@' with modifiers built in).
void tildeKey(std::vector<InputEvent>& out, int number, int modifiers) {
    switch (number) {
    case 1:
    case 7: named(out, Home, modifiers); return;
    case 2: named(out, Ins, modifiers); return;
    case 3: named(out, Del, modifiers); return;
    case 4:
    case 8: named(out, End, modifiers); return;
    case 5: named(out, PgUp, modifiers); return;
    case 6: named(out, PgDn, modifiers); return;
    case 11:
    case 12:
    case 13:
    case 14:
    // The numbers skip 16, so the function keys need two runs: 15 is F1 + 4, F5, and 17 is F1 + 5,
    // F6.
    case 15: named(out, static_cast<Named>(F1 + number - 11), modifiers); return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: named(out, static_cast<Named>(F1 + 5 + number - 17), modifiers); return;
    case 23: named(out, F11, modifiers); return;
    case 24: named(out, F12, modifiers); return;
    default: return;  // bracketed paste marks, unknown keys
    }
}

// Cursor-style finals shared by CSI and SS3 sequences; false when unknown.
bool letterKey(std::vector<InputEvent>& out, char final, int modifiers) {
    switch (final) {
    case 'A': named(out, Up, modifiers); return true;
    case 'B': named(out, Down, modifiers); return true;
    case 'C': named(out, Right, modifiers); return true;
    case 'D': named(out, Left, modifiers); return true;
    case 'H': named(out, Home, modifiers); return true;
    case 'F': named(out, End, modifiers); return true;
    case 'E': named(out, Centre, modifiers); return true;
    case 'P': named(out, F1, modifiers); return true;
    case 'Q': named(out, static_cast<Named>(F1 + 1), modifiers); return true;
    case 'R': named(out, static_cast<Named>(F1 + 2), modifiers); return true;
    case 'S': named(out, static_cast<Named>(F1 + 3), modifiers); return true;
    default: return false;
    }
}

void finishCsi(KeyParser& p, char final, std::vector<InputEvent>& out) {
    int v[4] = {0, 0, 0, 0};
    const int n = parameters(p, v, 4);
    const bool sgrMouse = p.bodyLength > 0 && p.body[0] == '<';
    // The terminal's answers to queries (device attributes and the like)
    // carry a private marker no key sends.
    if (p.bodyLength > 0 && (p.body[0] == '?' || p.body[0] == '>' || p.body[0] == '=')) {
        reset(p);
        return;
    }
    // The second parameter is the modifier bits plus one: the 5 in "1;5A" gives 4, Ctrl, so Up
    // becomes 8D00h. A missing or zero one means no modifier.
    const int modifiers = n >= 2 && v[1] > 0 ? v[1] - 1 : 0;
    if (sgrMouse) {
        // SGR reports name the button on release too, with 'm' in place of 'M', so just that
        // button is let go.
        if ((final == 'M' || final == 'm') && n >= 3) mouse(p, out, v[0], v[1], v[2], final == 'm');
    } else if (final == '~') {
        tildeKey(out, n >= 1 ? v[0] : 0, modifiers);
    } else if (final == '^') {
        tildeKey(out, n >= 1 ? v[0] : 0, modCtrl);
    } else if (final == '$') {
        // '$' reaches this as a final because feed hands it over specially.
        tildeKey(out, n >= 1 ? v[0] : 0, modShift);
    } else if (final == '@') {
        tildeKey(out, n >= 1 ? v[0] : 0, modCtrl | modShift);
    } else if (final == 'Z') {
        key(out, pc::key::ShiftTab);
    } else if (final == 'M' && n >= 3) {
        // Codes here start at 32. A release comes as 35, which leaves 3, no button, so mouse lets
        // go of them all.
        mouse(p, out, v[0] - 32, v[1], v[2], false);  // urxvt's decimal report
    } else if (final >= 'a' && final <= 'd') {
        // rxvt: Shift with an arrow
        constexpr Named arrows[4] = {Up, Down, Right, Left};
        named(out, arrows[final - 'a'], modShift);
    } else {
        letterKey(out, final, modifiers);  // focus reports and the like fall out
    }
    reset(p);
}

void finishSs3(KeyParser& p, char final, std::vector<InputEvent>& out) {
    int v[2] = {0, 0};
    const int n = parameters(p, v, 2);
    // feed lets only digits into an SS3 body, so n is 0 or 1 and v[n - 1] stays within the array.
    // A body of "5" gives 4, Ctrl.
    const int modifiers = n >= 1 && v[n - 1] > 0 ? v[n - 1] - 1 : 0;
    reset(p);
    if (letterKey(out, final, modifiers)) return;
    if (final >= 'p' && final <= 'y') {
        key(out, pc::key::keypadDigit(final - 'p'));
        return;
    }
    if (final >= 'a' && final <= 'd') {
        // rxvt: Ctrl with an arrow
        constexpr Named arrows[4] = {Up, Down, Right, Left};
        named(out, arrows[final - 'a'], modCtrl);
        return;
    }
    // The keypad's own keys as the BIOS's compatible service gives them.
    switch (final) {
    case 'M': key(out, pc::key::Enter); return;
    case 'n': key(out, pc::key::KeypadDot); return;
    case 'k': key(out, pc::key::KeypadPlus); return;
    case 'm': key(out, pc::key::KeypadMinus); return;
    case 'j': key(out, pc::key::KeypadStar); return;
    case 'o': key(out, pc::key::forChar('/')); return;
    case 'X': key(out, pc::key::forChar('=')); return;
    case 'l': key(out, pc::key::forChar(',')); return;
    default: return;
    }
}

void ground(KeyParser& p, uint8_t b, uint32_t now, std::vector<InputEvent>& out) {
    if (b == 0x1B) {
        p.state = State::Escape;
        // Starts the clock that tells a lone Esc from the start of a sequence.
        p.escapeAt = now;
        return;
    }
    if (b < 0x80) {
        key(out, wordOfByte(b));
        return;
    }
    // UTF-8: the CP437 character it stands for, typed without a scan code.
    p.utf8[0] = static_cast<char>(b);
    p.utf8Length = 1;
    if (pc::utf8::decode(std::string_view(p.utf8, 1)).status != pc::utf8::Status::Incomplete) {
        p.utf8Length = 0;
        return;  // a stray continuation or a byte that starts no sequence
    }
    p.state = State::Utf8;
    // The same clock covers a character that breaks off: timeout then drops its bytes.
    p.escapeAt = now;
}

}  // namespace

uint32_t escapeDelayFrom(const char* value) {
    if (value == nullptr || *value == 0) return escapeDelayMs;
    uint32_t ms = 0;
    for (const char* c = value; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return escapeDelayMs;
        // Holding the value at ten times the maximum stops further digits from growing it; the
        // clamp then brings it down to the maximum.
        ms = std::min<uint32_t>(ms * 10 + static_cast<uint32_t>(*c - '0'), escapeDelayMaxMs * 10);
    }
    return std::clamp(ms, escapeDelayMinMs, escapeDelayMaxMs);
}

// Takes one byte and moves the state on; now must come from the same clock that timeout and
// msUntilTimeout are given. Events are appended in the order typed, and one byte can add two, as
// when Esc is followed by a character that has no Alt word.
void feed(KeyParser& p, uint8_t b, uint32_t now, std::vector<InputEvent>& out) {
    // A sequence the clock has already ended does not swallow this byte.
    if (p.state != State::Ground && now - p.escapeAt >= p.escapeDelay) timeout(p, now, out);

    switch (p.state) {
    case State::Ground: ground(p, b, now, out); return;
    case State::Escape:
        if (b == '[') {
            p.state = State::Csi;
            p.bodyLength = 0;
        } else if (b == 'O') {
            p.state = State::Ss3;
            p.bodyLength = 0;
        } else if (b == 0x1B) {
            key(out, pc::key::Esc);  // the first of two Esc presses
            // The second Esc stays pending with a fresh clock, since it may open a sequence: Esc
            // Esc [ A gives Esc, then Up.
            p.escapeAt = now;
        } else if (b == '_') {
            // An application program command: a terminal's answer (the
            // graphics query's), never a key, up to the string terminator.
            p.state = State::Answer;
            p.bodyLength = 0;
        } else {
            reset(p);
            const uint16_t alt = altWordOf(b);
            if (alt != 0) {
                key(out, alt);
            } else {
                key(out, pc::key::Esc);
                ground(p, b, now, out);
            }
        }
        return;
    case State::Csi:
        if (p.bodyLength == 0 && b == '[') {
            // The Linux console sends F1 to F5 as Esc [ [ and a letter A to E.
            p.state = State::LinuxFunction;
            return;
        }
        // With an empty body 'M' opens the old report of three raw bytes; after parameters it is
        // an ordinary final.
        if (p.bodyLength == 0 && b == 'M') {
            p.state = State::X10Mouse;
            p.x10Count = 0;
            return;
        }
        // '$' lies in the range gathered below, so it has to be tested first: "3$" is Shift+Del.
        if (b == '$' && p.bodyLength > 0) {
            finishCsi(p, static_cast<char>(b), out);  // rxvt Shift
            return;
        }
        if (b >= 0x20 && b <= 0x3F) {
            if (p.bodyLength >= sizeof p.body) {
                reset(p);  // nothing a keyboard sends is this long
                return;
            }
            p.body[p.bodyLength++] = static_cast<char>(b);
            return;
        }
        if (b >= 0x40 && b <= 0x7E) {
            finishCsi(p, static_cast<char>(b), out);
            return;
        }
        reset(p);
        // Other bytes that fit no sequence are dropped with it, but an Esc opens the next one.
        if (b == 0x1B) ground(p, b, now, out);
        return;
    case State::Ss3:
        // The digits are a modifier ahead of the final: Esc O 5 P is Ctrl+F1, 5E00h.
        if (b >= '0' && b <= '9' && p.bodyLength < sizeof p.body) {
            p.body[p.bodyLength++] = static_cast<char>(b);
            return;
        }
        if (b >= 0x40 && b <= 0x7E) {
            finishSs3(p, static_cast<char>(b), out);
            return;
        }
        reset(p);
        if (b == 0x1B) ground(p, b, now, out);
        return;
    case State::LinuxFunction:
        // A single byte ends this sequence, whether or not it names a key.
        reset(p);
        if (b >= 'A' && b <= 'E') named(out, static_cast<Named>(F1 + b - 'A'), 0);
        return;
    case State::X10Mouse:
        // Each byte carries its value plus 32 and is taken raw. 20h 21h 21h is code 0 at column 1,
        // row 1: left button down in cell 0, 0.
        p.x10[p.x10Count++] = b;
        if (p.x10Count == 3) {
            reset(p);
            mouse(p, out, p.x10[0] - 32, p.x10[1] - 32, p.x10[2] - 32, false);
        }
        return;
    case State::Answer:
        // The text of an answer is not stored, so bodyLength serves as a flag: 1 after an Esc that
        // a '\' would make the terminator. BEL ends an answer as well.
        if (p.bodyLength == 1 && b != '\\') {
            // An Esc that was no terminator starts a sequence of its own.
            reset(p);
            p.state = State::Escape;
            feed(p, b, now, out);
            return;
        }
        if (p.bodyLength == 1 || b == 0x07) reset(p);
        else if (b == 0x1B) p.bodyLength = 1;
        return;
    case State::Utf8: {
        p.utf8[p.utf8Length++] = static_cast<char>(b);
        const pc::utf8::Decoded d = pc::utf8::decode(std::string_view(p.utf8, p.utf8Length));
        if (d.status == pc::utf8::Status::Incomplete) return;
        reset(p);
        if (d.status == pc::utf8::Status::Invalid) {
            // The sequence broke off: the byte that broke it is read afresh.
            ground(p, b, now, out);
            return;
        }
        const uint8_t ch = pc::cp437::fromUnicode(d.codePoint);
        // A result below 80h is dropped. For é the bytes C3h A9h decode to U+00E9, 82h in CP437,
        // so the word is 0082h with no scan code.
        if (ch >= 0x80) key(out, ch);
        return;
    }
    }
}

// Does nothing in the ground state or before the delay is up, so it can be called after every
// wait.
void timeout(KeyParser& p, uint32_t now, std::vector<InputEvent>& out) {
    if (p.state == State::Ground || now - p.escapeAt < p.escapeDelay) return;
    // Both are copied first because reset clears them.
    const State was = p.state;
    const bool bare = p.bodyLength == 0;
    reset(p);
    if (was == State::Escape) key(out, pc::key::Esc);
    // Esc O with nothing after it was Alt+O typed by hand; with digits after it, it was a broken
    // sequence and gives no key.
    if (was == State::Ss3 && bare) key(out, pc::key::altLetter('O'));
    // Anything else cut short is dropped: it was no key.
}

// Gives -1 when nothing is pending and 0 when the delay is already up; readTerminal uses the
// result to shorten its poll.
int32_t msUntilTimeout(const KeyParser& p, uint32_t now) {
    if (p.state == State::Ground) return -1;
    // Unsigned subtraction stays right when the clock wraps: from FFFFFFF0h to 10h is 32 ms.
    const uint32_t spent = now - p.escapeAt;
    return spent >= p.escapeDelay ? 0 : static_cast<int32_t>(p.escapeDelay - spent);
}

}  // namespace pc::terminal
