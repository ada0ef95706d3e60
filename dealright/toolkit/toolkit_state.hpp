// What the toolkit's files share: the screen written to now and the mouse
// threshold that a pop-up menu widens.
#pragma once

#include "pc/pc.hpp"

#include <cstdint>

namespace dealright::toolkit_detail {

// The visible screen, or the virtual screen selected for writing.
pc::TextScreen& target();
uint8_t attribute(int foreground, int background);
// Writes one cell of the target when it lies on the screen (1-based).
void putCell(int column, int row, uint8_t character, uint8_t attr);

// Sideways pointer moves count beyond this many columns.
extern int pointerSideThreshold;
void resetKeyReader();

}  // namespace dealright::toolkit_detail
