#!/usr/bin/env python3
"""Generate the sample clip art of samples/clipart/.

Pictures are drawn here with code, or made from ImageMagick's built-in
images; the character sets are rasterised from DejaVu fonts with ImageMagick.
Every file is read back by an independent checker before the run ends.

    python3 tools/make_clipart.py [OUTDIR] [--preview DIR]

OUTDIR defaults to samples/clipart beside this script's parent directory.
--preview writes PNG contact sheets of every library and character set.
"""

import functools
import math
import os
import struct
import subprocess
import sys

W, H = 88, 52                  # every picture is 88 x 52 one-bit pixels
ROW_BYTES = W // 8             # 11 bytes a row
PICTURE_BYTES = ROW_BYTES * H  # 572
ASPECT = 5 / 6                 # a 320x200 pixel on a 4:3 screen is 1.2 times taller than wide

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS = FONT_DIR + "DejaVuSans.ttf"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
SERIF = FONT_DIR + "DejaVuSerif.ttf"
SERIF_BOLD = FONT_DIR + "DejaVuSerif-Bold.ttf"


# ---------------------------------------------------------------- bitmaps

class Bitmap:
    """A one-bit image; 1 is ink."""

    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.px = [[0] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < self.w and 0 <= y < self.h else 0

    def set(self, x, y, v=1):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def ink(self):
        return sum(map(sum, self.px))

    def packed(self):
        out = bytearray()
        for row in self.px:
            for bx in range(0, self.w, 8):
                b = 0
                for i in range(8):
                    x = bx + i
                    if x < self.w and row[x]:
                        b |= 0x80 >> i
                out.append(b)
        return bytes(out)

    # -- drawing
    def rect(self, x0, y0, x1, y1, fill=False, v=1, t=1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = (x - x0 < t or x1 - x < t or y - y0 < t or y1 - y < t)
                if fill or edge:
                    self.set(x, y, v)

    def line(self, x0, y0, x1, y1, t=1, v=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.dot(x, y, t, v)

    def dot(self, x, y, t=1, v=1):
        r = (t - 1) / 2
        for yy in range(int(math.floor(y - r + 0.5)), int(math.floor(y + r + 0.5)) + 1):
            for xx in range(int(math.floor(x - r + 0.5)), int(math.floor(x + r + 0.5)) + 1):
                self.set(xx, yy, v)

    def polyline(self, pts, t=1, closed=False, v=1):
        seq = list(pts) + ([pts[0]] if closed else [])
        for a, b in zip(seq, seq[1:]):
            self.line(a[0], a[1], b[0], b[1], t, v)

    def polygon(self, pts, v=1):
        """Even-odd fill, sampled at pixel centres."""
        for y in range(self.h):
            yc = y + 0.5
            xs = []
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.set(x, y, v)

    def ellipse(self, cx, cy, rx, ry, fill=False, t=1, v=1, pattern=None):
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                if (dx / rx) ** 2 + (dy / ry) ** 2 > 1:
                    continue
                inner = rx - t > 0 and ry - t * ASPECT > 0 and \
                    (dx / (rx - t)) ** 2 + (dy / (ry - t * ASPECT)) ** 2 <= 1
                if fill or not inner:
                    if pattern is None or not inner or pattern(x, y):
                        self.px[y][x] = v

    def circle(self, cx, cy, r, **kw):
        self.ellipse(cx, cy, r, r * ASPECT, **kw)

    def blit(self, src, x0, y0, mode="or"):
        for y in range(src.h):
            for x in range(src.w):
                if src.px[y][x]:
                    if mode == "or":
                        self.set(x0 + x, y0 + y, 1)
                    elif mode == "clear":
                        self.set(x0 + x, y0 + y, 0)
                    else:
                        self.set(x0 + x, y0 + y, 1 - self.get(x0 + x, y0 + y))

    def edge(self):
        """The pixels of this mask that touch paper."""
        out = Bitmap(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] and not all(self.get(x + dx, y + dy)
                                             for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    out.px[y][x] = 1
        return out

    def pour(self, mask, pattern):
        """Fill the mask with a pattern (a bitmap or a function) and draw its outline."""
        for y in range(self.h):
            for x in range(self.w):
                if mask.px[y][x]:
                    on = pattern.px[y][x] if isinstance(pattern, Bitmap) else pattern(x, y)
                    self.px[y][x] = 1 if on else 0
        self.blit(mask.edge(), 0, 0)

    def frame(self, t=1, inset=0):
        self.rect(inset, inset, self.w - 1 - inset, self.h - 1 - inset, t=t)


def checker(x, y):
    return (x + y) % 2 == 0


def sparse(x, y):
    return x % 3 == 0 and y % 2 == 0


def tight(bm):
    """Crop a bitmap to its ink."""
    rows = [y for y in range(bm.h) if any(bm.px[y])]
    cols = [x for x in range(bm.w) if any(bm.px[y][x] for y in range(bm.h))]
    if not rows:
        return Bitmap(1, 1)
    out = Bitmap(cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1)
    for y in range(out.h):
        out.px[y] = bm.px[rows[0] + y][cols[0]:cols[-1] + 1]
    return out


# ---------------------------------------------------------------- ImageMagick

def read_pbm(data):
    """Parse a binary PBM (P4): 1 bits are black."""
    fields, i = [], 0
    while len(fields) < 3:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        s = i
        while not data[i:i + 1].isspace():
            i += 1
        fields.append(data[s:i])
    assert fields[0] == b"P4", "not a binary PBM"
    w, h = int(fields[1]), int(fields[2])
    i += 1
    rb = (w + 7) // 8
    bm = Bitmap(w, h)
    for y in range(h):
        for x in range(w):
            bm.px[y][x] = (data[i + y * rb + x // 8] >> (7 - x % 8)) & 1
    return bm


def magick(args):
    out = subprocess.run(["convert"] + args + ["pbm:-"], capture_output=True, check=True).stdout
    return read_pbm(out)


@functools.lru_cache(maxsize=None)
def label(text, font, size, density="72x60"):
    """Text rasterised without anti-aliasing; pixels squashed for the 4:3 screen."""
    escaped = text.replace("\\", "\\\\").replace("%", "%%")
    return magick(["+antialias", "-density", density, "-font", font,
                   "-pointsize", str(size), "label:" + escaped])


_fits = {}


def fit_size(text, font, box, size):
    """The largest point size up to size at which text fits box (x0, y0, x1, y1)."""
    key = (text, font, box, size)
    if key not in _fits:
        x0, y0, x1, y1 = box
        while size > 6:
            g = tight(label(text, font, size))
            if g.w <= x1 - x0 + 1 and g.h <= y1 - y0 + 1:
                break
            size -= 1
        _fits[key] = size
    return _fits[key]


def text_fit(bm, text, font, box, size=40, v=1):
    """Text at the largest size that fits box, centred there."""
    x0, y0, x1, y1 = box
    g = tight(label(text, font, fit_size(text, font, box, size)))
    gx = x0 + (x1 - x0 + 1 - g.w) // 2
    gy = y0 + (y1 - y0 + 1 - g.h) // 2
    bm.blit(g, gx, gy, "or" if v else "clear")
    return g


FLOYD = ("-dither", "FloydSteinberg", "-monochrome")
ORDERED = ("-ordered-dither", "o4x4", "-monochrome")
LINES = ("-threshold", "80%")


def photo(source, pre=(), post=("-normalize",), dither=FLOYD):
    """An ImageMagick image fitted to 88x52 as the 4:3 screen shows it, one bit."""
    args = list(source) + list(pre) + ["-colorspace", "Gray"] + [
        "-resize", "%dx%d" % (W, round(H / ASPECT)), "-resize", "100%x83.333%!",
    ] + list(post) + [
        "-background", "white", "-gravity", "center", "-extent", "%dx%d" % (W, H),
    ] + list(dither)
    bm = magick(args)
    assert (bm.w, bm.h) == (W, H), (source, bm.w, bm.h)
    return bm


# ---------------------------------------------------------------- HOME: old PS

def p_house():
    b = Bitmap()
    b.polygon([(16, 23), (44, 4), (72, 23)])
    b.rect(22, 23, 66, 47, t=2)
    b.rect(56, 6, 61, 16, fill=True)                 # chimney
    b.rect(39, 31, 49, 47, t=2)                      # door
    b.dot(46, 40, 2)
    for wx in (26, 54):                              # windows
        b.rect(wx, 28, wx + 8, 35, t=1)
        b.line(wx + 4, 28, wx + 4, 35)
        b.line(wx, 31, wx + 8, 31)
    b.line(0, 48, 87, 48, 1)
    for x in range(2, 88, 6):
        b.line(x, 49, x - 2, 51)
    return b


def p_tree():
    b = Bitmap()
    b.polygon([(40, 50), (42, 30), (47, 30), (49, 50)])
    b.line(44, 34, 36, 27, 2)
    b.line(45, 33, 53, 25, 2)
    crown = Bitmap()
    for cx, cy, r in ((32, 20, 14), (56, 20, 14), (44, 12, 14), (44, 24, 12)):
        crown.circle(cx, cy, r, fill=True)
    b.pour(crown, sparse)
    b.line(20, 50, 68, 50, 1)
    return b


def p_sun():
    b = Bitmap()
    cx, cy = 44, 26
    for i in range(12):
        a = i * math.pi / 6
        r0, r1 = 16, 25 if i % 2 == 0 else 21
        b.line(cx + r0 * math.cos(a), cy + r0 * math.sin(a) * ASPECT,
               cx + r1 * math.cos(a), cy + r1 * math.sin(a) * ASPECT, 2)
    b.circle(cx, cy, 13, fill=True)
    b.circle(39, 22, 2, fill=True, v=0)
    b.circle(49, 22, 2, fill=True, v=0)
    for i in range(9):
        a = math.pi * (0.2 + 0.6 * i / 8)
        b.dot(cx + 7 * math.cos(a), cy + 1 + 6 * math.sin(a) * ASPECT, 1, 0)
    return b


def p_car():
    b = Bitmap()
    body = [(6, 40), (6, 30), (14, 28), (26, 16), (58, 16), (68, 28), (82, 30), (84, 40)]
    b.polygon(body)
    b.polygon([(29, 19), (42, 19), (42, 28), (20, 28)], v=0)   # windows
    b.polygon([(46, 19), (56, 19), (64, 28), (46, 28)], v=0)
    b.rect(8, 32, 12, 34, fill=True, v=0)                       # lamp
    for wx in (22, 68):
        b.circle(wx, 40, 9, fill=True, v=0)
        b.circle(wx, 40, 8, fill=True)
        b.circle(wx, 40, 3, fill=True, v=0)
    b.line(0, 48, 87, 48)
    return b


def p_cat():
    b = Bitmap()
    b.polygon([(22, 22), (24, 3), (38, 13)])
    b.polygon([(66, 22), (64, 3), (50, 13)])
    b.polygon([(26, 18), (26, 9), (33, 14)], v=0)
    b.polygon([(62, 18), (62, 9), (55, 14)], v=0)
    b.circle(44, 29, 24, t=2)
    b.ellipse(35, 25, 4, 5, fill=True)
    b.ellipse(53, 25, 4, 5, fill=True)
    b.dot(36, 23, 1, 0)
    b.dot(54, 23, 1, 0)
    b.polygon([(41, 32), (47, 32), (44, 35)])
    b.polyline([(44, 35), (44, 38), (40, 40), (37, 39)])
    b.polyline([(44, 38), (48, 40), (51, 39)])
    for dy in (-2, 1, 4):
        b.line(36, 34, 12, 34 + dy * 2)
        b.line(52, 34, 76, 34 + dy * 2)
    return b


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a) * ASPECT))
    return pts


def p_stars():
    b = Bitmap()
    b.polygon(star_points(44, 28, 28, 11))
    b.polygon(star_points(44, 28, 21, 8), v=0)
    b.polygon(star_points(44, 28, 15, 6))
    for cx, cy, r in ((10, 8, 7), (78, 10, 6), (12, 44, 5), (77, 44, 7)):
        b.polygon(star_points(cx, cy, r, r * 0.4))
    return b


def wave(b, y, amp=2, period=12, t=1):
    b.polyline([(x, y + amp * math.sin(x * 2 * math.pi / period)) for x in range(0, 88)], t)


def p_boat():
    b = Bitmap()
    b.polygon([(10, 36), (78, 36), (68, 45), (20, 45)])
    b.line(44, 4, 44, 36, 2)
    b.polygon([(46, 5), (46, 33), (72, 33)])
    b.polygon([(42, 9), (42, 33), (22, 33)])
    b.polygon([(30, 30), (36, 22), (36, 30)], v=0)
    b.polygon([(44, 3), (52, 5), (44, 7)])
    wave(b, 47, 1.5, 14)
    wave(b, 50, 1.5, 10)
    return b


def p_clock():
    b = Bitmap()
    cx, cy, r = 44, 26, 28
    b.circle(cx, cy, r, t=3)
    for i in range(12):
        a = i * math.pi / 6
        r1 = r - 5 if i % 3 else r - 8
        b.line(cx + (r - 4) * math.cos(a), cy + (r - 4) * math.sin(a) * ASPECT,
               cx + r1 * math.cos(a), cy + r1 * math.sin(a) * ASPECT, 2 if i % 3 == 0 else 1)
    for hours, length, t in ((10, 12, 3), (2, 18, 2)):   # ten past ten
        a = (hours / 12) * 2 * math.pi - math.pi / 2
        b.line(cx, cy, cx + length * math.cos(a), cy + length * math.sin(a) * ASPECT, t)
    b.circle(cx, cy, 2.5, fill=True)
    return b


def heart_points(cx, cy, s):
    pts = []
    for i in range(80):
        t = i * 2 * math.pi / 80
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s, cy - y * s * ASPECT))
    return pts


def p_heart():
    b = Bitmap()
    b.polygon(heart_points(44, 24, 1.6))
    b.polygon(heart_points(44, 24, 1.2), v=0)
    b.polygon(heart_points(44, 24, 0.9))
    b.line(6, 46, 80, 6, 2)
    b.polygon([(80, 6), (70, 8), (76, 14)])
    b.polyline([(6, 46), (4, 40)], 2)
    b.polyline([(6, 46), (12, 47)], 2)
    return b


def p_moon():
    b = Bitmap()
    b.circle(40, 26, 24, fill=True)
    b.circle(52, 20, 22, fill=True, v=0)
    for cx, cy, r in ((64, 32, 8), (78, 12, 6), (74, 46, 5), (60, 7, 5)):
        b.polygon(star_points(cx, cy, r, r * 0.4))
    return b


def p_flower():
    b = Bitmap()
    b.line(44, 28, 44, 51, 2)
    b.polygon([(44, 44), (30, 36), (24, 40), (34, 46)])
    b.polygon([(45, 40), (58, 32), (64, 35), (54, 42)])
    for i in range(8):
        a = i * math.pi / 4
        b.ellipse(44 + 11 * math.cos(a), 18 + 11 * math.sin(a) * ASPECT, 6, 5, t=1)
    b.circle(44, 18, 6, fill=True, pattern=checker)
    b.circle(44, 18, 6, t=1)
    return b


def p_fish():
    b = Bitmap()
    b.ellipse(38, 26, 26, 15, t=2)
    b.polygon([(62, 26), (82, 12), (78, 26), (82, 40)])
    b.circle(24, 22, 3, fill=True)
    b.polyline([(30, 12), (36, 26), (30, 40)], 1)
    for i in range(4):
        b.polyline([(42 + 6 * i, 16), (46 + 6 * i, 26), (42 + 6 * i, 36)])
    b.polyline([(12, 30), (17, 29)])
    for cx, cy, r in ((8, 12, 3), (12, 5, 2), (4, 4, 1.5)):
        b.circle(cx, cy, r)
    return b


def p_cup():
    b = Bitmap()
    b.polygon([(22, 20), (58, 20), (55, 46), (25, 46)])
    b.polygon([(25, 23), (55, 23), (53, 43), (27, 43)], v=0)
    b.ellipse(60, 32, 9, 8, t=3)
    b.rect(25, 24, 54, 26, fill=True)
    b.ellipse(40, 48, 26, 3, fill=True)
    for sx in (30, 40, 50):
        b.polyline([(sx + 2 * math.sin(y / 2.5), y) for y in range(4, 17)])
    return b


def p_key():
    b = Bitmap()
    b.circle(18, 26, 13, t=4)
    b.rect(30, 23, 80, 28, fill=True)
    b.rect(66, 28, 70, 37, fill=True)
    b.rect(74, 28, 78, 34, fill=True)
    b.rect(58, 28, 62, 33, fill=True)
    return b


def p_umbrella():
    b = Bitmap()
    pts = [(44 + 36 * math.cos(a), 27 - 22 * math.sin(a))
           for a in (math.pi * i / 40 for i in range(41))]
    b.polygon(pts)
    for i in range(4):                             # scalloped edge
        b.ellipse(17 + 18 * i, 28, 9, 4, fill=True, v=0)
    b.line(44, 6, 44, 45, 2)
    b.polyline([(44, 45), (44, 47), (41, 50), (37, 49), (36, 46)], 2)
    b.rect(43, 1, 45, 5, fill=True)
    return b


def p_bell():
    b = Bitmap()
    pts = [(18, 40), (24, 34), (26, 18)] + [(44 - 18 * math.cos(math.pi * i / 20),
                                              18 - 14 * math.sin(math.pi * i / 20))
                                             for i in range(21)] + [(62, 18), (64, 34), (70, 40)]
    b.polygon(pts)
    b.polygon([(30, 14), (34, 9), (34, 30), (30, 34)], v=0)
    b.circle(44, 44, 5, fill=True)
    b.circle(44, 3, 3, t=1)
    b.polyline([(10, 14), (6, 10)], 2)
    b.polyline([(8, 24), (3, 24)], 2)
    b.polyline([(78, 14), (82, 10)], 2)
    b.polyline([(80, 24), (85, 24)], 2)
    return b


def p_envelope():
    b = Bitmap()
    b.rect(10, 10, 77, 45, t=2)
    b.polyline([(10, 10), (44, 32), (77, 10)], 2)
    b.polyline([(10, 45), (36, 27)], 1)
    b.polyline([(77, 45), (52, 27)], 1)
    b.rect(62, 14, 72, 22, t=1)
    b.rect(64, 16, 70, 20, fill=True)
    return b


def p_candle():
    b = Bitmap()
    b.rect(36, 20, 52, 44, t=2)
    b.rect(38, 22, 40, 42, fill=True, v=1)
    b.polyline([(36, 20), (40, 24), (44, 20), (48, 25), (52, 20)], 1)
    b.line(44, 14, 44, 20, 1)
    flame = [(44, 1), (49, 9), (47, 14), (41, 14), (39, 9)]
    b.polygon(flame)
    b.polygon([(44, 7), (46, 11), (44, 13), (42, 11)], v=0)
    b.ellipse(44, 47, 22, 4, fill=True)
    b.ellipse(66, 44, 4, 3, t=2)
    return b


def p_apple():
    b = Bitmap()
    b.circle(35, 30, 17, fill=True)
    b.circle(53, 30, 17, fill=True)
    b.circle(44, 36, 18, fill=True)
    b.polygon([(40, 12), (48, 12), (44, 16)], v=0)
    b.ellipse(32, 24, 4, 6, fill=True, v=0)
    b.line(44, 14, 42, 4, 2)
    b.polygon([(45, 8), (54, 2), (64, 4), (56, 10)])
    return b


def p_mountains():
    b = Bitmap()
    b.polygon([(0, 50), (30, 10), (60, 50)])
    b.polygon([(34, 50), (62, 18), (88, 50)])
    b.polygon([(24, 18), (30, 10), (36, 18), (33, 16), (30, 19), (27, 16)], v=0)
    b.polygon([(57, 24), (62, 18), (67, 24), (64, 22), (62, 25), (60, 22)], v=0)
    b.circle(76, 9, 6, t=1)
    b.polyline([(6, 8), (9, 6), (12, 8)])
    b.polyline([(14, 12), (17, 10), (20, 12)])
    return b


def p_cloud():
    b = Bitmap()
    cloud = Bitmap()
    for cx, cy, r in ((28, 20, 12), (44, 14, 14), (60, 20, 12), (44, 24, 12), (20, 26, 8), (68, 26, 8)):
        cloud.circle(cx, cy, r, fill=True)
    cloud.rect(14, 24, 74, 32, fill=True)
    cloud.rect(0, 33, 87, 51, fill=True, v=0)     # a flat underside
    b.pour(cloud, lambda x, y: 0)
    b.line(12, 32, 76, 32, 2)
    for i, x in enumerate(range(20, 72, 8)):
        y = 38 + (i % 2) * 4
        b.line(x, y, x - 3, y + 7, 2)
    return b


def p_house_boat_sun():
    b = Bitmap()
    b.circle(16, 12, 8, fill=True)
    b.polygon([(30, 40), (86, 40), (80, 48), (36, 48)])
    b.rect(44, 28, 72, 40, t=2)
    b.polygon([(40, 28), (58, 18), (76, 28)])
    b.rect(50, 32, 56, 37, t=1)
    b.rect(62, 32, 68, 37, t=1)
    wave(b, 50, 1, 9)
    return b


HOME = [
    ("House", p_house), ("Tree", p_tree), ("Sun", p_sun), ("Car", p_car),
    ("Cat", p_cat), ("Stars", p_stars), ("Boat", p_boat), ("Clock", p_clock),
    ("Heart", p_heart), ("Moon", p_moon), ("Flower", p_flower), ("Fish", p_fish),
    ("Coffee cup", p_cup), ("Key", p_key), ("Umbrella", p_umbrella), ("Bell", p_bell),
    ("Letter", p_envelope), ("Candle", p_candle), ("Apple", p_apple),
    ("Mountains", p_mountains), ("Rain", p_cloud), ("Houseboat", p_house_boat_sun),
]


# ---------------------------------------------------------------- SIGNS: PMaster

def s_word(word, border=2, rounded=False, invert=False, font=SANS_BOLD):
    def draw():
        b = Bitmap()
        if invert:
            b.rect(2, 6, 85, 45, fill=True)
            text_fit(b, word, font, (8, 10, 79, 41), v=0)
        else:
            b.rect(2, 6, 85, 45, t=border)
            b.rect(5, 9, 82, 42, t=1)
            text_fit(b, word, font, (9, 13, 78, 38))
        return b
    return draw


def s_stop():
    b = Bitmap()
    pts = [(44 + 25 * math.cos(math.pi / 8 + i * math.pi / 4),
            26 + 25 * ASPECT * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
    b.polygon(pts)
    inner = [(44 + 22 * math.cos(math.pi / 8 + i * math.pi / 4),
              26 + 22 * ASPECT * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
    b.polyline(inner, 1, closed=True, v=0)
    text_fit(b, "STOP", SANS_BOLD, (27, 18, 61, 34), v=0)
    return b


def arrow(direction):
    def draw():
        b = Bitmap()
        pts = [(8, 20), (50, 20), (50, 8), (80, 26), (50, 44), (50, 32), (8, 32)]
        if direction == "left":
            pts = [(87 - x, y) for x, y in pts]
        if direction in ("up", "down"):
            # turned a quarter, widths corrected for the taller pixels
            pts = [(44 + (y - 26) / ASPECT * 0.9, 4 + (x - 8) * 44 / 72) for x, y in pts]
            if direction == "up":
                pts = [(x, 51 - y) for x, y in pts]
        b.polygon(pts)
        return b
    return draw


def s_warning():
    b = Bitmap()
    b.polygon([(44, 2), (80, 49), (8, 49)])
    b.polygon([(44, 10), (71, 45), (17, 45)], v=0)
    b.rect(42, 20, 46, 35, fill=True)
    b.rect(42, 38, 46, 41, fill=True)
    return b


def s_no_entry():
    b = Bitmap()
    b.circle(44, 26, 26, fill=True)
    b.rect(24, 22, 64, 30, fill=True, v=0)
    return b


def s_tick():
    b = Bitmap()
    b.rect(20, 8, 60, 45, t=2)
    b.polyline([(24, 26), (36, 40), (72, 2)], 5)
    return b


def s_cross():
    b = Bitmap()
    b.rect(24, 8, 64, 45, t=2)
    b.line(30, 13, 58, 40, 5)
    b.line(58, 13, 30, 40, 5)
    return b


def s_question():
    b = Bitmap()
    b.circle(44, 26, 26, t=3)
    text_fit(b, "?", SERIF_BOLD, (30, 8, 58, 44))
    return b


def s_info():
    b = Bitmap()
    b.circle(44, 26, 26, fill=True)
    text_fit(b, "i", SERIF_BOLD, (30, 8, 58, 44), v=0)
    return b


def s_exit():
    b = Bitmap()
    b.rect(2, 10, 85, 41, fill=True)
    text_fit(b, "EXIT", SANS_BOLD, (6, 14, 54, 37), v=0)
    b.polygon([(58, 22), (70, 22), (70, 16), (82, 26), (70, 36), (70, 30), (58, 30)], v=0)
    return b


def s_birthday():
    b = Bitmap()
    text_fit(b, "HAPPY", SANS_BOLD, (4, 2, 83, 18))
    text_fit(b, "BIRTHDAY", SANS_BOLD, (4, 21, 83, 36))
    for i in range(7):
        x = 10 + i * 11
        b.polygon(star_points(x, 44 + (i % 2) * 3, 4, 1.6))
    return b


def s_thanks():
    b = Bitmap()
    text_fit(b, "Thank you!", SERIF_BOLD, (4, 8, 83, 30))
    b.polygon(heart_points(44, 40, 0.5))
    b.line(8, 40, 30, 40, 1)
    b.line(58, 40, 80, 40, 1)
    return b


def s_sale():
    b = Bitmap()
    b.polygon(star_points(44, 26, 43, 30, n=14))
    text_fit(b, "SALE", SANS_BOLD, (22, 16, 66, 36), v=0)
    return b


SIGNS = [
    ("Stop", s_stop), ("Welcome", s_word("WELCOME")), ("Open", s_word("OPEN")),
    ("Closed", s_word("CLOSED", invert=True)), ("Sale", s_sale), ("Thank you", s_thanks),
    ("Right", arrow("right")), ("Left", arrow("left")), ("Up", arrow("up")),
    ("Down", arrow("down")), ("Warning", s_warning), ("No entry", s_no_entry),
    ("Yes", s_tick), ("No", s_cross), ("Question", s_question), ("Information", s_info),
    ("Exit", s_exit), ("Birthday", s_birthday), ("Quiet", s_word("QUIET", font=SERIF_BOLD)),
]


# ---------------------------------------------------------------- LETTERS: new PS

LETTER_BOX = (10, 8, 77, 43)


def letter(ch):
    def draw():
        b = Bitmap()
        b.frame(2)
        b.frame(1, 4)
        for cx, cy in ((7, 7), (80, 7), (7, 44), (80, 44)):
            b.rect(cx - 1, cy - 1, cx + 1, cy + 1, fill=True)
        # one size for the whole alphabet: the size at which the widest and the deepest fit
        size = min(fit_size(c, SERIF_BOLD, LETTER_BOX, 60) for c in "MWQJ")
        text_fit(b, ch, SERIF_BOLD, LETTER_BOX, size=size)
        return b
    return draw


LETTERS = [("Letter " + c, letter(c)) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]


# ---------------------------------------------------------------- GALLERY: hires PS

def g_photo(*source, **kw):
    return lambda: photo(source, **kw)


def g_pattern(name, shape):
    """A built-in fill pattern poured into a drawn outline."""
    def draw():
        tile = magick(["-size", "%dx%d" % (W, H), "pattern:" + name])
        b, mask = Bitmap(), Bitmap()
        shape(mask)
        b.pour(mask, tile)
        return b
    return draw


WIZARD_DESK = ("-crop", "420x300+20+60", "+repage")
GALLERY = [
    ("Wizard", g_photo("wizard:", pre=WIZARD_DESK, post=("-normalize", "-gamma", "1.6"))),
    ("Wizard ink", g_photo("wizard:", pre=WIZARD_DESK + ("-canny", "0x1.5+10%+30%", "-negate",
                                                          "-morphology", "Erode", "Disk:1"),
                           post=(), dither=LINES)),
    ("Magician", g_photo("logo:", pre=("-trim", "+repage"), post=("-gamma", "1.4"))),
    ("Rose", g_photo("rose:", pre=("-fx", "r-g*0.5"), post=("-normalize", "-negate"))),
    ("Plasma", g_photo("-seed", "7", "-size", "176x124", "plasma:", pre=("-blur", "0x1"),
                       dither=ORDERED)),
    ("Spotlight", g_photo("-size", "176x124", "radial-gradient:white-black", dither=ORDERED)),
    ("Twilight", g_photo("-size", "176x124", "gradient:white-black", dither=ORDERED)),
    ("Bricks", g_pattern("BRICKS", lambda m: m.rect(4, 4, 83, 47, fill=True))),
    ("Checkers", g_pattern("CHECKERBOARD", lambda m: m.circle(44, 26, 26, fill=True))),
    ("Hexagons", g_pattern("HEXAGONS", lambda m: m.polygon(
        [(44 + 30 * math.cos(i * math.pi / 3), 26 + 30 * ASPECT * math.sin(i * math.pi / 3))
         for i in range(6)]))),
    ("Fish scales", g_pattern("FISHSCALES", lambda m: m.polygon(heart_points(44, 24, 1.6)))),
    ("Circles", g_pattern("CIRCLES", lambda m: m.polygon(star_points(44, 28, 30, 13)))),
    ("Crosshatch", g_pattern("CROSSHATCH", lambda m: m.ellipse(44, 26, 42, 24, fill=True))),
    ("Saw", g_pattern("HORIZONTALSAW", lambda m: m.polygon([(2, 48), (44, 3), (86, 48)]))),
]


# ---------------------------------------------------------------- writers

def name_record(caption, pad):
    raw = caption.encode("ascii")
    assert len(raw) <= 16
    if pad == "blanks":
        return raw.ljust(16, b" ")
    if pad == "zeros":
        return raw.ljust(16, b"\0")
    return raw.ljust(15, b" ") + b"\0"       # blanks with a final zero byte


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def write_library(outdir, base, kind, entries, pad):
    """kind: 'DAT' old PS, 'POG' new PS, 'PNG' hires PS, 'SHP' PMaster."""
    bitmaps = []
    for caption, draw in entries:
        bm = draw()
        assert (bm.w, bm.h) == (W, H)
        assert 0 < bm.ink() < W * H, caption + " is blank or black"
        bitmaps.append(bm.packed())
    names = b"".join(name_record(c, pad) for c, _ in entries)
    if kind in ("POG", "PNG"):
        # bytes 0..7 as in a freshly made header (word 256 at offset 2), then the count
        data = struct.pack("<HHIH", 0, 256, 0, len(bitmaps)) + b"".join(bitmaps)
    elif kind == "SHP":
        # each record: 4 bytes (the picture's width and height), bitmap, 1 byte
        data = b"".join(struct.pack("<HH", W, H) + bm + b"\0" for bm in bitmaps)
    else:
        data = b"".join(bitmaps)
    name_ext = {"DAT": "NAM", "POG": "PNM", "PNG": "PNM", "SHP": "SDR"}[kind]
    write(os.path.join(outdir, base + "." + kind), data)
    write(os.path.join(outdir, base + "." + name_ext), names)
    return [c for c, _ in entries], bitmaps


# A character set holds codes 32..126; the viewer shows 33..122.
FIRST, LAST = 32, 126
SKIPPED = (64, 91, 92, 93, 94, 96)     # never shown: @ [ \\ ] ^ `


def render_font(font, size):
    """Glyphs cropped to their ink across, to the set's common ink rows down."""
    raw = {}
    for c in range(FIRST + 1, LAST + 1):
        raw[c] = label(chr(c), font, size)
    heights = {g.h for g in raw.values()}
    assert len(heights) == 1, "labels of one font differ in height"
    rows = [y for y in range(raw[33].h) if any(any(g.px[y]) for g in raw.values())]
    top, bottom = rows[0], rows[-1]
    glyphs = {}
    for c, g in raw.items():
        cols = [x for x in range(g.w) if any(g.px[y][x] for y in range(g.h))]
        out = Bitmap(cols[-1] - cols[0] + 1, bottom - top + 1)
        for y in range(out.h):
            out.px[y] = g.px[top + y][cols[0]:cols[-1] + 1]
        glyphs[c] = out
    space = Bitmap(max(3, glyphs[ord("n")].w // 2), bottom - top + 1)
    glyphs[32] = space
    return glyphs


def write_font(path, glyphs, new_format, title):
    """Header tables, then (new format only) a block, then bitmaps of 33..126 and the blank."""
    block = b""
    if new_format:
        b1, b2 = 4, 30
        head = bytearray(217)
        head[0:len(title)] = title.encode("ascii")
        head[206], head[207] = b1, b2
        # a block whose checkered bytes show up at once if a reader forgets to skip it
        block = bytes(head) + bytes([0xAA, 0x55] * (b1 * b2 // 2))
        assert len(block) == 217 + b1 * b2
    order = list(range(FIRST + 1, LAST + 1)) + [FIRST]
    bitmaps, offsets, pos = [], {}, 384 + len(block)
    for c in order:
        bm = glyphs[c].packed()
        assert len(bm) == (glyphs[c].w + 7) // 8 * glyphs[c].h
        offsets[c] = pos          # offsets are file positions; only their differences matter
        bitmaps.append(bm)
        pos += len(bm)
    header = bytearray(384)
    for c in range(FIRST, LAST + 1):
        i = c - FIRST
        header[4 + i] = glyphs[c].w
        header[99 + i] = glyphs[c].h
        struct.pack_into("<H", header, 194 + 2 * i, offsets[c])
    data = bytes(header) + block + b"".join(bitmaps)
    assert len(data) - 384 <= 12000, "glyph data larger than the viewer loads"
    write(path, data)


# ---------------------------------------------------------------- independent checks

def check_library(outdir, base, kind, captions, bitmaps):
    data = open(os.path.join(outdir, base + "." + kind), "rb").read()
    name_ext = {"DAT": "NAM", "POG": "PNM", "PNG": "PNM", "SHP": "SDR"}[kind]
    names = open(os.path.join(outdir, base + "." + name_ext), "rb").read()
    size, header, offset = {"DAT": (572, 0, 0), "POG": (572, 10, 0),
                            "PNG": (572, 10, 0), "SHP": (577, 0, 4)}[kind]
    if header:
        assert data[2:4] == b"\x00\x01"
        count = data[8] | data[9] << 8
        assert len(data) == 10 + count * 572
    else:
        count = len(data) // size
        assert len(data) % size == 0
    assert count == len(captions) and 10 <= count <= 40, (base, count)
    assert len(names) == 16 * count
    for n in range(1, count + 1):
        pos = (n - 1) * size + header
        assert data[pos + offset:pos + offset + 572] == bitmaps[n - 1]
        rec = names[(n - 1) * 16:n * 16]
        cap = rec.rstrip(b"\0").rstrip(b" ").decode("ascii")
        assert cap == captions[n - 1], (cap, captions[n - 1])
        assert len(cap) <= 11, "caption longer than the name bar: " + cap


def check_font(path, new_format, glyphs):
    data = open(path, "rb").read()
    header, glyph_data = data[:384], data[384:384 + 12000]
    assert len(data) - 384 <= 12000
    skip = 217 + glyph_data[206] * glyph_data[207] if new_format else 0
    base = header[196] | header[197] << 8
    tallest = widest = 0
    for c in range(FIRST, LAST + 1):
        i = c - FIRST
        w, h = header[4 + i], header[99 + i]
        pos = ((header[194 + 2 * i] | header[195 + 2 * i] << 8) - base + skip) % 65536
        n = (w + 7) // 8 * h
        assert (w, h) == (glyphs[c].w, glyphs[c].h)
        assert pos + n <= len(glyph_data), chr(c)
        assert glyph_data[pos:pos + n] == glyphs[c].packed(), chr(c)
        if c in SKIPPED or c > 122:
            continue
        tallest, widest = max(tallest, h), max(widest, w)
        if c != 32:
            assert w >= 2, "character " + chr(c) + " would be left out"
    return tallest, widest


# ---------------------------------------------------------------- previews

def write_pbm(path, bm):
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (bm.w, bm.h) + bm.packed())


def preview_library(path, captions, bitmaps, scale=3):
    cols = 4
    rows = (len(bitmaps) + cols - 1) // cols
    sheet = Bitmap(cols * (W + 6), rows * (H + 6))
    for k, packed in enumerate(bitmaps):
        ox, oy = (k % cols) * (W + 6) + 3, (k // cols) * (H + 6) + 3
        for y in range(H):
            for x in range(W):
                if packed[y * ROW_BYTES + x // 8] & (0x80 >> (x % 8)):
                    sheet.px[oy + y][ox + x] = 1
        sheet.rect(ox - 1, oy - 1, ox + W, oy + H, t=1)
    tmp = path + ".pbm"
    write_pbm(tmp, sheet)
    subprocess.run(["convert", tmp, "-scale", "%d%%x%d%%" % (scale * 100, scale * 120), path],
                   check=True)
    os.remove(tmp)


def font_pages(glyphs):
    """Lay out 33..122 as the viewer runs them: a list of pages of (x, y, code)."""
    shown = [c for c in range(33, 123) if c not in SKIPPED]
    measured = [32] + shown
    line_height = max(glyphs[c].h for c in measured) + 2
    gap = min(8, max(1, max(glyphs[c].w for c in measured) // 4))
    pages, x, y = [[]], 4, 26
    for c in shown:
        g = glyphs[c]
        if g.w <= 1:
            continue
        if x + g.w > 319:
            x, y = 4, y + line_height
            if y > 190 - g.h:
                pages.append([])
                x, y = 4, 26
        pages[-1].append((x, y, c))
        x += g.w + gap
    return pages


def preview_font(path, glyphs):
    pages = font_pages(glyphs)
    sheet = Bitmap(330 * len(pages), 200)
    for p, page in enumerate(pages):
        sheet.rect(330 * p, 25, 330 * p + 319, 190, t=1)
        for x, y, c in page:
            sheet.blit(glyphs[c], 330 * p + x, y)
    tmp = path + ".pbm"
    write_pbm(tmp, sheet)
    subprocess.run(["convert", tmp, "-scale", "200%x240%", path], check=True)
    os.remove(tmp)


# ---------------------------------------------------------------- main

LIBRARIES = [
    # base, kind, entries, padding of the name records
    ("HOME", "DAT", HOME, "blanks"),
    ("LETTERS", "POG", LETTERS, "zeros"),
    ("GALLERY", "PNG", GALLERY, "zeros"),
    ("SIGNS", "SHP", SIGNS, "blanks+zero"),
]

FONTS = [
    # file, font, size in points, new format
    ("SANS.PFN", SANS, 20, False, "DejaVu Sans 20"),
    ("SERIF.PNF", SERIF_BOLD, 28, True, "DejaVu Serif Bold 28"),
]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = os.path.join(here, "..", "samples", "clipart")
    preview = None
    args = list(argv)
    if "--preview" in args:
        i = args.index("--preview")
        preview = args[i + 1]
        del args[i:i + 2]
        os.makedirs(preview, exist_ok=True)
    if args:
        outdir = args[0]
    os.makedirs(outdir, exist_ok=True)
    for base, kind, entries, pad in LIBRARIES:
        captions, bitmaps = write_library(outdir, base, kind, entries, pad)
        check_library(outdir, base, kind, captions, bitmaps)
        print("%s.%s: %d pictures" % (base, kind, len(captions)))
        if preview:
            preview_library(os.path.join(preview, base + "." + kind + ".png"), captions, bitmaps)
    for name, font, size, new_format, title in FONTS:
        glyphs = render_font(font, size)
        path = os.path.join(outdir, name)
        write_font(path, glyphs, new_format, title)
        tallest, widest = check_font(path, new_format, glyphs)
        print("%s: %s, %d bytes, tallest %d, widest %d, %d page(s)" %
              (name, title, os.path.getsize(path), tallest, widest, len(font_pages(glyphs))))
        if preview:
            preview_font(os.path.join(preview, name + ".png"), glyphs)


if __name__ == "__main__":
    main(sys.argv[1:])
