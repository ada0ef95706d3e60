// The terminal's answers to the graphics probe (kitty graphics query, cell
// size, primary device attributes), mixed with keys typed meanwhile. The
// first byte chooses the form of the rest:
//   even   a script of records, each a byte choosing what comes next:
//            0 typed text: a length byte, then that many bytes (Esc left out)
//            1 the kitty reply "Gi=31;OK" (or, when the next byte is odd, an
//              error reply)
//            2 the cell-size reply: two bytes, height and width (0: empty)
//            3 the device attributes: a count byte, then that many numbers
//            4 a key's sequence from a table of what terminals send
//          The answers must be exactly what the script put in, and the
//          typed bytes come back in order, nothing added or lost.
//   odd    raw bytes: the answers stay in range and what is passed on as
//          typed is made of the input's bytes, in order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/cga_terminal/probe.hpp"

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

using pc::cga_terminal::ProbeAnswers;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "pc_probe_fuzz: %s\n", what);
    std::abort();
}

constexpr std::string_view keySequences[] = {
    "\x1b[A",        "\x1b[1;5C",     "\x1b[3~",   "\x1b[15;2~", "\x1bOP",    "\x1bOp", "\x1b[[A", "\x1b[Z",
    "\x1b[<0;12;5M", "\x1b[<0;12;5m", "\x1b[M !!", "\x1bx",      "\x1b[200~", "\x1b[I", "\x1b[2$", "\x1b[5^",
};

// True when every byte of part appears in whole, in order.
bool inOrderWithin(std::string_view part, std::string_view whole) {
    size_t at = 0;
    for (const char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

void checkRanges(const ProbeAnswers& a) {
    check(a.cellWidth >= 0 && a.cellWidth <= 100000 && a.cellHeight >= 0 && a.cellHeight <= 100000,
          "a cell size out of range");
    check((a.cellWidth == 0) == (a.cellHeight == 0), "half a cell size");
    check(!a.sixel || a.complete, "sixel without the device attributes");
}

void scripted(const uint8_t* data, size_t size) {
    std::string bytes;
    std::string typed;
    ProbeAnswers wanted;
    size_t i = 0;
    const auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        switch (next() % 5) {
        case 0: {
            const size_t n = next();
            for (size_t k = 0; k < n && i < size; ++k) {
                const char c = static_cast<char>(next());
                if (c == '\x1b') continue;
                bytes += c;
                typed += c;
            }
            break;
        }
        case 1:
            if (next() % 2 == 0) {
                bytes += "\x1b_Gi=31;OK\x1b\\";
                wanted.kitty = true;
            } else {
                bytes += "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\";
            }
            break;
        case 2: {
            const int height = next();
            const int width = next();
            bytes += "\x1b[6;" + std::to_string(height) + ";" + std::to_string(width) + "t";
            if (height > 0 && width > 0) {
                wanted.cellHeight = height;
                wanted.cellWidth = width;
            }
            break;
        }
        case 3: {
            const size_t n = next() % 8;
            std::string params = "?";
            for (size_t k = 0; k < n; ++k) {
                const int v = next();
                if (k > 0) params += ';';
                params += std::to_string(v);
                if (k > 0 && v == 4) wanted.sixel = true;
            }
            bytes += "\x1b[" + params + "c";
            wanted.complete = true;
            break;
        }
        default: {
            const std::string_view key = keySequences[next() % std::size(keySequences)];
            bytes += key;
            typed += key;
            break;
        }
        }
    }
    const ProbeAnswers a = pc::cga_terminal::parseProbeReplies(bytes);
    checkRanges(a);
    check(a.kitty == wanted.kitty, "the kitty reply misread");
    check(a.sixel == wanted.sixel, "sixel misread from the device attributes");
    check(a.complete == wanted.complete, "the device attributes misread");
    check(a.cellWidth == wanted.cellWidth && a.cellHeight == wanted.cellHeight, "the cell size misread");
    check(a.other == typed, "typed bytes lost, added or reordered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        scripted(data + 1, size - 1);
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const ProbeAnswers a = pc::cga_terminal::parseProbeReplies(bytes);
    checkRanges(a);
    check(a.other.size() <= bytes.size(), "more typed bytes than came");
    check(inOrderWithin(a.other, bytes), "typed bytes not from the input, or reordered");
    return 0;
}
