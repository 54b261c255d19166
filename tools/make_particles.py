#!/usr/bin/env python3
"""Draws the particle and beam images into game/data/particles/.

    python3 tools/make_particles.py [--out DIR]

--out writes the images somewhere else (the tests compare that with the
committed ones).
Every image is white with the shape in its alpha channel, so the colour a
particle definition or a caller sets tints it freely. Images are 8-bit RGBA
with power-of-two sides. Noise comes from seeded generators, so runs give
identical files.

Beam images run along the picture's height: the renderer maps the bottom row
to the beam's start and the top row to its end, and the width across the beam.
"""
import math
import os
import random
import sys

try:
    from PIL import Image, ImageFilter
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_particles.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "particles")


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smooth(edge0, edge1, x):
    t = clamp01((x - edge0) / (edge1 - edge0))
    return t * t * (3.0 - 2.0 * t)


def gauss(x, sigma):
    return math.exp(-(x * x) / (2.0 * sigma * sigma))


def mask(w, h, fn):
    """Alpha mask from fn(s, t): s across 0..1 left to right, t 0 at the bottom
    row and 1 at the top, both at pixel centres."""
    data = []
    for y in range(h):
        t = 1.0 - (y + 0.5) / h
        for x in range(w):
            s = (x + 0.5) / w
            data.append(int(clamp01(fn(s, t)) * 255.0 + 0.5))
    im = Image.new("L", (w, h))
    im.putdata(data)
    return im


def radial(size, fn):
    """Alpha mask from fn(r), r the distance from the centre, 1 at the edge."""
    def at(s, t):
        return fn(math.hypot(s - 0.5, t - 0.5) * 2.0)
    return mask(size, size, at)


def save(alpha, name):
    im = Image.new("RGBA", alpha.size, (255, 255, 255, 255))
    im.putalpha(alpha)
    path = os.path.join(OUT, name)
    os.makedirs(OUT, exist_ok=True)
    if name.endswith(".tga"):
        im.save(path, orientation=1)
    else:
        im.save(path, optimize=False)
    print("wrote", os.path.relpath(path, ROOT) if OUT.startswith(ROOT) else path, "%dx%d" % im.size)


class PeriodicNoise:
    """Smooth value noise on a grid that wraps in both directions, so images
    built from it tile."""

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

        def v(i, j):
            return g[j % self.cy][i % self.cx]
        top = v(x0, y0) * (1 - fx) + v(x0 + 1, y0) * fx
        bottom = v(x0, y0 + 1) * (1 - fx) + v(x0 + 1, y0 + 1) * fx
        return top * (1 - fy) + bottom * fy


def fbm(layers, s, t):
    total, weight = 0.0, 0.0
    for amp, noise in layers:
        total += amp * noise(s, t)
        weight += amp
    return total / weight


# Round sprites

def default_particle():
    # Soft round puff: the built-in definition's image.
    save(radial(64, lambda r: (1 - r * r) ** 2 if r < 1 else 0), "defaultparticle.tga")


def bright_part():
    # Solid bright core with a short glow; also stretched along body outlines.
    def fn(r):
        if r < 0.3:
            return 1.0
        if r >= 1.0:
            return 0.0
        return (1.0 - (r - 0.3) / 0.7) ** 2
    save(radial(64, fn), "brightpart.tga")


def cloud():
    # Lumpy smoke and fire puff; also stretched over the whole screen for flashes.
    layers = [(1.0, PeriodicNoise(11, 4, 4)), (0.5, PeriodicNoise(12, 8, 8)), (0.25, PeriodicNoise(13, 16, 16))]

    def fn(s, t):
        r = math.hypot(s - 0.5, t - 0.5) * 2.0
        if r >= 1.0:
            return 0.0
        fall = (1.0 - r * r) ** 1.5
        return fall * (0.45 + 0.75 * fbm(layers, s, t)) * 0.9
    save(mask(128, 128, fn), "cloud.png")


def spark():
    # Hot point with four short rays.
    def fn(s, t):
        dx, dy = abs(s - 0.5) * 2.0, abs(t - 0.5) * 2.0
        r = math.hypot(dx, dy)
        core = gauss(r, 0.14)
        rays = max(gauss(dy, 0.05) * (1 - dx) ** 2, gauss(dx, 0.05) * (1 - dy) ** 2) * 0.8
        return max(core, rays) * (1.0 if r < 1.0 else 0.0)
    save(mask(32, 32, fn), "spark.png")


def shockwave():
    # Thick soft ring over a faint disc: explosion fronts and the attractor's pull.
    def fn(r):
        ring = gauss(r - 0.78, 0.08)
        inner = 0.12 * (1.0 - smooth(0.6, 0.8, r))
        return (ring + inner) * (1.0 - smooth(0.92, 1.0, r))
    save(radial(128, fn), "shockwave.png")


