// How a PC text attribute looks on a terminal of a given colour depth.
#pragma once

#include <cstdint>

namespace pc::terminal {

enum class ColourDepth : uint8_t { Monochrome, Eight, Sixteen, Full256 };

// Colours the terminal reports (terminfo's count) and whether NO_COLOR is set.
ColourDepth depthFor(int colours, bool noColour);

// The PC numbers blue 1 and red 4 where ANSI numbers red 1 and blue 4.
constexpr uint8_t ansiOf(uint8_t pcColour) {
    return static_cast<uint8_t>((pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2));
}

// The entry of the 256-colour table (16..255, which terminals do not
// re-theme) nearest to an RGB colour.
int16_t nearest256(uint32_t rgb);

// Terminal colour number of PC colour 0..15 at a depth. At eight colours the
// bright half folds onto the dark one (shown with bold instead).
int16_t terminalColour(uint8_t pcColour, ColourDepth depth);

struct Look {
    int16_t foreground = 7;  // terminal colour numbers, unused in monochrome
    int16_t background = 0;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool invisible = false;  // show a blank whatever the character
    bool operator==(const Look&) const = default;
};

// How an attribute looks. Where the terminal cannot blink, bit 7 is a
// bright background instead, as the PC's own no-blink mode shows it.
// Without colours a cell stays readable whenever foreground and background
// differ: a light background is reverse video, a bright foreground bold, a
// blue one underlined, and only foreground equal to background is blank.
// The dark backgrounds that carry meaning keep apart: red plain, blue
// underlined, brown bold and underlined.
Look lookOf(uint8_t attr, ColourDepth depth, bool canBlink = true);

}  // namespace pc::terminal
