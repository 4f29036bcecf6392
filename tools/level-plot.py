#!/usr/bin/env python3
"""Draws the bot win rate of every level as a PNG (standard library only).

    level-plot.py RATES.txt OUT.png

RATES.txt holds one "LEVEL WINRATE" pair a line (win rate 0 to 1). The plot has a bar per level,
grid lines every 10 points and every 10 levels, and the curve's bounds as lines: 90 % for the first
15 levels and 20 % for all of them. A bar that leaves the bounds is red. The win rate is labelled
every 20 points on the left and the level numbers every 10 levels below, in a small pixel font
of its own, so the plot needs nothing beyond the standard library.
"""
import struct
import sys
import zlib

BAR, GAP, HEIGHT, MARGIN = 6, 2, 200, 10
# Room for the labels: "100%" on the left, a level number below.
LEFT, BOTTOM = 44, 22
BACKGROUND, GRID, BOUND, INK = (255, 255, 255), (220, 220, 220), (90, 90, 90), (40, 40, 40)
GOOD, BAD = (60, 120, 200), (210, 50, 50)
FIRST_LEVELS, FIRST_FLOOR, FLOOR = 15, 0.9, 0.2


def floor_of(level):
    return FIRST_FLOOR if level <= FIRST_LEVELS else FLOOR


# Glyphs of 3x5 pixels, drawn at twice that size; a row is read left to right.
GLYPHS = {
    "0": ("111", "101", "101", "101", "111"), "1": ("010", "110", "010", "010", "111"),
    "2": ("111", "001", "111", "100", "111"), "3": ("111", "001", "111", "001", "111"),
    "4": ("101", "101", "111", "001", "001"), "5": ("111", "100", "111", "001", "111"),
    "6": ("111", "100", "111", "101", "111"), "7": ("111", "001", "001", "001", "001"),
    "8": ("111", "101", "111", "101", "111"), "9": ("111", "101", "111", "001", "111"),
    "%": ("101", "001", "010", "100", "101"),
}
SCALE = 2
GLYPH_WIDTH, GLYPH_HEIGHT = 4 * SCALE, 5 * SCALE  # one column of space after each glyph


def text_width(text):
    return len(text) * GLYPH_WIDTH - SCALE


def draw_text(pixels, text, x, y):
    """Draws text with its top-left corner at (x, y)."""
    for glyph in text:
        for row, bits in enumerate(GLYPHS[glyph]):
            for column, bit in enumerate(bits):
                if bit == "1":
                    for dy in range(SCALE):
                        top = y + row * SCALE + dy
                        pixels[top][x + column * SCALE:x + (column + 1) * SCALE] = [INK] * SCALE
        x += GLYPH_WIDTH


def png(width, height, pixels):
    rows = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def plot(rates):
    levels = sorted(rates)
    width = LEFT + MARGIN + len(levels) * (BAR + GAP)
    height = 2 * MARGIN + HEIGHT + BOTTOM
    pixels = [[BACKGROUND] * width for _ in range(height)]

    def y_of(rate):
        return MARGIN + HEIGHT - round(rate * HEIGHT)

    for tenth in range(11):
        pixels[y_of(tenth / 10)][LEFT:width - MARGIN] = [GRID] * (width - LEFT - MARGIN)
        if tenth % 2 == 0:
            label = f"{tenth * 10}%"
            draw_text(pixels, label, LEFT - 6 - text_width(label), y_of(tenth / 10) - GLYPH_HEIGHT // 2)
    for i, level in enumerate(levels):
        x = LEFT + i * (BAR + GAP)
        if level % 10 == 0:
            for y in range(MARGIN, MARGIN + HEIGHT):
                pixels[y][x + BAR] = GRID
            label = str(level)
            draw_text(pixels, label, min(x + BAR // 2 - text_width(label) // 2, width - text_width(label)),
                      MARGIN + HEIGHT + 8)
        colour = GOOD if rates[level] >= floor_of(level) else BAD
        for y in range(y_of(rates[level]), MARGIN + HEIGHT + 1):
            pixels[y][x:x + BAR] = [colour] * BAR
        pixels[y_of(floor_of(level))][x:x + BAR + GAP] = [BOUND] * (BAR + GAP)
    return png(width, height, pixels)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: level-plot.py RATES.txt OUT.png")
    rates = {}
    with open(sys.argv[1]) as f:
        for number, line in enumerate(f, 1):
            parts = line.split()
            try:
                level, rate = int(parts[0]), float(parts[1])
            except (IndexError, ValueError):
                sys.exit(f"level-plot: line {number}: not LEVEL WINRATE: {line.strip()}")
            if not 0 <= rate <= 1:
                sys.exit(f"level-plot: line {number}: win rate {rate} is not 0 to 1")
            rates[level] = rate
    if not rates:
        sys.exit("level-plot: no levels")
    with open(sys.argv[2], "wb") as out:
        out.write(plot(rates))


if __name__ == "__main__":
    main()
