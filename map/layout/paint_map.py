#!/usr/bin/env python3
"""Paints the level map for a number of levels: 720 x 1280 tiles stacked from the bottom, one
per LEVELS_PER_TILE levels, joined by one winding road with the level buttons at equal steps
along it, written to assets/sprites/map/world_01.svg, world_02.svg ... (world_01 at the bottom).
The scenery changes every THEME_LEVELS levels (themes.py: meadow, lagoon, forest, snow, crystal
caves, then again); the ground's colour blends over BLEND pixels on each side of a change and the
pieces of both themes mingle there. The top tile ends in a sky with mountains and the castle.

MapPainting(n).levels() gives the buttons' places in world units (the map's bottom edge at
y = MAP_BOTTOM, its centre line at x = 0). Imported by make_map.py, which writes the map
template from the same road; shipped_level_count() counts the level files the map is made for.
"""
import bisect
import math
import os
import random

from themes import THEMES
import scenery

W, TILE = 720, 1280
# Picture pixels per world unit: the map is 8 units wide, as wide as the camera shows it.
PX = 90
MAP_BOTTOM = -6.4  # world y of the map's bottom edge
LEVELS_PER_TILE = 10
THEME_LEVELS = 20
BLEND = 260        # picture pixels on each side of a theme change over which the ground blends
MINGLE = 160       # how far a theme's pieces reach into the next theme's stretch
FIRST_LEVEL = 330  # height of level 1's button above the map's bottom edge
TOP_ROOM = 440     # room left above the last level's button for the castle
SKY = 350          # height of the sky at the top of the top tile
ROAD_CLEARANCE = 95  # free ground between the road's centre line and a piece's edge
SEED = 7

LEVELS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Levels")


def shipped_level_count(levels=LEVELS):
    """The level files 1.txt, 2.txt ... up to the first number missing (0.txt is the showcase
    level the map never opens)."""
    n = 0
    while os.path.exists(os.path.join(levels, "%d.txt" % (n + 1))):
        n += 1
    return n


def lerp_col(a, b, f):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(ca[k] + (cb[k] - ca[k]) * f) for k in range(3))


def smoothstep(f):
    f = min(1.0, max(0.0, f))
    return f * f * (3 - 2 * f)


