#include "pc/terminal/colours.hpp"

#include "pc/pc.hpp"

#include <array>
#include <cstddef>

namespace pc::terminal {

namespace {

constexpr uint32_t rgbOf256(int index) {
    if (index >= 232) {
        const uint32_t level = static_cast<uint32_t>(8 + 10 * (index - 232));
        return (level << 16) | (level << 8) | level;
    }
    constexpr uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return (levels[i / 36] << 16) | (levels[(i / 6) % 6] << 8) | levels[i % 6];
}

constexpr int16_t nearestIn256(uint32_t rgb) {
    int16_t best = 16;
    long bestDistance = -1;
    for (int i = 16; i < 256; ++i) {
        const uint32_t c = rgbOf256(i);
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const long delta = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((c >> shift) & 0xFF);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int16_t>(i);
        }
    }
    return best;
}

constexpr std::array<int16_t, 16> palette256 = [] {
    std::array<int16_t, 16> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = nearestIn256(pcPaletteRgb[i]);
    return t;
}();

static_assert(palette256[6] == 130, "brown must stay brown (AF5F00)");

// Backgrounds light enough that text on them reads as dark on light: light
// grey, and the bright ones but blue and dark grey.
constexpr std::array<bool, 16> lightBackground = [] {
    std::array<bool, 16> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const uint32_t rgb = pcPaletteRgb[i];
        const uint32_t luma = (299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000;
        t[i] = luma >= 128;
    }
    return t;
}();

static_assert(lightBackground[7] && !lightBackground[3] && !lightBackground[8] && !lightBackground[9]);

// Without colours, the dark backgrounds that tell things apart (dealright's
// red, blue and brown chips and the labels coloured like them) keep apart
// by what such a terminal has: red stays plain, blue is underlined, brown
// bold and underlined. Light grey is reverse video already.
struct MonochromeMark {
    bool bold = false;
    bool underline = false;
};
constexpr std::array<MonochromeMark, 8> darkBackgroundMark{{
    {},             // black
    {false, true},  // blue
    {},             // green
    {},             // cyan
    {},             // red
    {},             // magenta
    {true, true},   // brown
    {},             // light grey: reverse instead
}};

}  // namespace

ColourDepth depthFor(int colours, bool noColour) {
    if (noColour || colours < 8) return ColourDepth::Monochrome;
    if (colours >= 256) return ColourDepth::Full256;
    if (colours >= 16) return ColourDepth::Sixteen;
    return ColourDepth::Eight;
}

int16_t nearest256(uint32_t rgb) { return nearestIn256(rgb); }

int16_t terminalColour(uint8_t pcColour, ColourDepth depth) {
    pcColour &= 0x0F;
    switch (depth) {
    case ColourDepth::Full256: return palette256[pcColour];
    case ColourDepth::Sixteen: return ansiOf(pcColour);
    case ColourDepth::Eight: return ansiOf(pcColour & 7);
    case ColourDepth::Monochrome: break;
    }
    return -1;
}

Look lookOf(uint8_t attr, ColourDepth depth, bool canBlink) {
    Look look;
    look.blink = canBlink && (attr & 0x80) != 0;
    const uint8_t fg = attr & 0x0F;
    const uint8_t bg = canBlink ? (attr >> 4) & 0x07 : attr >> 4;
    if (depth == ColourDepth::Monochrome) {
        look.foreground = -1;
        look.background = -1;
        look.invisible = fg == bg;
        look.reverse = lightBackground[bg];
        const MonochromeMark mark = look.reverse ? MonochromeMark{} : darkBackgroundMark[bg & 7];
        // Blue text stays apart from black or grey text by its underline,
        // on reverse video too (the key names of a key line).
        look.underline = (fg & 7) == 1 || mark.underline;
        look.bold = (fg & 8) != 0 || mark.bold;
        return look;
    }
    look.foreground = terminalColour(fg, depth);
    look.background = terminalColour(bg, depth);
    look.bold = depth == ColourDepth::Eight && (fg & 8) != 0;
    return look;
}

}  // namespace pc::terminal
