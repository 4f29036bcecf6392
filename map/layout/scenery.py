"""The map's picture pieces: trees, houses, rocks, crystals and the other things that stand
beside the road, as SVG text in the painted map's coordinates (pixels, y down). Every piece
stands on its base point (x, y), is drawn in flat colours with the shared outline ink and a soft
shadow under it, and takes its size factor s. Pieces that vary their colour draw it from the
random generator they are given, so a painting is the same for the same seed.
"""
import math

INK = "#2a1f5c"


def shadow(cx, cy, rx, ry):
    return (f'<ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" fill="#1b1030" '
            f'opacity="0.18"/>')


# ---- meadow ----------------------------------------------------------------------------------

def round_tree(rnd, x, y, s):
    c = rnd.choice(["#4cc45a", "#3fb36a", "#5bd05a"])
    return (shadow(x, y + 4, 30 * s, 9 * s) +
            f'<rect x="{x-6*s:.0f}" y="{y-30*s:.0f}" width="{12*s:.0f}" height="{32*s:.0f}" rx="4" fill="#9a5a2a" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x:.0f}" cy="{y-52*s:.0f}" r="{34*s:.0f}" fill="{c}" stroke="{INK}" stroke-width="3.5"/>'
            f'<circle cx="{x-12*s:.0f}" cy="{y-64*s:.0f}" r="{12*s:.0f}" fill="#ffffff" opacity="0.25"/>')


def flower(rnd, x, y):
    c = rnd.choice(["#ff6a8a", "#ffd23a", "#b07aff", "#ffffff", "#ff9a3a"])
    out = ""
    for k in range(5):
        a = k * 2 * math.pi / 5
        out += f'<circle cx="{x+5*math.cos(a):.1f}" cy="{y+5*math.sin(a):.1f}" r="4" fill="{c}"/>'
    return out + f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3" fill="#ffe680"/>'


def bush(x, y, s, berry="#ff5a7a"):
    return (shadow(x, y + 2, 30 * s, 7 * s) +
            f'<path d="M{x-30*s:.0f} {y:.0f} Q{x-34*s:.0f} {y-26*s:.0f} {x-12*s:.0f} {y-24*s:.0f} Q{x-4*s:.0f} {y-42*s:.0f} {x+12*s:.0f} {y-28*s:.0f} '
            f'Q{x+34*s:.0f} {y-30*s:.0f} {x+30*s:.0f} {y:.0f} Z" fill="#46b85a" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x-8*s:.0f}" cy="{y-20*s:.0f}" r="{4*s:.0f}" fill="{berry}"/><circle cx="{x+10*s:.0f}" cy="{y-14*s:.0f}" r="{4*s:.0f}" fill="{berry}"/>')


def house(x, y, s, roof="#ff5a5a"):
    return (shadow(x, y + 4, 50 * s, 10 * s) +
            f'<rect x="{x-36*s:.0f}" y="{y-50*s:.0f}" width="{72*s:.0f}" height="{50*s:.0f}" fill="#fff0d0" stroke="{INK}" stroke-width="3.5"/>'
            f'<path d="M{x-46*s:.0f} {y-48*s:.0f} L{x:.0f} {y-90*s:.0f} L{x+46*s:.0f} {y-48*s:.0f} Z" fill="{roof}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<rect x="{x-10*s:.0f}" y="{y-28*s:.0f}" width="{20*s:.0f}" height="{28*s:.0f}" rx="4" fill="#a8683a" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="{x-30*s:.0f}" y="{y-40*s:.0f}" width="{14*s:.0f}" height="{14*s:.0f}" fill="#8ad8ff" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="{x+16*s:.0f}" y="{y-40*s:.0f}" width="{14*s:.0f}" height="{14*s:.0f}" fill="#8ad8ff" stroke="{INK}" stroke-width="2.5"/>')


def pond(cx, cy, rx, ry, water="#5ac8f5", rim="#ffffff"):
    """A flat pool with a bright rim and a gleam; also the frozen lake (other colours)."""
    return (f'<ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" fill="{water}" stroke="{rim}" stroke-width="8"/>'
            f'<ellipse cx="{cx-rx*0.22:.0f}" cy="{cy+ry*0.23:.0f}" rx="{rx*0.49:.0f}" ry="{ry*0.27:.0f}" fill="#ffffff" opacity="0.45"/>')


