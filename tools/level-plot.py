#!/usr/bin/env python3
"""Draws the bot win rate of every level as a PNG (standard library only).

    level-plot.py RATES.txt OUT.png

RATES.txt holds one "LEVEL WINRATE" pair a line (win rate 0 to 1). The plot has a bar per level,
grid lines every 10 points and every 10 levels, and the curve's bounds as lines: 90 % for the first
15 levels and 20 % for all of them. A bar that leaves the bounds is red.
"""
import struct
import sys
import zlib

BAR, GAP, HEIGHT, MARGIN = 6, 2, 200, 10
BACKGROUND, GRID, BOUND = (255, 255, 255), (220, 220, 220), (90, 90, 90)
GOOD, BAD = (60, 120, 200), (210, 50, 50)
FIRST_LEVELS, FIRST_FLOOR, FLOOR = 15, 0.9, 0.2


def floor_of(level):
    return FIRST_FLOOR if level <= FIRST_LEVELS else FLOOR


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
    width = 2 * MARGIN + len(levels) * (BAR + GAP)
    height = 2 * MARGIN + HEIGHT
    pixels = [[BACKGROUND] * width for _ in range(height)]

    def y_of(rate):
        return MARGIN + HEIGHT - round(rate * HEIGHT)

    for tenth in range(11):
        pixels[y_of(tenth / 10)][MARGIN:width - MARGIN] = [GRID] * (width - 2 * MARGIN)
    for i, level in enumerate(levels):
        x = MARGIN + i * (BAR + GAP)
        if level % 10 == 0:
            for y in range(MARGIN, MARGIN + HEIGHT):
                pixels[y][x + BAR] = GRID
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
