// The CGA screen drawn in a terminal, for where no window can open: with
// the kitty graphics protocol or sixel when the terminal answers that it
// has them, else in block characters. Keys and mouse reports come through
// the terminal's input reader; every way out restores the terminal.
#pragma once

#include <optional>
#include <string>

#include "pc/cga_terminal/blocks.hpp"

namespace pc::cga_terminal {

struct Options {
    // Mouse reports turned into mickeys, as the window's mouse gives them.
    bool mouse = true;
    // Block characters of this kind whatever else the terminal can draw.
    std::optional<BlockKind> blocks;
};

// "half", "quadrants" or "sextants"; nothing for any other name.
std::optional<BlockKind> blockKindNamed(const std::string& name);

// Takes over the terminal and installs itself as the backend. False, with
// the reason in *error, when standard input and output are no terminal or
// the terminal cannot address its cursor.
bool start(const Options& options, std::string* error);

}  // namespace pc::cga_terminal