def patch(cx, cy, rx, ry, colour, opacity):
    """A soft flat patch of ground: hills, clearings, drifts."""
    return (f'<ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" fill="{colour}" '
            f'opacity="{opacity}"/>')


# ---- lagoon ----------------------------------------------------------------------------------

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


def rock(x, y, s, snow=False):
    return (shadow(x, y + 2, 24 * s, 6 * s) +
            f'<path d="M{x-24*s:.0f} {y:.0f} L{x-16*s:.0f} {y-20*s:.0f} L{x+2*s:.0f} {y-28*s:.0f} L{x+20*s:.0f} {y-16*s:.0f} L{x+24*s:.0f} {y:.0f} Z" '
            f'fill="{"#dfe8f5" if snow else "#a8a4c0"}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M{x-14*s:.0f} {y-18*s:.0f} L{x+2*s:.0f} {y-25*s:.0f} L{x+6*s:.0f} {y-14*s:.0f} Z" fill="#ffffff" opacity="0.45"/>')


def starfish(rnd, x, y, s):
    c = rnd.choice(["#ff7a5a", "#ffb03a", "#ff5a9a"])
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = (14 if k % 2 == 0 else 6) * s
        pts.append(f"{x+r*math.cos(a):.1f},{y-10*s+r*math.sin(a):.1f}")
    return (shadow(x, y + 2, 12 * s, 3 * s) +
            f'<polygon points="{" ".join(pts)}" fill="{c}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
            f'<circle cx="{x:.1f}" cy="{y-10*s:.1f}" r="{2.5*s:.1f}" fill="#ffffff" opacity="0.6"/>')


def shell(x, y, s):
    ribs = "".join(f'<path d="M{x:.0f} {y:.0f} L{x+k*6*s:.0f} {y-15*s:.0f}" stroke="{INK}" stroke-width="1.5"/>'
                   for k in (-1, 0, 1))
    return (shadow(x, y + 2, 12 * s, 3 * s) +
            f'<path d="M{x:.0f} {y:.0f} L{x-14*s:.0f} {y-10*s:.0f} Q{x:.0f} {y-26*s:.0f} {x+14*s:.0f} {y-10*s:.0f} Z" '
            f'fill="#ffe4f0" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>' + ribs)