def magnetic_pulse():
    # Concentric rings out to a bright rim: drawn as the reach of towers, mines
    # and the power-up rings around the player.
    def fn(r):
        rim = gauss(r - 0.9, 0.035)
        rings = 0.35 * gauss(r - 0.62, 0.03) + 0.25 * gauss(r - 0.36, 0.03)
        fill = 0.1 * (1.0 - smooth(0.85, 0.95, r))
        return (rim + rings + fill) * (1.0 - smooth(0.97, 1.0, r))
    save(radial(128, fn), "magneticpulse.png")


def ghost():
    # A small sheet ghost with eye holes, rising from whatever just died.
    def fn(s, t):
        y = 1.0 - t  # 0 at the top
        head = math.hypot(s - 0.5, y - 0.4) < 0.3
        hem = 0.82 + 0.05 * math.sin((s - 0.2) / 0.6 * 3.0 * 2.0 * math.pi)
        body = 0.2 <= s <= 0.8 and 0.4 <= y <= hem
        eye = min(math.hypot(s - 0.4, y - 0.38), math.hypot(s - 0.6, y - 0.38)) < 0.055
        return 0.9 if (head or body) and not eye else 0.0
    save(mask(64, 64, fn).filter(ImageFilter.GaussianBlur(1.5)), "ghost.png")


# Beams (along t, bottom row = start)

def tracer():
    # Thin streak, brightest at its head.
    save(mask(16, 64, lambda s, t: gauss(s - 0.5, 0.13) * (0.2 + 0.8 * t)), "tracer.png")


def laser_beam():
    # Turret laser sight: a fine bright line that fades towards its far end.
    def fn(s, t):
        return (gauss(s - 0.5, 0.08) + 0.3 * gauss(s - 0.5, 0.22)) * (1.0 - 0.75 * t)
    save(mask(16, 64, fn), "laserbeam.tga")


def grapple_beam():
    # Grappling line, tiled every 64 units: a cord with four knots per tile.
    def fn(s, t):
        knots = 0.7 + 0.3 * math.cos(2.0 * math.pi * 4.0 * t)
        return gauss(s - 0.5, 0.12 + 0.04 * knots) * knots
    save(mask(16, 64, fn), "beam.tga")


def rail():
    # Rail core wound by one turn of a helix per tile; seamless from tile to tile.
    def fn(s, t):
        a = 2.0 * math.pi * t
        strand = gauss(s - (0.5 + 0.3 * math.sin(a)), 0.06) * (0.55 + 0.45 * math.cos(a))
        core = gauss(s - 0.5, 0.06)
        glow = 0.25 * gauss(s - 0.5, 0.25)
        return core + strand + glow
    save(mask(32, 64, fn), "rail.png")


def lightning(index, seed):
    # One jagged bolt segment from the bottom centre to the top centre, so
    # segments of any variant join up.
    w, h = 32, 64
    rng = random.Random(seed)
    points = [(w / 2.0, 0.0)]
    kinks = 7
    for k in range(1, kinks + 1):
        points.append((w / 2.0 + rng.uniform(-0.28, 0.28) * w, h * k / (kinks + 1.0)))
    points.append((w / 2.0, float(h)))

    def dist(px, py):
        best = 1e9
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            vx, vy = bx - ax, by - ay
            u = clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy))
            best = min(best, math.hypot(px - (ax + u * vx), py - (ay + u * vy)))
        return best

    def fn(s, t):
        d = dist(s * w, t * h)
        return gauss(d, 1.1) + 0.45 * gauss(d, 4.5)
    save(mask(w, h, fn), "lightning%d.png" % index)


def plasma(index, seed):
    # Glowing band with blobs that wrap from top to bottom, so the scrolling
    # texture of the plasma beam never shows a seam.
    layers = [(1.0, PeriodicNoise(seed, 4, 4)), (0.6, PeriodicNoise(seed + 1, 8, 8))]

    def fn(s, t):
        band = gauss(s - 0.5, 0.2)
        core = 0.6 * gauss(s - 0.5, 0.07)
        return band * (0.35 + 0.9 * fbm(layers, s, t)) + core
    save(mask(32, 64, fn), "plasma%d.png" % index)


def main():
    global OUT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        OUT = os.path.abspath(args[1])
    elif args:
        sys.exit("usage: make_particles.py [--out DIR]")
    default_particle()
    bright_part()
    cloud()
    spark()
    shockwave()
    magnetic_pulse()
    ghost()
    tracer()
    laser_beam()
    grapple_beam()
    rail()
    for i, seed in enumerate((101, 202, 303), start=1):
        lightning(i, seed)
    for i, seed in enumerate((401, 502, 603, 704), start=1):
        plasma(i, seed)


if __name__ == "__main__":
    main()
