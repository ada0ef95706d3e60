// The keyboard as the run-time gives it (bytes, extended keys as 0 and the
// scan code) and readKey, which merges keyboard and mouse into one code.
#include "dealright/toolkit/toolkit.hpp"
#include "dealright/toolkit/toolkit_state.hpp"

#include "pc/pc.hpp"

namespace dealright {

namespace toolkit_detail {
int pointerSideThreshold = 1;
}  // namespace toolkit_detail

namespace {

constexpr int32_t debounce_ms = 200;
using pc::leftButton;
using pc::rightButton;

struct KeyReader {
    bool scanPending = false;  // an extended key's 0 was handed out
    uint8_t pendingScan = 0;
    uint8_t lastButtons = 0;  // so that a held button counts once
};

KeyReader reader;

}  // namespace

void toolkit_detail::resetKeyReader() {
    reader = KeyReader{};
    pointerSideThreshold = 1;
}

KeyCode extendedKeyCode(uint8_t scan) {
    const bool plain = (scan >= 15 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50) ||
                       (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                       (scan >= 79 && scan <= 127);
    if (plain) return static_cast<KeyCode>(128 + scan);
    if (scan >= 128 && scan <= 140) return static_cast<KeyCode>(scan + 6);
    return 0;
}

bool keyWaiting() { return reader.scanPending || pc::keyWaiting(); }

uint8_t readRawKey() {
    if (reader.scanPending) {
        reader.scanPending = false;
        return reader.pendingScan;
    }
    const uint16_t word = pc::readKeyWord();
    const auto character = static_cast<uint8_t>(word & 0xFF);
    const auto scan = static_cast<uint8_t>(word >> 8);
    if (character == 0 || (character == 0xE0 && scan != 0)) {
        reader.scanPending = true;
        reader.pendingScan = scan;
        return 0;
    }
    return character;
}

void discardTypedKeys() {
    reader.scanPending = false;
    pc::flushKeyboard();
}

bool waitForKeyboard(int32_t timeout_ms) {
    const uint32_t start = pc::millis();
    for (;;) {
        if (keyWaiting()) return true;
        // Taking the mouse's news lets the wait block again.
        if (pc::mousePresent()) reader.lastButtons = pc::mouseButtons() & (leftButton | rightButton);
        if (keyWaiting()) return true;
        int32_t left = -1;
        if (timeout_ms >= 0) {
            const uint32_t spent = pc::millis() - start;
            if (spent >= static_cast<uint32_t>(timeout_ms)) return false;
            left = static_cast<int32_t>(static_cast<uint32_t>(timeout_ms) - spent);
        }
        pc::waitForInput(left);
    }
}

KeyCode readKey() {
    // A terminal cannot move the pointer back to the centre, so the cell it
    // is in now is the centre that moves are measured from.
    int16_t centreColumn = 0;
    int16_t centreRow = 0;
    const bool mouse = pc::mousePresent();
    if (mouse) pc::mousePointer(centreColumn, centreRow);
    for (;;) {
        if (mouse) {
            // Buttons first: reading them clears the change flag, and a
            // change that comes while the pointer is read keeps it set.
            const uint8_t buttons = pc::mouseButtons() & (leftButton | rightButton);
            int16_t column = 0;
            int16_t row = 0;
            pc::mousePointer(column, row);
            const auto pressed = static_cast<uint8_t>(buttons & ~reader.lastButtons);
            reader.lastButtons = buttons;
            KeyCode code = 0;
            if (buttons == leftButton && (pressed & leftButton) != 0) code = keycode::LeftButton;
            if (buttons == rightButton && (pressed & rightButton) != 0) code = keycode::RightButton;
            const int down = row - centreRow;
            const int side = column - centreColumn;
            if (down > 1) return keycode::PointerDown;
            if (down < -1) return keycode::PointerUp;
            if (side > toolkit_detail::pointerSideThreshold) return keycode::PointerRight;
            if (side < -toolkit_detail::pointerSideThreshold) return keycode::PointerLeft;
            if (code != 0) {
                pc::pause(debounce_ms);
                return code;
            }
        }
        if (keyWaiting()) {
            const uint8_t first = readRawKey();
            if (first != 0) return first;
            const KeyCode code = extendedKeyCode(readRawKey());
            if (code != 0) return code;
            continue;
        }
        pc::waitForInput(-1);
    }
}

}  // namespace dealright
