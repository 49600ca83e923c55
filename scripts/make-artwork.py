#!/usr/bin/env python3
"""Draws the program's artwork and writes it next to the window descriptions:

  ui/art/tolvane.ico   the application icon: two 16-colour images, 32x32 and
                       16x16 (a page cut in two along a dashed line), 1078 bytes
  ui/art/quillory.bmp  the maker's logo: 110x113 pixels, 24 bits per pixel
                       (a quill on a round badge over the name Quillory)

Only the standard library is used; run it from anywhere:
    python3 scripts/make-artwork.py
"""

import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "ui", "art")

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GRAY, RED, BLUE, WHITE = 0, 4, 7, 8, 9, 12, 15


# ---- The icon ----

def draw_page(canvas, x0, y0, x1, y1, corner, text_rows):
    """A white page with a black edge and a folded top-right corner."""
    size = len(canvas)

    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        return x - (x1 - corner) <= y - y0

    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if not inside(x, y):
                continue
            edge = any(not inside(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            folded = x >= x1 - corner and y <= y0 + corner
            if edge or (folded and x - (x1 - corner) == y - y0):
                canvas[y][x] = BLACK
            elif folded:
                canvas[y][x] = SILVER
            else:
                canvas[y][x] = WHITE
    for row in text_rows:
        for x in range(x0 + 3, x1 - corner):
            if 0 <= row < size and canvas[row][x] == WHITE:
                canvas[row][x] = GRAY if (x - x0) % 7 != 6 else WHITE


def icon_image(size):
    canvas = [[None] * size for _ in range(size)]
    if size == 32:
        draw_page(canvas, 6, 1, 23, 13, 5, (5, 7, 9, 11))
        draw_page(canvas, 8, 18, 25, 30, 0, (21, 23, 25, 27))
        cut_rows, dash = (15, 16), 4
    else:
        draw_page(canvas, 3, 0, 11, 6, 3, (3, 5))
        draw_page(canvas, 4, 9, 12, 15, 0, (11, 13))
        cut_rows, dash = (7, 8), 2
    # The dashed cut, red and blue, across the whole width.
    for y in cut_rows:
        for x in range(size):
            canvas[y][x] = RED if (x // dash) % 2 == 0 else BLUE
    return canvas


def icon_entry_bitmap(canvas):
    """BITMAPINFOHEADER, palette, 4-bit colour rows and the 1-bit mask, bottom up."""
    size = len(canvas)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         (xor_row + and_row) * size, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        row = canvas[y]
        line = bytearray(xor_row)
        bits = bytearray(and_row)
        for x, index in enumerate(row):
            value = 0 if index is None else index
            if x % 2 == 0:
                line[x // 2] |= value << 4
            else:
                line[x // 2] |= value
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_icon(path):
    images = [icon_entry_bitmap(icon_image(32)), icon_entry_bitmap(icon_image(16))]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


# ---- The logo ----

LOGO_W, LOGO_H = 110, 113
BADGE_C, BADGE_R = (55.0, 46.0), 40.0

# A 5 by 7 pixel alphabet, enough for the maker's name.
LETTERS = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
}
NAME = "QUILLORY"
SCALE = 2
TEXT_TOP = 94
TEXT_LEFT = (LOGO_W - (len(NAME) * 6 - 1) * SCALE) // 2

WHITE_RGB = (255, 255, 255)
NAVY_RGB = (11, 46, 102)
GOLD_RGB = (242, 194, 48)

# The quill lies along this axis, from the nib (t = 0) to the tip (t = 1).
NIB = (33.0, 80.0)
TIP = (84.0, 13.0)


def mix(a, b, f):
    return tuple(a[i] + (b[i] - a[i]) * f for i in range(3))


def name_pixel(x, y):
    col = int(x) - TEXT_LEFT
    row = int(y) - TEXT_TOP
    if col < 0 or row < 0 or row >= 7 * SCALE:
        return False
    cell, within = divmod(col, 6 * SCALE)
    if cell >= len(NAME) or within >= 5 * SCALE:
        return False
    return LETTERS[NAME[cell]][row // SCALE][within // SCALE] == "#"


def quill(x, y):
    """The colour of the quill at a point, or None."""
    ax, ay = TIP[0] - NIB[0], TIP[1] - NIB[1]
    length = math.hypot(ax, ay)
    ux, uy = ax / length, ay / length
    px, py = x - NIB[0], y - NIB[1]
    t = (px * ux + py * uy) / length
    d = -px * uy + py * ux  # signed distance across the axis
    # The vane: wider on one side, tapering to the tip and the quill end.
    if 0.22 <= t <= 1.0:
        s = (t - 0.22) / 0.78
        half = 13.0 * math.sin(math.pi * s) ** 0.7 * (1.0 - 0.35 * s)
        reach = half * (1.0 if d > 0 else 0.62)
        if abs(d) <= reach:
            barb = math.sin((t * length - abs(d) * 0.9) * 1.25)
            shade = 0.80 + 0.20 * (abs(d) / max(reach, 0.01))
            base = (200, 222, 246) if d > 0 else (168, 196, 232)
            colour = mix(base, (255, 255, 255), 0.35 * shade)
            if barb > 0.82:
                colour = mix(colour, (90, 130, 190), 0.45)
            if abs(d) < 1.1:
                return (70, 52, 30)  # the shaft
            return colour
    # The bare shaft and the nib.
    if -0.02 <= t < 0.22 and abs(d) < 1.3 - 3.0 * (0.22 - t):
        return (40, 40, 40) if t < 0.10 else (70, 52, 30)
    return None


def logo_colour(x, y):
    if name_pixel(x, y):
        return NAVY_RGB
    colour = WHITE_RGB
    r = math.hypot(x - BADGE_C[0], y - BADGE_C[1])
    if r <= BADGE_R:
        f = (y - (BADGE_C[1] - BADGE_R)) / (2 * BADGE_R)
        colour = mix((40, 100, 180), NAVY_RGB, f)
        if r > BADGE_R - 3.0:
            colour = GOLD_RGB
    q = quill(x, y)
    if q is not None:
        colour = q
    # An ink drop below the nib.
    if math.hypot(x - 27.0, y - 88.0) <= 2.6:
        colour = NAVY_RGB
    return colour


def logo_pixel(x, y, n=4):
    """Average of n by n samples, for smooth edges."""
    total = [0.0, 0.0, 0.0]
    for j in range(n):
        for i in range(n):
            c = logo_colour(x + (i + 0.5) / n, y + (j + 0.5) / n)
            for k in range(3):
                total[k] += c[k]
    return tuple(int(round(v / (n * n))) for v in total)


def write_logo(path):
    row_size = (LOGO_W * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(LOGO_H)):
        line = bytearray()
        for x in range(LOGO_W):
            # The bottom-left pixel stays pure white: it is the transparent colour.
            r, g, b = WHITE_RGB if (x, y) == (0, LOGO_H - 1) else logo_pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row_size - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, LOGO_W, LOGO_H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    os.makedirs(ART, exist_ok=True)
    size = write_icon(os.path.join(ART, "tolvane.ico"))
    if size != 1078:
        raise SystemExit("the icon has %d bytes, not 1078" % size)
    write_logo(os.path.join(ART, "quillory.bmp"))


if __name__ == "__main__":
    main()
