#!/usr/bin/env python3
"""Paints the level map: four stacked 720 x 1280 tiles (meadow, lagoon, forest, snow peaks with
the castle) joined by one winding road, written to assets/sprites/map/world_01 ... world_04.svg
(world_01 at the bottom). levels() gives the level buttons' places along the road, in world
units with the map's bottom edge at y = -6.4 and its centre line at x = 0. Imported by
make_map.py, which writes the map template from the same road.
"""
import math, os, random, json
W, TILE, NT = 720, 1280, 4
H = TILE * NT
# Picture pixels per world unit: the map is 8 units wide, as wide as the camera shows it.
PX = 90
MAP_BOTTOM = -6.4  # world y of the map's bottom edge
INK = "#2a1f5c"
rnd = random.Random(7)

# ---- road: a winding centre line from the bottom (y=H) to the top (y=0) ----------------------
def road_x(y):
    t = (H - y)
    return 360 + 205 * math.sin(t / 1500 * 2 * math.pi - 0.35) + 30 * math.sin(t / 530)
road = [(road_x(y), y) for y in range(H + 60, 330, -8)]
road_draw = road[::2]
def dist_to_road(x, y):
    best = 1e9
    for (rx, ry) in road[::2]:
        if abs(ry - y) < 400:
            best = min(best, math.hypot(rx - x, ry - y))
    return best
def road_path():
    pts = road_draw
    d = "M%.1f %.1f" % pts[0]
    for p in pts[1:]:
        d += " L%.1f %.1f" % p
    return d

# ---- levels at equal arc length ----------------------------------------------------------------
arc = [0.0]
for a, b in zip(road, road[1:]):
    arc.append(arc[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
def at_arc(s):
    for i in range(1, len(arc)):
        if arc[i] >= s:
            f = (s - arc[i - 1]) / (arc[i] - arc[i - 1])
            a, b = road[i - 1], road[i]
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)
    return road[-1]
start_s = next(arc[i] for i, p in enumerate(road) if p[1] <= H - 330)
end_s = next(arc[i] for i, p in enumerate(road) if p[1] <= 440)
# One level button per shipped level: the level files assets/Levels/1.txt, 2.txt ... up to the
# first number missing (0.txt is the showcase level the map never opens).
def shipped_level_count():
    levels = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Levels")
    n = 0
    while os.path.exists(os.path.join(levels, "%d.txt" % (n + 1))):
        n += 1
    return n
NLEV = shipped_level_count()
levels_svg = [at_arc(start_s + (end_s - start_s) * i / (NLEV - 1)) for i in range(NLEV)]

# ---- colours by height: meadow, lagoon, forest, snow ----------------------------------------
bands = [(0, "#8fe36a"), (1180, "#9fe07a"), (1500, "#bfe58a"), (2300, "#a4dd78"),
         (2700, "#62c25e"), (3700, "#4fae5a"), (4000, "#cfe7ef"), (5120, "#f2f8ff")]
def lerp_col(a, b, f):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(ca[k] + (cb[k] - ca[k]) * f) for k in range(3))
def ground(h):  # h: height from the bottom
    for (h0, c0), (h1, c1) in zip(bands, bands[1:]):
        if h <= h1:
            return lerp_col(c0, c1, (h - h0) / (h1 - h0))
    return bands[-1][1]

# ---- decorations ------------------------------------------------------------------------------
def shadow(cx, cy, rx, ry):
    return f'<ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" fill="#1b1030" opacity="0.18"/>'
def round_tree(x, y, s):
    c = rnd.choice(["#4cc45a", "#3fb36a", "#5bd05a"])
    return (shadow(x, y + 4, 30 * s, 9 * s) +
            f'<rect x="{x-6*s:.0f}" y="{y-30*s:.0f}" width="{12*s:.0f}" height="{32*s:.0f}" rx="4" fill="#9a5a2a" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x:.0f}" cy="{y-52*s:.0f}" r="{34*s:.0f}" fill="{c}" stroke="{INK}" stroke-width="3.5"/>'
            f'<circle cx="{x-12*s:.0f}" cy="{y-64*s:.0f}" r="{12*s:.0f}" fill="#ffffff" opacity="0.25"/>')
