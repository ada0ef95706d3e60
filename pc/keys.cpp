/*
 * Turns characters and letters into BIOS key words. A table worked out at compile time gives the
 * scan code of each 7-bit character; the functions shift it into the high byte and add the low
 * byte that a plain, Ctrl or Alt key press has. They hold no changing state, and 0 means that
 * there is no such key.
 */
#include "pc/keys.hpp"

#include <array>

namespace pc::key {

namespace {

// Scan code of every printable ASCII character on a US keyboard, shifted or
// not; 0 where no key types it.
constexpr std::array<uint8_t, 128> scanOfChar = [] {
    std::array<uint8_t, 128> t{};
    auto set = [&t](const char* chars, uint8_t scan) {
        // The characters of one string share a key, so both get the same scan code: Shift shows
        // only in the character byte.
        for (const char* c = chars; *c != 0; ++c) t[static_cast<uint8_t>(*c)] = scan;
    };
    set("1!", 0x02);
    set("2@", 0x03);
    set("3#", 0x04);
    set("4$", 0x05);
    set("5%", 0x06);
    set("6^", 0x07);
    set("7&", 0x08);
    set("8*", 0x09);
    set("9(", 0x0A);
    set("0)", 0x0B);
    set("-_", 0x0C);
    set("=+", 0x0D);
    set("qQ", 0x10);
    set("wW", 0x11);
    set("eE", 0x12);
    set("rR", 0x13);
    set("tT", 0x14);
    set("yY", 0x15);
    set("uU", 0x16);
    set("iI", 0x17);
    set("oO", 0x18);
    set("pP", 0x19);
    set("[{", 0x1A);
    set("]}", 0x1B);
    set("aA", 0x1E);
    set("sS", 0x1F);
    set("dD", 0x20);
    set("fF", 0x21);
    set("gG", 0x22);
    set("hH", 0x23);
    set("jJ", 0x24);
    set("kK", 0x25);
    set("lL", 0x26);
    set(";:", 0x27);
    set("'\"", 0x28);
    set("`~", 0x29);
    set("\\|", 0x2B);
    set("zZ", 0x2C);
    set("xX", 0x2D);
    set("cC", 0x2E);
    set("vV", 0x2F);
    set("bB", 0x30);
    set("nN", 0x31);
    set("mM", 0x32);
    set(",<", 0x33);
    set(".>", 0x34);
    set("/?", 0x35);
    set(" ", 0x39);
    t['\r'] = 0x1C;
    t['\n'] = 0x1C;
    t[27] = 0x01;
    t[8] = 0x0E;
    t['\t'] = 0x0F;
    return t;
}();

}  // namespace

uint16_t forChar(uint8_t ch) {
    // The table ends at 127, so this test must come before the lookup.
    if (ch >= 128) return 0;
    const uint8_t scan = scanOfChar[ch];
    if (scan == 0) return 0;
    // A newline counts as Enter and gives 1C0Dh, the same word as a carriage return.
    const uint8_t c = ch == '\n' ? '\r' : ch;
    return static_cast<uint16_t>((scan << 8) | c);
}

uint16_t ctrlLetter(char letter) {
    // Setting this bit folds capitals to small letters, and no other character lands between a and
    // z. 'C' and 'c' both give 2E03h.
    const uint8_t lower = static_cast<uint8_t>(letter | 0x20);
    if (lower < 'a' || lower > 'z') return 0;
    return static_cast<uint16_t>((scanOfChar[lower] << 8) | (lower - 'a' + 1));
}

uint16_t altLetter(char letter) {
    const uint8_t lower = static_cast<uint8_t>(letter | 0x20);
    if (lower < 'a' || lower > 'z') return 0;
    return static_cast<uint16_t>(scanOfChar[lower] << 8);
}

}  // namespace pc::key
