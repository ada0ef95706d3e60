#!/usr/bin/env python3
"""Builds psgallery/graphics/font8x8.cpp, the 8x8 code page 437 glyphs.

The glyphs come from the 8-line console font Uni2-VGA8 of Debian's
console-setup-linux (public domain, with a Unicode table), each character
from a glyph that is its own rather than a stand-in; the characters it
lacks or draws with a stand-in's shape are drawn here, in DRAWN:

    apt-get download console-setup-linux
    dpkg -x console-setup-linux_*.deb x
    F=x/usr/share/consolefonts
    python3 make_font.py $F/Uni2-VGA8.psf.gz > ../graphics/font8x8.cpp

Each code 1..255 takes its drawn glyph, else the glyph of its Unicode
character from the first font that has it as its own, else a stand-in. With --sheet FILE it also writes a
PGM of all glyphs (16 a row, magnified) to look at.
"""
import gzip
import sys

# Glyphs of codes 1..31 and 127 on the PC screen; 128..254 as the code page.
LOW = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


# Drawn for this table, where the console fonts lack a character or give it
# a stand-in (their Greek row borrows box and other shapes): rows top first,
# leftmost pixel in the top bit.
DRAWN = {
    "α": bytes([0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00]),
    "Γ": bytes([0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00]),
    "π": bytes([0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00]),
    "Σ": bytes([0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00]),
    "σ": bytes([0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00]),
    "τ": bytes([0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00]),
    "Φ": bytes([0xFC, 0x30, 0x78, 0xCC, 0xCC, 0x78, 0x30, 0xFC]),
    "Θ": bytes([0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00]),
    "Ω": bytes([0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00]),
    "δ": bytes([0x1C, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00]),
    "φ": bytes([0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0]),
    "ε": bytes([0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00]),
    "►": bytes([0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00]),
    "◄": bytes([0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00]),
    "₧": bytes([0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7]),
    "⌐": bytes([0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00]),
    "∞": bytes([0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00]),
    "∩": bytes([0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00]),
    "≡": bytes([0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00]),
}


def unicode_of(code):
    if 1 <= code <= 31:
        return LOW[code - 1]
    if code == 127:
        return "⌂"
    if code == 255:
        return "\u00a0"
    return bytes([code]).decode("cp437")


def read_psf(spec):
    # "font.psf:cp865" reads a font without a Unicode table whose glyphs sit
    # at the positions of that code page (control codes as the PC shows them).
    path, _, codec = spec.partition(":")
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        size, offset, width = height, 4, 8
        has_table = bool(mode & 6)
        table_at = offset + count * size
        v2 = False
    elif data[:4] == b"\x72\xb5\x4a\x86":
        hdr = [int.from_bytes(data[i:i + 4], "little") for i in range(0, 32, 4)]
        offset, flags, count, size, height, width = hdr[2], hdr[3], hdr[4], hdr[5], hdr[6], hdr[7]
        has_table = bool(flags & 1)
        table_at = offset + count * size
        v2 = True
    else:
        raise SystemExit(f"{path}: not a PSF font")
    if width != 8 or height != 8:
        raise SystemExit(f"{path}: glyphs are {width}x{height}, not 8x8")
    glyphs = [data[offset + i * size: offset + i * size + 8] for i in range(count)]
    # A glyph's own characters come first in its table entry; the rest are
    # stand-ins (a single line for a double one, say), taken only at last.
    mapping = {}
    standins = {}
    if codec:
        for i in range(1, min(count, 256)):
            ch = LOW[i - 1] if i < 32 else "⌂" if i == 127 else bytes([i]).decode(codec)
            mapping.setdefault(ch, glyphs[i])
    elif has_table:
        pos = table_at
        for i in range(count):
            if v2:
                end = data.index(b"\xff", pos)
                text = data[pos:end].split(b"\xfe")[0].decode("utf-8", "replace")
                for k, ch in enumerate(text):
                    (mapping if k == 0 else standins).setdefault(ch, glyphs[i])
                pos = end + 1
            else:
                first = True
                while True:
                    u = int.from_bytes(data[pos:pos + 2], "little")
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u == 0xFFFE:
                        continue
                    (mapping if first else standins).setdefault(chr(u), glyphs[i])
                    first = False
    return mapping, standins


def main():
    args = sys.argv[1:]
    sheet = None
    if "--sheet" in args:
        i = args.index("--sheet")
        sheet = args[i + 1]
        del args[i:i + 2]
    read = [read_psf(p) for p in args]
    fonts = [DRAWN] + [own for own, _ in read] + [standins for _, standins in read]
    table = []
    missing = []
    for code in range(1, 256):
        ch = unicode_of(code)
        glyph = next((f[ch] for f in fonts if ch in f), None)
        if glyph is None and code == 255:
            glyph = bytes(8)
        if glyph is None:
            missing.append(f"{code} {ch}")
            glyph = bytes(8)
        table.append(glyph)
    if missing:
        print("missing glyphs: " + ", ".join(missing), file=sys.stderr)
    out = ["// Generated by psgallery/tools/make_font.py: the 8x8 glyphs of code page",
           "// 437, codes 1..255, 8 row bytes each, top row first, leftmost pixel in",
           "// the top bit.",
           '#include "psgallery/graphics/font8x8.hpp"',
           "",
           "namespace psgallery {",
           "",
           "const std::array<uint8_t, 255 * 8> font8x8{"]
    for code, glyph in enumerate(table, start=1):
        row = ", ".join(f"0x{b:02X}" for b in glyph)
        out.append(f"    {row},  // {code}")
    out += ["};", "", "}  // namespace psgallery", ""]
    sys.stdout.write("\n".join(out))
    if sheet:
        scale, cols = 3, 16
        rows = 16
        w, h = cols * 10 * scale, rows * 10 * scale
        pix = bytearray([128] * (w * h))
        for idx in range(256):
            glyph = table[idx - 1] if idx >= 1 else bytes(8)
            cx, cy = (idx % cols) * 10 + 1, (idx // cols) * 10 + 1
            for r in range(8):
                for c in range(8):
                    v = 0 if glyph[r] & (0x80 >> c) else 255
                    for dy in range(scale):
                        for dx in range(scale):
                            pix[((cy + r) * scale + dy) * w + (cx + c) * scale + dx] = v
        with open(sheet, "wb") as f:
            f.write(f"P5 {w} {h} 255\n".encode() + bytes(pix))


if __name__ == "__main__":
    main()
