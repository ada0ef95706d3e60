// The one key reader of every screen: BIOS key words, with the mouse turned
// into keys (left button Enter, right button Esc, motion arrow keys).
#pragma once

#include <cstdint>

namespace psgallery {

struct KeyInput {
    uint16_t lastKey = 0;  // scan code high, character low; 0 none
    bool mousePresent = false;
    uint16_t mouseButtons = 0;
    int16_t stepX = 0;
    int16_t stepY = 0;
    int16_t restX = 0;  // mickeys not yet turned into steps
    int16_t restY = 0;
};

extern KeyInput keyInput;

void detectMouse();
void pollMouse();
// Blocks until a key (or a mouse action) comes; leaves it in lastKey.
void waitForKey();

}  // namespace psgallery