class Road:
    """The winding road from below the map's bottom edge up to the castle, as a polyline with
    its arc length. Picture coordinates: y down, the map's bottom edge at y = height."""
    STEP = 8

    def __init__(self, height):
        self.height = height
        self.points = [(self.x_at(y), y) for y in range(height + 60, SKY - 20, -self.STEP)]
        self.arc = [0.0]
        for a, b in zip(self.points, self.points[1:]):
            self.arc.append(self.arc[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))

    def x_at(self, y):
        t = self.height - y  # the road's course depends on the height only, so it grows upwards
        return 360 + 205 * math.sin(t / 1500 * 2 * math.pi - 0.35) + 30 * math.sin(t / 530)

    def index_at(self, y):
        return min(len(self.points) - 1, max(0, round((self.height + 60 - y) / self.STEP)))

    def arc_at_y(self, y):
        return self.arc[self.index_at(y)]

    def point_at_arc(self, s):
        i = min(len(self.arc) - 1, max(1, bisect.bisect_left(self.arc, s)))
        f = (s - self.arc[i - 1]) / (self.arc[i] - self.arc[i - 1])
        (ax, ay), (bx, by) = self.points[i - 1], self.points[i]
        return (ax + (bx - ax) * f, ay + (by - ay) * f)

    def distance(self, x, y):
        """Distance from (x, y) to the road, looking at the part within 400 px of height."""
        lo, hi = self.index_at(y + 400), self.index_at(y - 400)
        return min(math.hypot(rx - x, ry - y) for (rx, ry) in self.points[lo:hi + 1:2])

    def svg_path(self, y_lo, y_hi):
        """The road's polyline between two picture heights."""
        # Even indexes only, so that neighbouring tiles draw the same corners.
        pts = self.points[self.index_at(y_hi) // 2 * 2:self.index_at(y_lo) + 1:2]
        return "M%.1f %.1f" % pts[0] + "".join(" L%.1f %.1f" % p for p in pts[1:])


class MapPainting:
    """The painted map for `level_count` levels: its tiles, the level buttons' places and the
    road between them."""

    def __init__(self, level_count):
        if level_count < 1:
            raise ValueError("the map needs at least one level, got %d" % level_count)
        self.level_count = level_count
        self.tile_count = math.ceil(level_count / LEVELS_PER_TILE)
        self.height = TILE * self.tile_count
        self.road = Road(self.height)
        self.rnd = random.Random(SEED)
        self.start_s = self.road.arc_at_y(self.height - FIRST_LEVEL)
        self.end_s = self.road.arc_at_y(TOP_ROOM)
        self.buttons = [self.road.point_at_arc(self.level_arc(i)) for i in range(level_count)]
        self.flats, self.bridges, self.items, self.clear_bands = [], [], [], []
        self.bins = {}  # pieces by 200-pixel band of height, for the overlap test
        self.stretches = self.theme_stretches()
        self.castle_x = self.road.x_at(SKY - 14)
        self.reserve(self.castle_x, SKY - 14, 130)
        self.pending = []  # pieces are placed once every flat feature has its room
        for k, (lo, hi) in enumerate(self.stretches):
            THEMES[k % len(THEMES)].dress(self, lo, hi)
        for place in self.pending:
            place()
        self.items.append((SKY - 14, scenery.castle(self.castle_x, SKY - 14)))
        self.items.sort(key=lambda it: it[0])

    # ---- levels and themes ---------------------------------------------------------------

    def level_arc(self, i):
        if self.level_count == 1:
            return self.start_s
        return self.start_s + (self.end_s - self.start_s) * i / (self.level_count - 1)

    def button_height(self, i):
        return self.height - self.buttons[i][1]

    def theme_stretches(self):
        """Heights (from the bottom) where each theme's stretch starts and ends: a change lies
        halfway between the last button of one theme and the first of the next."""
        cuts = [0]
        for first in range(THEME_LEVELS, self.level_count, THEME_LEVELS):
            cuts.append((self.button_height(first - 1) + self.button_height(first)) / 2)
        cuts.append(self.height)
        return list(zip(cuts, cuts[1:]))

    def theme_at(self, h):
        for k, (_, hi) in enumerate(self.stretches):
            if h <= hi:
                return k
        return len(self.stretches) - 1

    def theme_names(self):
        return [THEMES[k % len(THEMES)].name for k in range(len(self.stretches))]

    def own_ground(self, k, h):
        lo, hi = self.stretches[k]
        theme = THEMES[k % len(THEMES)]
        return lerp_col(theme.bottom, theme.top, min(1.0, max(0.0, (h - lo) / (hi - lo))))

    def ground(self, h):
        """The ground's colour at height h: the theme's own, blended with the neighbouring
        theme's near a change."""
        k = self.theme_at(h)
        lo, hi = self.stretches[k]
        if k + 1 < len(self.stretches) and h > hi - BLEND:
            f = smoothstep((h - (hi - BLEND)) / (2 * BLEND))
            return lerp_col(self.own_ground(k, hi), self.own_ground(k + 1, hi), f)
        if k > 0 and h < lo + BLEND:
            f = smoothstep((h - (lo - BLEND)) / (2 * BLEND))
            return lerp_col(self.own_ground(k - 1, lo), self.own_ground(k, lo), f)
        return self.own_ground(k, h)

    # ---- what the themes call -------------------------------------------------------------

    def y(self, h):
        return self.height - h

    def road_x_at(self, h):
        return self.road.x_at(self.y(h))

    def road_angle_at(self, h):
        """The road's lean at height h, in degrees clockwise from straight up."""
        dx = self.road_x_at(h + 4) - self.road_x_at(h - 4)
        return math.degrees(math.atan2(dx, 8))

    def away_from_road(self, h):
        """The middle of the wider strip of ground beside the road at height h."""
        rx = self.road_x_at(h)
        return rx / 2 - 30 if rx > W / 2 else (rx + W) / 2 + 30

    def spread(self, lo, hi, every):
        """Heights about `every` apart inside a stretch (below the sky), a little jittered."""
        hi = min(hi, self.height - SKY - 80)
        n = max(1, round((hi - lo) / every))
        step = (hi - lo) / n
        return [lo + step * (k + 0.5) + self.rnd.uniform(-0.2, 0.2) * step for k in range(n)]

    def between_levels(self, h):
        """The height halfway between the two neighbouring buttons nearest to h."""
        gaps = [(self.button_height(i) + self.button_height(i + 1)) / 2
                for i in range(self.level_count - 1)]
        return min(gaps, key=lambda g: abs(g - h)) if gaps else h

    def flat(self, svg, h, extent, reserve=None, clear=False):
        """A flat feature drawn under the road, reaching `extent` pixels above and below height
        h. `reserve` (x, y, r) keeps pieces off a disc; `clear` keeps them off the whole band."""
        self.flats.append((self.y(h) - extent, self.y(h) + extent, svg))
        if reserve:
            self.reserve(*reserve)
        if clear:
            self.clear_bands.append((h - extent, h + extent))

    def over_road(self, svg, y):
        self.bridges.append((y, svg))

    def reserve(self, x, y, r):
        self.bins.setdefault(int(y // 200), []).append((x, y, r))

    def free(self, x, y, r):
        """Whether a piece of radius r standing at (x, y) keeps off the road, the water and the
        other pieces."""
        return self.road.distance(x, y - r * 0.5) >= ROAD_CLEARANCE + r and self.open_ground(x, y, r)

    def open_ground(self, x, y, r):
        if any(lo < self.height - y < hi for (lo, hi) in self.clear_bands):
            return False
        for b in range(int(y // 200) - 1, int(y // 200) + 2):
            for (ix, iy, ir) in self.bins.get(b, ()):
                if math.hypot(x - ix, y - iy) < (r + ir) * 0.8:
                    return False
        return True

    def zone(self, lo, hi):
        """Picture heights where a stretch's pieces go: a little into its neighbours, never
        into the sky."""
        return max(40, lo - MINGLE), min(self.height - SKY - 30, hi + MINGLE)

    def place(self, draw, lo, hi, per_1000, radius):
        """About `per_1000` pieces per 1000 pixels of height, each on free ground."""
        self.pending.append(lambda: self.place_now(draw, lo, hi, per_1000, radius))

    def place_now(self, draw, lo, hi, per_1000, radius):
        lo, hi = self.zone(lo, hi)
        count = round(per_1000 * (hi - lo) / 1000)
        placed = 0
        for _ in range(count * 60):
            if placed == count:
                break
            x, y = self.rnd.uniform(30, W - 30), self.y(self.rnd.uniform(lo, hi))
            if self.free(x, y, radius):
                self.items.append((y, draw(x, y)))
                self.reserve(x, y, radius)
                placed += 1

    def scatter(self, draw, lo, hi, per_1000, clearance=60):
        """Small flat things (flowers, glints) anywhere off the road and out of the water."""
        self.pending.append(lambda: self.scatter_now(draw, lo, hi, per_1000, clearance))

    def scatter_now(self, draw, lo, hi, per_1000, clearance):
        lo, hi = self.zone(lo, hi)
        for _ in range(round(per_1000 * (hi - lo) / 1000)):
            x, y = self.rnd.uniform(10, W - 10), self.y(self.rnd.uniform(lo, hi))
            if self.road.distance(x, y) > clearance and self.open_ground(x, y, 6):
                self.flats.append((y - 10, y + 10, draw(x, y)))

    # ---- tiles ----------------------------------------------------------------------------

    def tile_svg(self, k):
        """Tile k (0 at the bottom) as SVG text: the ground, the flat features, the road, the
        bridges and the pieces that reach into it."""
        y0 = self.height - TILE * (k + 1)  # picture y of the tile's top edge
        y1 = y0 + TILE
        stops = "".join(f'<stop offset="{i / 10:.1f}" stop-color="{self.ground(self.height - y0 - TILE * i / 10)}"/>'
                        for i in range(11))
        out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{TILE}" viewBox="0 0 {W} {TILE}">',
               '<defs>',
               f'<linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">{stops}</linearGradient>',
               '<linearGradient id="sky" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#7ac8ff"/><stop offset="1" stop-color="#d8f0ff"/></linearGradient>',
               '</defs>',
               f'<rect x="0" y="0" width="{W}" height="{TILE}" fill="url(#g)"/>',
               f'<g transform="translate(0 {-y0})">']
        if k == self.tile_count - 1:
            out.append(scenery.sky(W, SKY + 10) + scenery.mountains(SKY - 10))
        out += [svg for (top, bottom, svg) in self.flats if bottom > y0 and top < y1]
        rp = self.road.svg_path(y0 - 100, y1 + 100)
        out.append(f'<path d="{rp}" fill="none" stroke="#1b1030" stroke-opacity="0.15" stroke-width="92" transform="translate(0 6)" stroke-linejoin="round"/>')
        out.append(f'<path d="{rp}" fill="none" stroke="#c08a55" stroke-width="88" stroke-linejoin="round"/>')
        out.append(f'<path d="{rp}" fill="none" stroke="#f7e2b2" stroke-width="74" stroke-linejoin="round"/>')
        out.append(f'<path d="{rp}" fill="none" stroke="#ffffff" stroke-width="6" stroke-dasharray="20 26" stroke-opacity="0.75" stroke-linecap="round"/>')
        out += [svg for (y, svg) in self.bridges if y0 - 120 < y < y1 + 120]
        # A piece stands on its base and reaches up to 300 px above it (the castle).
        out += [svg for (y, svg) in self.items if y0 - 60 < y < y1 + 300]
        out.append('</g></svg>')
        return "\n".join(out)

    def write_tiles(self, dest):
        """Writes world_01.svg ... into `dest` and removes tiles left from a longer map."""
        for k in range(self.tile_count):
            with open(os.path.join(dest, f"world_{k+1:02d}.svg"), "w") as f:
                f.write(self.tile_svg(k) + "\n")
        k = self.tile_count + 1
        while os.path.exists(os.path.join(dest, f"world_{k:02d}.svg")):
            os.remove(os.path.join(dest, f"world_{k:02d}.svg"))
            k += 1

    # ---- world units, for the map template ------------------------------------------------

    def to_world(self, p):
        x, y = p
        return [round((x - W / 2) / PX, 3), round((self.height - y) / PX + MAP_BOTTOM, 3)]

    def levels(self):
        """World places of the level buttons, level 1 first."""
        return [self.to_world(p) for p in self.buttons]

    def road_between(self, i, parts):
        """`parts` - 1 world points along the road between level i and level i + 1 (0-based)."""
        s0, s1 = self.level_arc(i), self.level_arc(i + 1)
        return [self.to_world(self.road.point_at_arc(s0 + (s1 - s0) * k / parts))
                for k in range(1, parts)]

    @property
    def map_width(self):
        return W / PX

    @property
    def map_height(self):
        return self.height / PX

    @property
    def tile_height(self):
        return TILE / PX