def river(ry):
    """A stream across the whole map width around picture height ry, with sand banks, narrow
    enough to cross between two level buttons; returns the SVG and its centre line as a cubic
    curve (for the bridge)."""
    curve = ((-40, ry + 40), (180, ry - 60), (420, ry + 110), (760, ry - 20))
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = curve
    d = f"M{x0} {y0:.0f} C {x1} {y1:.0f}, {x2} {y2:.0f}, {x3} {y3:.0f}"
    svg = (f'<path d="{d}" fill="none" stroke="#f3dca0" stroke-width="84"/>'
           f'<path d="{d}" fill="none" stroke="#48b8ee" stroke-width="50"/>'
           f'<path d="{d}" fill="none" stroke="#7ad4ff" stroke-width="26"/>'
           f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="3" stroke-dasharray="20 48" opacity="0.7"/>')
    return svg, curve


def curve_y_at(curve, x):
    """The height of a cubic curve at x (its x grows along the curve)."""
    lo, hi = 0.0, 1.0
    for _ in range(40):
        t = (lo + hi) / 2
        if bezier(curve, t)[0] < x:
            lo = t
        else:
            hi = t
    return bezier(curve, lo)[1]


def bezier(curve, t):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = curve
    u = 1 - t
    return (u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
            u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3)


def bridge(x, y, angle):
    """A short plank bridge centred on (x, y), turned by `angle` degrees to lie along the road,
    so that it fits between two level buttons."""
    planks = "".join(f'<rect x="-39" y="{-27+i*14}" width="78" height="10" rx="3" fill="#d89a5a"/>'
                     for i in range(4))
    return (f'<g transform="translate({x:.0f} {y:.0f}) rotate({angle:.0f})">'
            f'<rect x="-43" y="-31" width="86" height="62" rx="6" fill="#b8743a" stroke="{INK}" stroke-width="3.5"/>'
            + planks +
            f'<rect x="-52" y="-35" width="11" height="70" rx="5" fill="#8a4a2a" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="41" y="-35" width="11" height="70" rx="5" fill="#8a4a2a" stroke="{INK}" stroke-width="3"/></g>')


# ---- forest and snow -------------------------------------------------------------------------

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


def mushroom(x, y, s):
    return (shadow(x, y + 2, 14 * s, 4 * s) +
            f'<rect x="{x-5*s:.0f}" y="{y-16*s:.0f}" width="{10*s:.0f}" height="{17*s:.0f}" rx="3" fill="#fff4e0" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M{x-17*s:.0f} {y-14*s:.0f} Q{x:.0f} {y-40*s:.0f} {x+17*s:.0f} {y-14*s:.0f} Z" fill="#ff4a5a" stroke="{INK}" stroke-width="2.5"/>'
            f'<circle cx="{x-6*s:.0f}" cy="{y-22*s:.0f}" r="{3*s:.0f}" fill="#ffffff"/><circle cx="{x+6*s:.0f}" cy="{y-19*s:.0f}" r="{2.5*s:.0f}" fill="#ffffff"/>')


def stump(x, y, s):
    return (shadow(x, y + 2, 20 * s, 5 * s) +
            f'<path d="M{x-16*s:.0f} {y:.0f} L{x-13*s:.0f} {y-20*s:.0f} L{x+13*s:.0f} {y-20*s:.0f} L{x+16*s:.0f} {y:.0f} Z" fill="#9a5a2a" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<ellipse cx="{x:.0f}" cy="{y-20*s:.0f}" rx="{13*s:.0f}" ry="{5*s:.0f}" fill="#e8b87a" stroke="{INK}" stroke-width="2.5"/>'
            f'<ellipse cx="{x:.0f}" cy="{y-20*s:.0f}" rx="{6*s:.0f}" ry="{2.2*s:.1f}" fill="none" stroke="#b8783a" stroke-width="1.5"/>')


def snowman(x, y, s):
    return (shadow(x, y + 2, 22 * s, 6 * s) +
            f'<circle cx="{x:.0f}" cy="{y-18*s:.0f}" r="{20*s:.0f}" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x:.0f}" cy="{y-48*s:.0f}" r="{14*s:.0f}" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{x:.0f} {y-48*s:.0f} L{x+14*s:.0f} {y-45*s:.0f} L{x:.0f} {y-44*s:.0f} Z" fill="#ff8a2a"/>'
            f'<circle cx="{x-5*s:.0f}" cy="{y-52*s:.0f}" r="{2*s:.0f}" fill="{INK}"/><circle cx="{x+5*s:.0f}" cy="{y-52*s:.0f}" r="{2*s:.0f}" fill="{INK}"/>'
            f'<rect x="{x-12*s:.0f}" y="{y-40*s:.0f}" width="{24*s:.0f}" height="{6*s:.0f}" rx="3" fill="#ff4a6a"/>')


def sparkle(x, y, r, colour="#ffffff", opacity=0.9):
    """A four-pointed glint lying flat on the ground: snowflakes, glitter in the caves."""
    q = r * 0.28
    return (f'<path d="M{x:.1f} {y-r:.1f} L{x+q:.1f} {y-q:.1f} L{x+r:.1f} {y:.1f} L{x+q:.1f} {y+q:.1f} '
            f'L{x:.1f} {y+r:.1f} L{x-q:.1f} {y+q:.1f} L{x-r:.1f} {y:.1f} L{x-q:.1f} {y-q:.1f} Z" '
            f'fill="{colour}" opacity="{opacity}"/>')


# ---- crystal caves ---------------------------------------------------------------------------

CRYSTALS = [("#ff7ad8", "#d04aa8"), ("#6ae4ff", "#3aa8d8"), ("#ffd23a", "#e0a020"),
            ("#b08aff", "#7a5ad8")]


def crystal(x, y, w, h, lean, colour, dark):
    """One six-sided crystal standing at (x, y): a lit face and a shaded face."""
    tip = (x + lean, y - h)
    left, right = (x - w, y - h * 0.72), (x + w, y - h * 0.72)
    return (f'<path d="M{x-w*0.8:.0f} {y:.0f} L{left[0]:.0f} {left[1]:.0f} L{tip[0]:.0f} {tip[1]:.0f} '
            f'L{right[0]:.0f} {right[1]:.0f} L{x+w*0.8:.0f} {y:.0f} Z" fill="{colour}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M{x+w*0.1:.0f} {y:.0f} L{x+w*0.15:.0f} {left[1]:.0f} L{tip[0]:.0f} {tip[1]:.0f} '
            f'L{right[0]:.0f} {right[1]:.0f} L{x+w*0.8:.0f} {y:.0f} Z" fill="{dark}" opacity="0.55"/>'
            f'<path d="M{x-w*0.55:.0f} {y-h*0.2:.0f} L{x-w*0.6:.0f} {y-h*0.62:.0f}" stroke="#ffffff" stroke-width="{max(2, w*0.22):.0f}" stroke-linecap="round" opacity="0.7"/>')


def crystal_cluster(rnd, x, y, s):
    colour, dark = rnd.choice(CRYSTALS)
    out = shadow(x, y + 3, 30 * s, 8 * s)
    for dx, w, h, lean in ((-16, 9, 38, -8), (16, 9, 44, 7), (0, 12, 62, 1)):
        out += crystal(x + dx * s, y, w * s, h * s, lean * s, colour, dark)
    return out


def candy_cane(x, y, s):
    stem = (f"M{x:.0f} {y:.0f} L{x:.0f} {y-50*s:.0f} Q{x:.0f} {y-70*s:.0f} {x+14*s:.0f} {y-70*s:.0f} "
            f"Q{x+28*s:.0f} {y-70*s:.0f} {x+28*s:.0f} {y-56*s:.0f}")
    return (shadow(x, y + 2, 16 * s, 4 * s) +
            f'<path d="{stem}" fill="none" stroke="{INK}" stroke-width="{15*s:.0f}" stroke-linecap="round"/>'
            f'<path d="{stem}" fill="none" stroke="#ffffff" stroke-width="{9*s:.0f}" stroke-linecap="round"/>'
            f'<path d="{stem}" fill="none" stroke="#ff4a6a" stroke-width="{9*s:.0f}" stroke-dasharray="{7*s:.0f} {7*s:.0f}"/>')


def lollipop(rnd, x, y, s):
    swirl = rnd.choice([("#ff7ad8", "#ffffff"), ("#6ae4ff", "#ffffff"), ("#ffd23a", "#ff7a5a")])
    cy = y - 64 * s
    out = (shadow(x, y + 2, 14 * s, 4 * s) +
           f'<rect x="{x-3*s:.0f}" y="{cy:.0f}" width="{6*s:.0f}" height="{64*s:.0f}" rx="3" fill="#fff4e0" stroke="{INK}" stroke-width="2.5"/>'
           f'<circle cx="{x:.0f}" cy="{cy:.0f}" r="{22*s:.0f}" fill="{swirl[0]}" stroke="{INK}" stroke-width="3"/>')
    for k, r in enumerate((15, 9, 4)):
        out += f'<circle cx="{x:.0f}" cy="{cy:.0f}" r="{r*s:.0f}" fill="{swirl[(k + 1) % 2]}"/>'
    return out


def gumdrop(rnd, x, y, s):
    c = rnd.choice(["#ff5a7a", "#5ad08a", "#ffb03a", "#8a7aff"])
    sugar = "".join(f'<circle cx="{x+dx*s:.0f}" cy="{y-dy*s:.0f}" r="{1.6*s:.1f}" fill="#ffffff" opacity="0.8"/>'
                    for dx, dy in ((-8, 10), (4, 16), (9, 7), (-2, 22)))
    return (shadow(x, y + 2, 18 * s, 4 * s) +
            f'<path d="M{x-18*s:.0f} {y:.0f} Q{x-18*s:.0f} {y-30*s:.0f} {x:.0f} {y-30*s:.0f} Q{x+18*s:.0f} {y-30*s:.0f} {x+18*s:.0f} {y:.0f} Z" '
            f'fill="{c}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>' + sugar)


def cave_mouth(x, y, s):
    """A grotto opening in a rocky mound, crystals glowing inside: drawn flat, under the decor."""
    return (f'<path d="M{x-90*s:.0f} {y:.0f} Q{x-86*s:.0f} {y-100*s:.0f} {x:.0f} {y-104*s:.0f} Q{x+86*s:.0f} {y-100*s:.0f} {x+90*s:.0f} {y:.0f} Z" '
            f'fill="#8a7ac8" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<path d="M{x-48*s:.0f} {y:.0f} Q{x-46*s:.0f} {y-62*s:.0f} {x:.0f} {y-64*s:.0f} Q{x+46*s:.0f} {y-62*s:.0f} {x+48*s:.0f} {y:.0f} Z" '
            f'fill="#3a2a6a" stroke="{INK}" stroke-width="3"/>'
            + crystal(x - 22 * s, y, 7 * s, 26 * s, -3 * s, "#6ae4ff", "#3aa8d8")
            + crystal(x + 18 * s, y, 8 * s, 34 * s, 4 * s, "#ff7ad8", "#d04aa8"))


# ---- the top of the map ----------------------------------------------------------------------

def mountains(y0):
    """A snowy range behind the castle, its foot at picture height y0."""
    out = ""
    for (cx, w, h, c) in [(110, 250, 210, "#9aa0dc"), (400, 300, 270, "#858bd0"), (670, 230, 200, "#9aa0dc")]:
        base = y0
        out += (f'<path d="M{cx-w} {base} L{cx} {base-h} L{cx+w} {base} Z" fill="{c}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
                f'<path d="M{cx-w*0.34:.0f} {base-h*0.66:.0f} L{cx} {base-h} L{cx+w*0.34:.0f} {base-h*0.66:.0f} L{cx+w*0.14:.0f} {base-h*0.58:.0f} '
                f'L{cx:.0f} {base-h*0.68:.0f} L{cx-w*0.16:.0f} {base-h*0.58:.0f} Z" fill="#ffffff" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
    return out


def castle(x, y):
    out = shadow(x, y + 6, 120, 16)
    out += f'<rect x="{x-90:.0f}" y="{y-110}" width="180" height="110" fill="#f4e6ff" stroke="{INK}" stroke-width="4"/>'
    for tx in (x - 110, x + 70):
        out += (f'<rect x="{tx:.0f}" y="{y-170}" width="40" height="170" fill="#e8d4ff" stroke="{INK}" stroke-width="4"/>'
                f'<path d="M{tx-8:.0f} {y-168} L{tx+20:.0f} {y-220} L{tx+48:.0f} {y-168} Z" fill="#ff5aa8" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                f'<rect x="{tx+13:.0f}" y="{y-140}" width="14" height="22" rx="7" fill="#5a4aa8"/>')
    out += (f'<rect x="{x-26:.0f}" y="{y-200}" width="52" height="90" fill="#e8d4ff" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M{x-36:.0f} {y-198} L{x:.0f} {y-262} L{x+36:.0f} {y-198} Z" fill="#ff5aa8" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M{x:.0f} {y-262} L{x:.0f} {y-292}" stroke="{INK}" stroke-width="3"/><path d="M{x:.0f} {y-292} L{x+26:.0f} {y-284} L{x:.0f} {y-276} Z" fill="#ffd23a" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M{x-24:.0f} {y} L{x-24:.0f} {y-40} Q{x:.0f} {y-66} {x+24:.0f} {y-40} L{x+24:.0f} {y} Z" fill="#7a4a9a" stroke="{INK}" stroke-width="3"/>')
    for k in range(-4, 5):
        out += f'<rect x="{x+k*20-7:.0f}" y="{y-124}" width="14" height="14" fill="#f4e6ff" stroke="{INK}" stroke-width="3"/>'
    return out


def cloud(x, y, s):
    return (f'<g opacity="0.95"><ellipse cx="{x}" cy="{y}" rx="{60*s:.0f}" ry="{22*s:.0f}" fill="#ffffff"/>'
            f'<circle cx="{x-22*s:.0f}" cy="{y-12*s:.0f}" r="{24*s:.0f}" fill="#ffffff"/><circle cx="{x+16*s:.0f}" cy="{y-18*s:.0f}" r="{30*s:.0f}" fill="#ffffff"/></g>')


def sky(width, height):
    """The sky over the castle: a gradient (defined by the tile as "sky") with two clouds."""
    return (f'<rect x="0" y="-10" width="{width}" height="{height}" fill="url(#sky)"/>' +
            cloud(110, 70, 1.0) + cloud(600, 120, 0.8))
