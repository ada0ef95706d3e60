// The title screen and the help topics reached with F1.
#pragma once

#include <cstdint>
#include <string_view>

namespace verbomat {

void showTitleScreen();
// Topic 0 general, 1 menus and selection, 2 path entry, 3 evaluation rules;
// shown until Esc.
void helpScreen(std::string_view legend, int16_t topic);
// Waits for the key that closes a screen; F1 shows the help topic with the
// legend, every other key beeps.
void waitForKey(uint16_t closingKey, std::string_view legend, int16_t topic);

}  // namespace verbomat