def pine(x, y, s, snow=False):
    c = "#2f9a5a" if not snow else "#3a8a6a"
    out = shadow(x, y + 3, 26 * s, 8 * s)
    out += f'<rect x="{x-5*s:.0f}" y="{y-20*s:.0f}" width="{10*s:.0f}" height="{22*s:.0f}" fill="#7a4a2a" stroke="{INK}" stroke-width="3"/>'
    for i, (w, h) in enumerate([(34, 40), (27, 36), (19, 32)]):
        by = y - 14 * s - i * 24 * s
        out += (f'<path d="M{x-w*s:.0f} {by:.0f} L{x:.0f} {by-h*s:.0f} L{x+w*s:.0f} {by:.0f} Z" '
                f'fill="{c}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
        if snow:
            out += (f'<path d="M{x-w*0.45*s:.0f} {by-h*0.55*s:.0f} L{x:.0f} {by-h*s:.0f} L{x+w*0.45*s:.0f} {by-h*0.55*s:.0f} '
                    f'Q{x:.0f} {by-h*0.4*s:.0f} {x-w*0.45*s:.0f} {by-h*0.55*s:.0f} Z" fill="#ffffff"/>')
    return out
def flower(x, y):
    c = rnd.choice(["#ff6a8a", "#ffd23a", "#b07aff", "#ffffff", "#ff9a3a"])
    out = ""
    for k in range(5):
        a = k * 2 * math.pi / 5
        out += f'<circle cx="{x+5*math.cos(a):.1f}" cy="{y+5*math.sin(a):.1f}" r="4" fill="{c}"/>'
    return out + f'<circle cx="{x}" cy="{y}" r="3" fill="#ffe680"/>'
def bush(x, y, s):
    return (shadow(x, y + 2, 30 * s, 7 * s) +
            f'<path d="M{x-30*s:.0f} {y:.0f} Q{x-34*s:.0f} {y-26*s:.0f} {x-12*s:.0f} {y-24*s:.0f} Q{x-4*s:.0f} {y-42*s:.0f} {x+12*s:.0f} {y-28*s:.0f} '
            f'Q{x+34*s:.0f} {y-30*s:.0f} {x+30*s:.0f} {y:.0f} Z" fill="#46b85a" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x-8*s:.0f}" cy="{y-20*s:.0f}" r="{4*s:.0f}" fill="#ff5a7a"/><circle cx="{x+10*s:.0f}" cy="{y-14*s:.0f}" r="{4*s:.0f}" fill="#ff5a7a"/>')
def mushroom(x, y, s):
    return (shadow(x, y + 2, 14 * s, 4 * s) +
            f'<rect x="{x-5*s:.0f}" y="{y-16*s:.0f}" width="{10*s:.0f}" height="{17*s:.0f}" rx="3" fill="#fff4e0" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M{x-17*s:.0f} {y-14*s:.0f} Q{x:.0f} {y-40*s:.0f} {x+17*s:.0f} {y-14*s:.0f} Z" fill="#ff4a5a" stroke="{INK}" stroke-width="2.5"/>'
            f'<circle cx="{x-6*s:.0f}" cy="{y-22*s:.0f}" r="{3*s:.0f}" fill="#ffffff"/><circle cx="{x+6*s:.0f}" cy="{y-19*s:.0f}" r="{2.5*s:.0f}" fill="#ffffff"/>')
def rock(x, y, s, snow=False):
    return (shadow(x, y + 2, 24 * s, 6 * s) +
            f'<path d="M{x-24*s:.0f} {y:.0f} L{x-16*s:.0f} {y-20*s:.0f} L{x+2*s:.0f} {y-28*s:.0f} L{x+20*s:.0f} {y-16*s:.0f} L{x+24*s:.0f} {y:.0f} Z" '
            f'fill="{"#dfe8f5" if snow else "#a8a4c0"}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M{x-14*s:.0f} {y-18*s:.0f} L{x+2*s:.0f} {y-25*s:.0f} L{x+6*s:.0f} {y-14*s:.0f} Z" fill="#ffffff" opacity="0.45"/>')
def palm(x, y, s):
    out = shadow(x + 10, y + 3, 28 * s, 7 * s)
    out += (f'<path d="M{x-5*s:.0f} {y:.0f} Q{x-2*s:.0f} {y-50*s:.0f} {x+14*s:.0f} {y-88*s:.0f} L{x+22*s:.0f} {y-86*s:.0f} Q{x+8*s:.0f} {y-50*s:.0f} {x+7*s:.0f} {y:.0f} Z" '
            f'fill="#c8884a" stroke="{INK}" stroke-width="3"/>')
    cx, cy = x + 18 * s, y - 88 * s
    for a in (-160, -120, -60, -20, 30, 150):
        r = math.radians(a)
        ex, ey = cx + 46 * s * math.cos(r), cy + 30 * s * math.sin(r) + 12 * s
        mx, my = cx + 26 * s * math.cos(r), cy - 14 * s + 20 * s * math.sin(r)
        out += f'<path d="M{cx:.0f} {cy:.0f} Q{mx:.0f} {my:.0f} {ex:.0f} {ey:.0f} Q{mx:.0f} {my+12*s:.0f} {cx:.0f} {cy:.0f} Z" fill="#3fc45a" stroke="{INK}" stroke-width="2.5"/>'
    return out + f'<circle cx="{cx-4*s:.0f}" cy="{cy+6*s:.0f}" r="{6*s:.0f}" fill="#8a5a2a" stroke="{INK}" stroke-width="2"/>'
def snowman(x, y, s):
    return (shadow(x, y + 2, 22 * s, 6 * s) +
            f'<circle cx="{x}" cy="{y-18*s:.0f}" r="{20*s:.0f}" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x}" cy="{y-48*s:.0f}" r="{14*s:.0f}" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{x:.0f} {y-48*s:.0f} L{x+14*s:.0f} {y-45*s:.0f} L{x:.0f} {y-44*s:.0f} Z" fill="#ff8a2a"/>'
            f'<circle cx="{x-5*s:.0f}" cy="{y-52*s:.0f}" r="{2*s:.0f}" fill="{INK}"/><circle cx="{x+5*s:.0f}" cy="{y-52*s:.0f}" r="{2*s:.0f}" fill="{INK}"/>'
            f'<rect x="{x-12*s:.0f}" y="{y-40*s:.0f}" width="{24*s:.0f}" height="{6*s:.0f}" rx="3" fill="#ff4a6a"/>')
def house(x, y, s, roof="#ff5a5a"):
    return (shadow(x, y + 4, 50 * s, 10 * s) +
            f'<rect x="{x-36*s:.0f}" y="{y-50*s:.0f}" width="{72*s:.0f}" height="{50*s:.0f}" fill="#fff0d0" stroke="{INK}" stroke-width="3.5"/>'
            f'<path d="M{x-46*s:.0f} {y-48*s:.0f} L{x:.0f} {y-90*s:.0f} L{x+46*s:.0f} {y-48*s:.0f} Z" fill="{roof}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<rect x="{x-10*s:.0f}" y="{y-28*s:.0f}" width="{20*s:.0f}" height="{28*s:.0f}" rx="4" fill="#a8683a" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="{x-30*s:.0f}" y="{y-40*s:.0f}" width="{14*s:.0f}" height="{14*s:.0f}" fill="#8ad8ff" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="{x+16*s:.0f}" y="{y-40*s:.0f}" width="{14*s:.0f}" height="{14*s:.0f}" fill="#8ad8ff" stroke="{INK}" stroke-width="2.5"/>')

def mountains(y0):  # a snowy range in the background of the top tile
    out = ""
    for (cx, w, h, c) in [(110, 250, 210, "#9aa0dc"), (400, 300, 270, "#858bd0"), (670, 230, 200, "#9aa0dc")]:
        base = y0
        out += (f'<path d="M{cx-w} {base} L{cx} {base-h} L{cx+w} {base} Z" fill="{c}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
                f'<path d="M{cx-w*0.34:.0f} {base-h*0.66:.0f} L{cx} {base-h} L{cx+w*0.34:.0f} {base-h*0.66:.0f} L{cx+w*0.14:.0f} {base-h*0.58:.0f} '
                f'L{cx:.0f} {base-h*0.68:.0f} L{cx-w*0.16:.0f} {base-h*0.58:.0f} Z" fill="#ffffff" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
    return out

def castle(x, y):
    s = 1.0
    out = shadow(x, y + 6, 120, 16)
    out += f'<rect x="{x-90}" y="{y-110}" width="180" height="110" fill="#f4e6ff" stroke="{INK}" stroke-width="4"/>'
    for tx in (x - 110, x + 70):
        out += (f'<rect x="{tx}" y="{y-170}" width="40" height="170" fill="#e8d4ff" stroke="{INK}" stroke-width="4"/>'
                f'<path d="M{tx-8} {y-168} L{tx+20} {y-220} L{tx+48} {y-168} Z" fill="#ff5aa8" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                f'<rect x="{tx+13}" y="{y-140}" width="14" height="22" rx="7" fill="#5a4aa8"/>')
    out += (f'<rect x="{x-26}" y="{y-200}" width="52" height="90" fill="#e8d4ff" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M{x-36} {y-198} L{x} {y-262} L{x+36} {y-198} Z" fill="#ff5aa8" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M{x} {y-262} L{x} {y-292}" stroke="{INK}" stroke-width="3"/><path d="M{x} {y-292} L{x+26} {y-284} L{x} {y-276} Z" fill="#ffd23a" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M{x-24} {y} L{x-24} {y-40} Q{x} {y-66} {x+24} {y-40} L{x+24} {y} Z" fill="#7a4a9a" stroke="{INK}" stroke-width="3"/>')
    for k in range(-4, 5):
        out += f'<rect x="{x+k*20-7}" y="{y-124}" width="14" height="14" fill="#f4e6ff" stroke="{INK}" stroke-width="3"/>'
    return out

# Decor list: (y for ordering, svg text, x, radius) in whole-map coordinates.
items = []
def place(kind_fn, y_lo, y_hi, count, radius, margin=95):
    tries = 0
    placed = 0
    while placed < count and tries < count * 60:
        tries += 1
        x = rnd.uniform(30, W - 30)
        y = rnd.uniform(y_lo, y_hi)
        if dist_to_road(x, y - radius * 0.5) < margin + radius:
            continue
        if any(math.hypot(x - ix, y - iy) < (radius + ir) * 0.8 for (iy, _, ix, ir) in items):
            continue
        items.append((y, kind_fn(x, y), x, radius))
        placed += 1

def hmap(h):  # height from bottom -> svg y
    return H - h

# water features (drawn flat, before the decor)
flats = []
# pond in the meadow
flats.append(f'<ellipse cx="610" cy="{hmap(900)}" rx="90" ry="52" fill="#5ac8f5" stroke="#ffffff" stroke-width="8"/>'
             f'<ellipse cx="590" cy="{hmap(912)}" rx="44" ry="14" fill="#ffffff" opacity="0.45"/>')
# the river across the lagoon tile, with sand banks
ry = hmap(1900)
river = f"M-40 {ry+40} C 180 {ry-60}, 420 {ry+110}, 760 {ry-20}"
flats.append(f'<path d="{river}" fill="none" stroke="#f3dca0" stroke-width="190"/>'
             f'<path d="{river}" fill="none" stroke="#48b8ee" stroke-width="120"/>'
             f'<path d="{river}" fill="none" stroke="#7ad4ff" stroke-width="70"/>'
             f'<path d="{river}" fill="none" stroke="#ffffff" stroke-width="4" stroke-dasharray="26 60" opacity="0.7"/>')
# forest clearing
flats.append(f'<ellipse cx="150" cy="{hmap(3150)}" rx="170" ry="110" fill="#7ad06a" opacity="0.7"/>')
flats.append(f'<ellipse cx="560" cy="{hmap(2850)}" rx="190" ry="120" fill="#7ad06a" opacity="0.5"/>')
# meadow hills
for (cx, h, rx, ry2) in [(130, 400, 240, 110), (620, 700, 200, 90), (90, 1150, 200, 80)]:
    flats.append(f'<ellipse cx="{cx}" cy="{hmap(h)}" rx="{rx}" ry="{ry2}" fill="#a8ee80" opacity="0.55"/>')
# snow drifts
for (cx, h, rx, ry2) in [(120, 4300, 220, 90), (640, 4550, 200, 80), (330, 4640, 240, 70)]:
    flats.append(f'<ellipse cx="{cx}" cy="{hmap(h)}" rx="{rx}" ry="{ry2}" fill="#ffffff" opacity="0.7"/>')

# decor by zone (heights from the bottom)
place(lambda x, y: round_tree(x, y, rnd.uniform(0.8, 1.15)), hmap(1350), hmap(60), 16, 45)
place(lambda x, y: bush(x, y, rnd.uniform(0.7, 1.0)), hmap(1400), hmap(60), 8, 30)
items.append((hmap(260), house(590, hmap(260), 1.0), 590, 70))
items.append((hmap(1200), house(110, hmap(1200), 0.85, "#5a8aff"), 110, 60))
place(lambda x, y: palm(x, y, rnd.uniform(0.8, 1.1)), hmap(2500), hmap(1560), 9, 45)
place(lambda x, y: rock(x, y, rnd.uniform(0.7, 1.1)), hmap(2500), hmap(1500), 6, 28)
place(lambda x, y: pine(x, y, rnd.uniform(0.8, 1.2)), hmap(3850), hmap(2600), 26, 38)
place(lambda x, y: mushroom(x, y, rnd.uniform(0.8, 1.2)), hmap(3850), hmap(2600), 10, 16)
place(lambda x, y: pine(x, y, rnd.uniform(0.8, 1.1), True), hmap(4700), hmap(4050), 12, 38)
place(lambda x, y: rock(x, y, rnd.uniform(0.8, 1.2), True), hmap(4800), hmap(4050), 5, 28)
place(lambda x, y: snowman(x, y, 1.0), hmap(4600), hmap(4100), 2, 30)
# flowers scattered over the meadow and lagoon
for _ in range(140):
    x, h = rnd.uniform(10, W - 10), rnd.uniform(20, 2500)
    if 1780 < h < 2030:
        continue
    if dist_to_road(x, hmap(h)) > 60:
        flats.append(flower(x, hmap(h)))
items.sort(key=lambda it: it[0])

CASTLE_X = road_x(330)
items.append((330, castle(CASTLE_X, 336), CASTLE_X, 120))
items.sort(key=lambda it: it[0])
def cloud(x, y, s):
    return (f'<g opacity="0.95"><ellipse cx="{x}" cy="{y}" rx="{60*s:.0f}" ry="{22*s:.0f}" fill="#ffffff"/>'
            f'<circle cx="{x-22*s:.0f}" cy="{y-12*s:.0f}" r="{24*s:.0f}" fill="#ffffff"/><circle cx="{x+16*s:.0f}" cy="{y-18*s:.0f}" r="{30*s:.0f}" fill="#ffffff"/></g>')
top = ('<rect x="0" y="-10" width="720" height="360" fill="url(#sky)"/>' + cloud(110, 70, 1.0) + cloud(600, 120, 0.8) +
       mountains(340))

# ---- write the tiles --------------------------------------------------------------------------
def tile_svg(k):  # k = 0 at the bottom
    y0 = H - TILE * (k + 1)  # svg y of the tile's top edge
    c_top, c_bot = ground(TILE * (k + 1)), ground(TILE * k)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{TILE}" viewBox="0 0 {W} {TILE}">',
           '<defs>',
           f'<linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="{c_top}"/>'
           f'<stop offset="0.5" stop-color="{ground(TILE * k + TILE / 2)}"/><stop offset="1" stop-color="{c_bot}"/></linearGradient>',
           '<linearGradient id="sky" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#7ac8ff"/><stop offset="1" stop-color="#d8f0ff"/></linearGradient>',
           '</defs>',
           f'<rect x="0" y="0" width="{W}" height="{TILE}" fill="url(#g)"/>',
           f'<g transform="translate(0 {-y0})">']
    if k == NT - 1:
        out.append(top)
    out += flats
    rp = road_path()
    out.append(f'<path d="{rp}" fill="none" stroke="#1b1030" stroke-opacity="0.15" stroke-width="92" transform="translate(0 6)" stroke-linejoin="round"/>')
    out.append(f'<path d="{rp}" fill="none" stroke="#c08a55" stroke-width="88" stroke-linejoin="round"/>')
    out.append(f'<path d="{rp}" fill="none" stroke="#f7e2b2" stroke-width="74" stroke-linejoin="round"/>')
    out.append(f'<path d="{rp}" fill="none" stroke="#ffffff" stroke-width="6" stroke-dasharray="20 26" stroke-opacity="0.75" stroke-linecap="round"/>')
    # the bridge where the road crosses the river
    bx = road_x(ry + 20)
    out.append(f'<g transform="translate({bx:.0f} {ry+15}) rotate(-8)">'
               f'<rect x="-66" y="-78" width="132" height="156" rx="8" fill="#b8743a" stroke="{INK}" stroke-width="4"/>'
               + "".join(f'<rect x="-60" y="{-72+i*24}" width="120" height="18" rx="4" fill="#d89a5a"/>' for i in range(6)) +
               f'<rect x="-78" y="-84" width="14" height="168" rx="6" fill="#8a4a2a" stroke="{INK}" stroke-width="3"/>'
               f'<rect x="64" y="-84" width="14" height="168" rx="6" fill="#8a4a2a" stroke="{INK}" stroke-width="3"/></g>')
    for (iy, svg, ix, ir) in items:
        if y0 - 200 < iy < y0 + TILE + 260:
            out.append(svg)
    out.append('</g></svg>')
    return "\n".join(out)


def write_tiles(dest):
    for k in range(NT):
        with open(f"{dest}/world_{k+1:02d}.svg", "w") as f:
            f.write(tile_svg(k) + "\n")


def to_world(p):
    x, y = p
    return [round((x - W / 2) / PX, 3), round((H - y) / PX + MAP_BOTTOM, 3)]


def levels():
    """World places of the level buttons, level 1 first."""
    return [to_world(p) for p in levels_svg]


def road_between(i, parts):
    """`parts` - 1 world points along the road between level i and level i + 1 (0-based)."""
    s0 = start_s + (end_s - start_s) * i / (NLEV - 1)
    s1 = start_s + (end_s - start_s) * (i + 1) / (NLEV - 1)
    return [to_world(at_arc(s0 + (s1 - s0) * k / parts)) for k in range(1, parts)]


MAP_WIDTH, MAP_HEIGHT, TILE_HEIGHT = W / PX, H / PX, TILE / PX
