"""The map's scenery themes, one per stretch of THEME_LEVELS levels from the bottom: meadow,
lagoon, forest, snow, crystal caves, then the same again. A theme gives the ground's colours at
the bottom and the top of its stretch and dresses the stretch through the painter (paint_map.py):
flat features (ponds, rivers, clearings, cave mouths) and pieces beside the road. Amounts are per
1000 picture pixels of height, so a longer stretch gets more of the same.
"""
from collections import namedtuple

import scenery as sc

Theme = namedtuple("Theme", "name bottom top dress")


def patches(p, lo, hi, every, rx, ry, colour, opacity):
    """Soft patches of lighter or darker ground about `every` pixels apart, beside the road;
    rx and ry are the ranges of their half-widths and half-heights."""
    for h in p.spread(lo, hi, every):
        size = (p.rnd.uniform(*rx), p.rnd.uniform(*ry))
        p.flat(sc.patch(p.away_from_road(h), p.y(h), *size, colour, opacity), h, ry[1] + 10)


def pool(p, h, rx, ry, water="#5ac8f5", rim="#ffffff"):
    """A pond beside the road at height h, kept clear of pieces."""
    x = p.away_from_road(h)
    p.flat(sc.pond(x, p.y(h), rx, ry, water, rim), h, ry + 10, reserve=(x, p.y(h), rx + 20))


def meadow(p, lo, hi):
    rnd = p.rnd
    patches(p, lo, hi, 450, (190, 240), (80, 110), "#a8ee80", 0.55)
    pool(p, lo + (hi - lo) * 0.4, 90, 52)
    p.place(lambda x, y: sc.house(x, y, rnd.uniform(0.85, 1.0), rnd.choice(["#ff5a5a", "#5a8aff"])),
            lo, hi, 1.4, 70)
    p.place(lambda x, y: sc.round_tree(rnd, x, y, rnd.uniform(0.8, 1.15)), lo, hi, 12, 45)
    p.place(lambda x, y: sc.bush(x, y, rnd.uniform(0.7, 1.0)), lo, hi, 6, 30)
    p.scatter(lambda x, y: sc.flower(rnd, x, y), lo, hi, 55)


def lagoon(p, lo, hi):
    rnd = p.rnd
    # The stream crosses the road halfway between two buttons, where the bridge stands.
    h = p.between_levels(lo + (hi - lo) * 0.45)
    bx = p.road_x_at(h)
    svg, _ = sc.river(p.y(h) - sc.curve_y_at(sc.river(0)[1], bx))
    p.flat(svg, h, 110, clear=True)
    p.over_road(sc.bridge(bx, p.y(h), p.road_angle_at(h)), p.y(h))
    for h in p.spread(lo, hi, 700):
        pool(p, h, 70, 38, "#48b8ee", "#f3dca0")
    p.place(lambda x, y: sc.palm(x, y, rnd.uniform(0.8, 1.1)), lo, hi, 7, 45)
    p.place(lambda x, y: sc.rock(x, y, rnd.uniform(0.7, 1.1)), lo, hi, 4, 28)
    p.place(lambda x, y: sc.starfish(rnd, x, y, rnd.uniform(0.8, 1.1)), lo, hi, 5, 16)
    p.place(lambda x, y: sc.shell(x, y, rnd.uniform(0.8, 1.1)), lo, hi, 5, 16)
    p.scatter(lambda x, y: sc.flower(rnd, x, y), lo, hi, 22)


def forest(p, lo, hi):
    rnd = p.rnd
    patches(p, lo, hi, 500, (160, 200), (100, 120), "#7ad06a", 0.6)
    p.place(lambda x, y: sc.pine(x, y, rnd.uniform(0.8, 1.2)), lo, hi, 21, 38)
    p.place(lambda x, y: sc.mushroom(x, y, rnd.uniform(0.8, 1.2)), lo, hi, 8, 16)
    p.place(lambda x, y: sc.stump(x, y, rnd.uniform(0.8, 1.1)), lo, hi, 3, 20)
    p.place(lambda x, y: sc.bush(x, y, rnd.uniform(0.7, 0.9), "#ffd23a"), lo, hi, 2, 30)


def snow(p, lo, hi):
    rnd = p.rnd
    patches(p, lo, hi, 350, (200, 240), (70, 90), "#ffffff", 0.7)
    pool(p, lo + (hi - lo) * 0.55, 96, 48, "#bfe8ff")  # a frozen lake
    p.place(lambda x, y: sc.pine(x, y, rnd.uniform(0.8, 1.1), True), lo, hi, 12, 38)
    p.place(lambda x, y: sc.rock(x, y, rnd.uniform(0.8, 1.2), True), lo, hi, 5, 28)
    p.place(lambda x, y: sc.snowman(x, y, 1.0), lo, hi, 2, 30)
    p.scatter(lambda x, y: sc.sparkle(x, y, rnd.uniform(4, 7)), lo, hi, 30)


def caves(p, lo, hi):
    rnd = p.rnd
    patches(p, lo, hi, 420, (170, 220), (80, 100), "#a08ae0", 0.5)
    for h in p.spread(lo, hi, 650):
        x = p.away_from_road(h)
        p.flat(sc.cave_mouth(x, p.y(h), 0.9), h, 120, reserve=(x, p.y(h) - 50, 95))
    p.place(lambda x, y: sc.crystal_cluster(rnd, x, y, rnd.uniform(0.8, 1.2)), lo, hi, 12, 34)
    p.place(lambda x, y: sc.candy_cane(x, y, rnd.uniform(0.8, 1.1)), lo, hi, 4, 22)
    p.place(lambda x, y: sc.lollipop(rnd, x, y, rnd.uniform(0.8, 1.1)), lo, hi, 5, 24)
    p.place(lambda x, y: sc.gumdrop(rnd, x, y, rnd.uniform(0.8, 1.1)), lo, hi, 6, 20)
    glitter = ["#ffffff", "#ffd23a", "#6ae4ff", "#ff9ae0"]
    p.scatter(lambda x, y: sc.sparkle(x, y, rnd.uniform(4, 8), rnd.choice(glitter)), lo, hi, 40)


THEMES = [
    Theme("meadow", "#8fe36a", "#a4dd78", meadow),
    Theme("lagoon", "#c4e58c", "#e4e0a2", lagoon),
    Theme("forest", "#62c25e", "#4fae5a", forest),
    Theme("snow", "#d4eaf2", "#f2f8ff", snow),
    Theme("caves", "#b7a4ee", "#cdb8ff", caves),
]
