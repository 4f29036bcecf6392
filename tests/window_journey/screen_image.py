"""Screenshots as pictures the journey can reason about (standard library only): reading the raw
pixels ImageMagick's import gives, keeping them as PNG, and the content measures of the journey:
colour variety, brightness and colour share of a region, differences between pictures, and the
pieces of a board found by colour, with the swaps that line up three."""

import colorsys
import struct
import zlib


class Image:
    """An RGB picture: `pixels` holds width * height * 3 bytes, row by row from the top."""

    def __init__(self, width, height, pixels, path=""):
        self.width = width
        self.height = height
        self.pixels = pixels
        self.path = path

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def region(self, box, step=2):
        """The pixels of box (left, top, right, bottom), every `step` pixels each way."""
        left, top, right, bottom = clip_box(self, box)
        for y in range(top, bottom, step):
            row = y * self.width * 3
            for x in range(left, right, step):
                i = row + x * 3
                yield self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]


def clip_box(image, box):
    left, top, right, bottom = (int(round(v)) for v in box)
    return (max(0, left), max(0, top), min(image.width, right), min(image.height, bottom))


def read_ppm(data, path=""):
    """Reads a binary PPM (P6, 8 bits per channel), as ImageMagick writes with -depth 8."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("PPM data ends early")
    return Image(width, height, pixels, path)


def write_png(image, path):
    """Writes an RGB PNG (unfiltered rows), quick to write and to read back."""
    stride = image.width * 3
    raw = b"".join(b"\x00" + image.pixels[y * stride:(y + 1) * stride]
                   for y in range(image.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 3)) + chunk(b"IEND", b""))
    image.path = path


# ---- Content measures --------------------------------------------------------------------------

def brightness(image, box):
    """Mean brightness (0 to 255) of a region."""
    total = count = 0
    for r, g, b in image.region(box):
        total += r + g + b
        count += 1
    return total / (3.0 * count) if count else 0.0


def colour_count(image, box, levels=8):
    """How many distinct colours the region holds, each channel quantised to `levels` steps,
    counting only colours that cover at least 0.2 % of it (a blank or flat region gives 1 or 2)."""
    counts = {}
    total = 0
    shift = 256 // levels
    for r, g, b in image.region(box):
        key = (r // shift, g // shift, b // shift)
        counts[key] = counts.get(key, 0) + 1
        total += 1
    return sum(1 for n in counts.values() if n >= total * 0.002)


def difference(a, b, box=None, step=3):
    """Mean absolute channel difference between two pictures of the same size, over a region."""
    box = box or (0, 0, a.width, a.height)
    total = count = 0
    for pa, pb in zip(a.region(box, step), b.region(box, step)):
        total += abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2])
        count += 1
    return total / (3.0 * count) if count else 0.0


def share(image, box, kind):
    """The share (0 to 1) of the region's pixels whose hue family is `kind` (see hue_family)."""
    hits = count = 0
    for r, g, b in image.region(box):
        count += 1
        if hue_family(r, g, b) == kind:
            hits += 1
    return hits / count if count else 0.0


# The piece colours of the board, by hue (degrees) of strongly coloured pixels.
FAMILIES = (("red", 345, 12), ("orange", 12, 38), ("yellow", 38, 68), ("green", 85, 165),
            ("blue", 190, 245), ("purple", 255, 300))


def hue_family(r, g, b, min_saturation=0.45, min_value=0.25):
    h, s, v = colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0)
    if s < min_saturation or v < min_value:
        return None
    deg = h * 360.0
    for name, low, high in FAMILIES:
        if (low <= deg < high) if low < high else (deg >= low or deg < high):
            return name
    return None


# ---- The board ----------------------------------------------------------------------------------

def colour_blobs(image, box, step=2):
    """Connected areas of one hue family in a region, sampled every `step` pixels: a list of
    (family, area in samples, centre x, centre y) in picture coordinates."""
    left, top, right, bottom = clip_box(image, box)
    cols = (right - left) // step
    rows = (bottom - top) // step
    labels = [None] * (cols * rows)
    for j in range(rows):
        y = top + j * step
        for i in range(cols):
            labels[j * cols + i] = hue_family(*image.rgb(left + i * step, y))
    seen = bytearray(cols * rows)
    blobs = []
    for start in range(cols * rows):
        family = labels[start]
        if family is None or seen[start]:
            continue
        seen[start] = 1
        stack = [start]
        area = sx = sy = 0
        while stack:
            k = stack.pop()
            j, i = divmod(k, cols)
            area += 1
            sx += i
            sy += j
            for n in ((k - 1) if i > 0 else -1, (k + 1) if i < cols - 1 else -1,
                      (k - cols) if j > 0 else -1, (k + cols) if j < rows - 1 else -1):
                if n >= 0 and not seen[n] and labels[n] == family:
                    seen[n] = 1
                    stack.append(n)
        blobs.append((family, area, left + step * sx / area, top + step * sy / area))
    return blobs


