#!/usr/bin/env python3
"""Draws the textures of the shipped levels into game/data/images/levels/.

    python3 tools/make_level_textures.py [--out DIR]

--out writes the images somewhere else (the tests compare that with the
committed ones).
Every texture is 8-bit RGBA with power-of-two sides and tiles in both
directions, because level polygons repeat them across their whole surface
(the edge strip grass.png tiles across only). The game shows the picture's top
row at texture coordinate v = 1, so "up" in a picture is up in the level.
Noise comes from seeded generators, so runs give identical files.
"""
import math
import os
import random
import sys

try:
    from PIL import Image
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_level_textures.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images", "levels")


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smooth(edge0, edge1, x):
    t = clamp01((x - edge0) / (edge1 - edge0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class PeriodicNoise:
    """Smooth value noise on a grid that wraps, so a picture made of it tiles."""

    def __init__(self, seed, cells_x, cells_y):
        rng = random.Random(seed)
        self.cx, self.cy = cells_x, cells_y
        self.grid = [[rng.random() for _ in range(cells_x)] for _ in range(cells_y)]

    def __call__(self, s, t):
        x, y = s * self.cx, t * self.cy
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.grid
        r0, r1 = g[y0 % self.cy], g[(y0 + 1) % self.cy]
        i0, i1 = x0 % self.cx, (x0 + 1) % self.cx
        top = r0[i0] * (1 - fx) + r0[i1] * fx
        bottom = r1[i0] * (1 - fx) + r1[i1] * fx
        return top * (1 - fy) + bottom * fy


class Fbm:
    """Octaves of periodic noise, 0..1."""

    def __init__(self, seed, base_x, base_y, octaves, gain=0.5):
        self.layers = []
        amp = 1.0
        for o in range(octaves):
            self.layers.append((amp, PeriodicNoise(seed * 31 + o, base_x << o, base_y << o)))
            amp *= gain
        self.weight = sum(a for a, _ in self.layers)

    def __call__(self, s, t):
        return sum(a * n(s, t) for a, n in self.layers) / self.weight


class PeriodicCells:
    """Cellular noise on a wrapping grid of jittered points: (f1, f2), the
    distances to the nearest and second-nearest point, in cell units."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.n = cells
        self.pts = [[(rng.random(), rng.random()) for _ in range(cells)] for _ in range(cells)]

    def __call__(self, s, t):
        x, y = s * self.n, t * self.n
        cx, cy = int(math.floor(x)), int(math.floor(y))
        f1 = f2 = 9.0
        for j in (-1, 0, 1):
            for i in (-1, 0, 1):
                gx, gy = cx + i, cy + j
                px, py = self.pts[gy % self.n][gx % self.n]
                d = math.hypot(gx + px - x, gy + py - y)
                if d < f1:
                    f1, f2 = d, f1
                elif d < f2:
                    f2 = d
        return f1, f2


def render(w, h, fn):
    """Picture from fn(s, t) -> (r, g, b, a) in 0..1; s runs left to right, t
    from the bottom row (0) to the top row (1), both at pixel centres."""
    data = []
    for y in range(h):
        t = 1.0 - (y + 0.5) / h
        for x in range(w):
            s = (x + 0.5) / w
            c = fn(s, t)
            data.append(tuple(int(clamp01(v) * 255.0 + 0.5) for v in c))
    im = Image.new("RGBA", (w, h))
    im.putdata(data)
    return im


def save(im, name):
    assert im.mode == "RGBA"
    w, h = im.size
    assert w & (w - 1) == 0 and h & (h - 1) == 0, name
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name)
    im.save(path, optimize=False)
    print("wrote", os.path.relpath(path, ROOT) if path.startswith(ROOT) else path, "%dx%d" % im.size)


def rock():
    # Weathered grey-brown stone: strata, grain and cracks that fade in and out.
    grain = Fbm(101, 4, 4, 5)
    tint = Fbm(102, 2, 2, 2)
    fade = Fbm(104, 4, 4, 2)
    cells = PeriodicCells(103, 5)

    def fn(s, t):
        f1, f2 = cells(s, t)
        n = grain(s, t)
        width = 0.03 + 0.06 * n
        crack = (1.0 - smooth(0.0, width, f2 - f1)) * smooth(0.42, 0.6, fade(s, t))
        strata = 0.5 + 0.5 * math.sin((t * 6.0 + n * 1.5) * 2.0 * math.pi)
        base = mix((0.30, 0.28, 0.26), (0.62, 0.57, 0.50), n)
        base = mix(base, (0.47, 0.41, 0.33), tint(s, t) * 0.7)
        shade = 0.8 + 0.12 * strata + 0.2 * smooth(0.0, 0.4, f2 - f1)
        c = tuple(v * shade for v in base)
        c = mix(c, (0.11, 0.10, 0.09), crack * 0.9)
        return c + (1.0,)
    save(render(256, 256, fn), "rock.png")


def rock_dark():
    # Cave backdrop: the same stone far back, dark and soft.
    grain = Fbm(111, 3, 3, 4)
    cells = PeriodicCells(112, 4)

    def fn(s, t):
        f1, f2 = cells(s, t)
        crack = 1.0 - smooth(0.0, 0.15, f2 - f1)
        n = grain(s, t)
        c = mix((0.14, 0.14, 0.16), (0.28, 0.27, 0.28), n)
        c = mix(c, (0.05, 0.05, 0.06), crack * 0.7)
        return c + (1.0,)
    save(render(256, 256, fn), "rockdark.png")


def concrete():
    # Cast concrete in four slabs with formwork seams and tie holes.
    grain = Fbm(121, 8, 8, 4)
    blot = Fbm(122, 2, 2, 3)
    rng = random.Random(123)
    specks = set()
    for _ in range(900):
        specks.add((rng.randrange(256), rng.randrange(256)))

    def fn(s, t):
        px, py = int(s * 256), int(t * 256)
        n = grain(s, t)
        c = mix((0.55, 0.55, 0.53), (0.70, 0.70, 0.67), n)
        c = mix(c, (0.48, 0.47, 0.45), smooth(0.45, 0.8, blot(s, t)) * 0.6)
        # Seams at the picture's edges and through its middle.
        seam = min(abs(((s * 2.0) % 1.0) - 0.0), abs(((s * 2.0) % 1.0) - 1.0),
                   abs(((t * 2.0) % 1.0) - 0.0), abs(((t * 2.0) % 1.0) - 1.0))
        c = mix(c, (0.32, 0.32, 0.31), 1.0 - smooth(0.0, 0.012, seam))
        # Tie holes, four to a slab.
        fx, fy = (s * 4.0) % 1.0, (t * 4.0) % 1.0
        if math.hypot(fx - 0.5, fy - 0.5) < 0.045:
            c = mix(c, (0.25, 0.25, 0.24), 0.8)
        if (px, py) in specks:
            c = tuple(v * 0.8 for v in c)
        return c + (1.0,)
    save(render(256, 256, fn), "concrete.png")


def bricks():
    # Dark red bricks in running bond, eight courses to the picture.
    grain = Fbm(131, 8, 8, 3)
    rng = random.Random(132)
    courses, per_course = 8, 4
    shades = [[0.75 + 0.35 * rng.random() for _ in range(per_course)] for _ in range(courses)]

    def fn(s, t):
        row = int(t * courses)
        fy = t * courses - row
        u = s * per_course + (0.5 if row % 2 else 0.0)
        col = int(math.floor(u)) % per_course
        fx = u - math.floor(u)
        mortar_x = min(fx, 1.0 - fx) * (256.0 / per_course)
        mortar_y = min(fy, 1.0 - fy) * (256.0 / courses)
        m = 1.0 - smooth(1.0, 2.5, min(mortar_x, mortar_y))
        n = grain(s, t)
        k = shades[row][col]
        brick = tuple(v * k * (0.85 + 0.3 * n) for v in (0.55, 0.22, 0.16))
        mortar = mix((0.50, 0.48, 0.44), (0.62, 0.60, 0.55), n)
        return mix(brick, mortar, m) + (1.0,)
    save(render(256, 256, fn), "bricks.png")


def metal():
    # Riveted steel plate, four to a picture, brushed along x.
    brush = Fbm(141, 2, 32, 3)
    spots = Fbm(142, 4, 4, 3)

    def fn(s, t):
        fx, fy = (s * 2.0) % 1.0, (t * 2.0) % 1.0
        edge = min(fx, 1.0 - fx, fy, 1.0 - fy) * 64.0
        n = brush(s, t)
        c = mix((0.40, 0.43, 0.47), (0.56, 0.59, 0.63), n)
        c = mix(c, (0.33, 0.31, 0.27), smooth(0.6, 0.85, spots(s, t)) * 0.5)
        # Raised rim lit from the top left, dark seam between plates.
        if edge < 1.0:
            c = (0.12, 0.13, 0.15)
        elif edge < 4.0:
            lit = (fy > 0.5 and fy > 1.0 - fx) or (fx < 0.5 and fx < 1.0 - fy)
            c = tuple(v * (1.25 if lit else 0.7) for v in c)
        for rx in (0.12, 0.88):
            for ry in (0.12, 0.88):
                d = math.hypot(fx - rx, fy - ry) * 64.0
                if d < 2.6:
                    hl = clamp01(1.0 - math.hypot(fx - rx + 0.01, fy - ry - 0.01) * 64.0 / 2.6)
                    c = mix((0.30, 0.32, 0.35), (0.85, 0.87, 0.90), hl)
        return c + (1.0,)
    save(render(128, 128, fn), "metal.png")


def panels():
    # Room and walkway backdrop: dim wall panels with a lit strip on each.
    grain = Fbm(151, 4, 4, 3)

    def fn(s, t):
        fx, fy = (s * 2.0) % 1.0, t
        edge = min(fx, 1.0 - fx, fy, 1.0 - fy) * 128.0
        n = grain(s, t)
        c = mix((0.16, 0.18, 0.21), (0.24, 0.26, 0.30), n)
        if edge < 2.0:
            c = (0.07, 0.08, 0.09)
        elif edge < 5.0:
            c = tuple(v * 1.3 for v in c)
        if 0.2 < fx < 0.8 and abs(fy - 0.72) < 0.018:
            glow = 1.0 - abs(fy - 0.72) / 0.018
            c = mix(c, (0.45, 0.75, 0.95), 0.4 + 0.6 * glow)
        # Vent slots low on each panel.
        if 0.3 < fx < 0.7 and 0.14 < fy < 0.3 and (int(fy * 128) % 5) < 2:
            c = tuple(v * 0.45 for v in c)
        return c + (1.0,)
    save(render(256, 256, fn), "panels.png")


def grass():
    # Moss and grass fringe laid over the top edge of ground: solid moss at
    # the bottom rows, blades against a transparent top.
    rng = random.Random(161)
    w, h = 128, 32
    moss = Fbm(162, 8, 2, 3)
    blades = []
    for _ in range(70):
        x = rng.random() * w
        height = 0.45 + 0.5 * rng.random()
        lean = (rng.random() - 0.5) * 0.3
        shade = 0.7 + 0.4 * rng.random()
        blades.append((x, height, lean, shade))

    def fn(s, t):
        n = moss(s, t)
        c = mix((0.16, 0.32, 0.10), (0.30, 0.52, 0.16), n)
        # Ragged lower edge so the moss does not end in a straight line.
        bottom = 0.08 + 0.12 * moss(s, 0.1)
        a = smooth(bottom - 0.06, bottom + 0.04, t)
        top = 0.42 + 0.12 * n
        if t > top:
            a = 0.0
            for bx, height, lean, shade in blades:
                if t > height:
                    continue
                rise = (t - top) / max(height - top, 0.01)
                cx = bx + lean * rise * h
                d = (s * w - cx) % w
                d = min(d, w - d)
                half = 1.3 * (1.0 - rise) + 0.25
                if d < half:
                    a = max(a, clamp01(half - d + 0.3))
                    c = mix((0.18, 0.40, 0.10), (0.45, 0.70, 0.22), rise * shade)
        else:
            c = tuple(v * (0.75 + 0.5 * t / top) for v in c)
        return c + (a,)
    save(render(w, h, fn), "grass.png")


def hazard():
    # Yellow and black warning stripes on a worn edge, for platform lips.
    grain = Fbm(171, 4, 4, 3)
    wear = Fbm(172, 2, 2, 3)

    def fn(s, t):
        band = ((s + t) * 4.0) % 1.0
        n = grain(s, t)
        # Signed distance in pixels to the nearest stripe edge, for soft edges.
        d = min(band, abs(band - 0.5), 1.0 - band) * 16.0 / math.sqrt(2.0)
        k = smooth(-0.7, 0.7, d if band < 0.5 else -d)
        yellow = mix((0.80, 0.62, 0.10), (0.95, 0.78, 0.18), n)
        black = mix((0.07, 0.07, 0.06), (0.16, 0.15, 0.13), n)
        c = mix(black, yellow, k)
        c = mix(c, (0.40, 0.38, 0.33), smooth(0.62, 0.8, wear(s, t)) * 0.6)
        return c + (1.0,)
    save(render(64, 64, fn), "hazard.png")


def crate():
    # Wooden crate face: planks inside a braced frame.
    grain = Fbm(181, 2, 16, 4)

    def fn(s, t):
        n = grain(s, t)
        wood = mix((0.42, 0.27, 0.13), (0.62, 0.43, 0.22), n)
        frame = min(s, 1.0 - s, t, 1.0 - t) < 0.11
        brace = abs(s - t) < 0.07 or abs(s + t - 1.0) < 0.07
        plank = (t * 4.0) % 1.0
        if frame or brace:
            c = tuple(v * 1.12 for v in wood)
            if min(s, 1.0 - s, t, 1.0 - t) < 0.02:
                c = tuple(v * 0.5 for v in c)
        else:
            c = tuple(v * 0.8 for v in wood)
            if plank < 0.04:
                c = tuple(v * 0.55 for v in c)
        return c + (1.0,)
    save(render(64, 64, fn), "crate.png")


def main():
    global OUT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        OUT = os.path.abspath(args[1])
    elif args:
        sys.exit(__doc__)
    for make in (rock, rock_dark, concrete, bricks, metal, panels, grass, hazard, crate):
        make()


if __name__ == "__main__":
    main()
