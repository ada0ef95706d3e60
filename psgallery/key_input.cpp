#include "psgallery/key_input.hpp"

#include "pc/keys.hpp"
#include "pc/pc.hpp"

namespace psgallery {

KeyInput keyInput;

namespace {

// The mouse motion that makes one arrow key, each way.
constexpr int16_t mickeysPerStepX = 32;
constexpr int16_t mickeysPerStepY = 16;

int16_t signOf(int value) { return static_cast<int16_t>((value > 0) - (value < 0)); }

// Held buttons end when released: wait for the release without spinning,
// also while typed keys wait in the queue (they are kept for later).
void awaitRelease() {
    for (;;) {
        pollMouse();
        if (keyInput.mouseButtons == 0) return;
        if (pc::keyWaiting()) pc::pause(20);
        else pc::waitForInput(-1);
    }
}

}  // namespace

void detectMouse() {
    keyInput = KeyInput{};
    // The reset takes no input, so nothing typed or moved yet is taken here.
    const pc::MouseReset driver = pc::resetMouse();
    keyInput.mousePresent = driver.present;
    keyInput.mouseButtons = driver.buttons;
}

void pollMouse() {
    keyInput.mouseButtons = pc::mouseButtons();
    int16_t dx = 0;
    int16_t dy = 0;
    pc::mouseMotion(dx, dy);
    keyInput.restX = static_cast<int16_t>(keyInput.restX + dx);
    keyInput.stepX = signOf(keyInput.restX / mickeysPerStepX);
    keyInput.restX = static_cast<int16_t>(keyInput.restX - mickeysPerStepX * keyInput.stepX);
    keyInput.restY = static_cast<int16_t>(keyInput.restY + dy);
    keyInput.stepY = signOf(keyInput.restY / mickeysPerStepY);
    keyInput.restY = static_cast<int16_t>(keyInput.restY - mickeysPerStepY * keyInput.stepY);
}

void waitForKey() {
    KeyInput& in = keyInput;
    in.lastKey = 0;
    while (in.lastKey == 0) {
        if (pc::keyWaiting()) {
            in.lastKey = pc::readKeyWord();
        } else if (in.mousePresent) {
            pollMouse();
            if ((in.mouseButtons & pc::leftButton) != 0) {
                in.lastKey = pc::key::Enter;
                awaitRelease();
            } else if ((in.mouseButtons & pc::rightButton) != 0) {
                in.lastKey = pc::key::Esc;
                awaitRelease();
            } else if (in.stepX != 0 || in.stepY != 0) {
                const int ax = in.stepX < 0 ? -in.stepX : in.stepX;
                const int ay = in.stepY < 0 ? -in.stepY : in.stepY;
                if (ax > ay) {
                    in.lastKey = in.stepX > 0 ? pc::key::Right : pc::key::Left;
                    in.stepX = static_cast<int16_t>(in.stepX - signOf(in.stepX));
                } else {
                    in.lastKey = in.stepY > 0 ? pc::key::Down : pc::key::Up;
                    in.stepY = static_cast<int16_t>(in.stepY - signOf(in.stepY));
                }
            }
        }
        if (in.lastKey == 0) pc::waitForInput(-1);
    }
    // Keypad digits with Num Lock, function and editing keys: scan code only.
    if ((in.lastKey >> 8) > 0x39) in.lastKey &= 0xFF00;
}

}  // namespace psgallery