def _clusters(values, gap):
    """Groups sorted values lying closer than `gap` to their neighbour: means and sizes."""
    groups = []
    for v in sorted(values):
        if groups and v - groups[-1][-1] < gap:
            groups[-1].append(v)
        else:
            groups.append([v])
    return [sum(g) / len(g) for g in groups], [len(g) for g in groups]


class Board:
    """The pieces found on a level screen: cell (col, row) -> colour family, and the screen centre
    of each cell."""

    def __init__(self, x0, y0, pitch, cells):
        self.x0, self.y0, self.pitch = x0, y0, pitch
        self.cells = cells

    def centre(self, col, row):
        return (int(round(self.x0 + col * self.pitch)), int(round(self.y0 + row * self.pitch)))

    def families(self):
        return set(self.cells.values())

    def changed_cells(self, other):
        keys = set(self.cells) | set(other.cells)
        return sum(1 for k in keys if self.cells.get(k) != other.cells.get(k))

    def swaps(self):
        """Every swap of two neighbouring pieces that lines up three or more of one colour, as
        ((col, row), (col, row)) pairs, from the bottom of the board up."""
        found = []
        for (c, r) in sorted(self.cells, key=lambda k: (-k[1], k[0])):
            for other in ((c + 1, r), (c, r + 1), (c, r - 1)):
                if other not in self.cells:
                    continue
                trial = dict(self.cells)
                trial[(c, r)], trial[other] = trial[other], trial[(c, r)]
                if _line_at(trial, (c, r)) or _line_at(trial, other):
                    found.append(((c, r), other))
        return found

    def text(self):
        cols = [k[0] for k in self.cells]
        rows = [k[1] for k in self.cells]
        if not cols:
            return "(no pieces)"
        lines = []
        for r in range(min(rows), max(rows) + 1):
            lines.append(" ".join((self.cells.get((c, r)) or ".")[:2]
                                  for c in range(min(cols), max(cols) + 1)))
        return "\n".join(lines)


def _line_at(cells, at):
    family = cells.get(at)
    if family is None:
        return False
    c, r = at
    for dc, dr in ((1, 0), (0, 1)):
        run = 1
        for sign in (1, -1):
            k = 1
            while cells.get((c + sign * k * dc, r + sign * k * dr)) == family:
                run += 1
                k += 1
        if run >= 3:
            return True
    return False


def find_board(image, box, min_area=60, max_area=1200):
    """Finds the grid of pieces in a region of a level screen: piece-sized blobs of the piece
    colours, grouped into columns and rows that hold at least three pieces each. None when fewer
    than three columns or rows are found."""
    blobs = [b for b in colour_blobs(image, box) if min_area <= b[1] <= max_area]
    if len(blobs) < 9:
        return None
    size = (sum(b[1] for b in blobs) / len(blobs)) ** 0.5 * 2  # a piece's width in pixels
    xs, xn = _clusters([b[2] for b in blobs], size * 0.6)
    ys, yn = _clusters([b[3] for b in blobs], size * 0.6)
    xs = [x for x, n in zip(xs, xn) if n >= 3]
    ys = [y for y, n in zip(ys, yn) if n >= 3]
    if len(xs) < 3 or len(ys) < 3:
        return None
    steps = sorted([b - a for a, b in zip(xs, xs[1:])] + [b - a for a, b in zip(ys, ys[1:])])
    pitch = steps[len(steps) // 2]
    # A hole in the board makes a step of two cells: the pitch is refined from every column and
    # row centre, each at its whole number of cells from the first.
    spans = [(round((v - vs[0]) / pitch), v - vs[0]) for vs in (xs, ys) for v in vs[1:]]
    pitch = sum(d for _, d in spans) / sum(n for n, _ in spans)
    x0, y0 = xs[0], ys[0]
    cells = {}
    for family, area, x, y in blobs:
        col = round((x - x0) / pitch)
        row = round((y - y0) / pitch)
        if abs(x - x0 - col * pitch) > pitch * 0.3 or abs(y - y0 - row * pitch) > pitch * 0.3:
            continue
        if not (x0 - pitch * 0.3 < x < xs[-1] + pitch * 0.3 and
                y0 - pitch * 0.3 < y < ys[-1] + pitch * 0.3):
            continue
        best = cells.get((col, row))
        if best is None or area > best[1]:
            cells[(col, row)] = (family, area)
    return Board(x0, y0, pitch, {k: v[0] for k, v in cells.items()})
