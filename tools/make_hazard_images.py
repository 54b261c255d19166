#!/usr/bin/env python3
"""Draws the pictures of the level hazards and race objects into game/data/images/.

    python3 tools/make_hazard_images.py [--out DIR]

checkers.png and checkersred.png: the race markers (white and black, and red and white while a
marker is armed); water.png and lava.png: the liquids' textures, seamless in both directions
because the liquids repeat and drift them; barrel.png: the exploding barrel; raceblock.png: the
block pushed in a block race. Every picture is 8-bit RGBA with power-of-two sides, drawn from
code alone (noise from a seeded generator), so runs give identical files.
"""
import math
import os
import random
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_hazard_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
NAMES = ["checkers.png", "checkersred.png", "water.png", "lava.png", "barrel.png", "raceblock.png"]


def save(im, out, name):
    path = os.path.join(out, name)
    os.makedirs(out, exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", path, "%dx%d" % im.size)


def checkers(light, dark, size=64, squares=8):
    im = Image.new("RGBA", (size, size))
    px = im.load()
    step = size // squares
    for y in range(size):
        for x in range(size):
            px[x, y] = light if ((x // step) + (y // step)) % 2 == 0 else dark
    return im


def wave_field(size, terms, seed):
    """A sum of cosines whose periods divide the picture, so it tiles without seams."""
    rng = random.Random(seed)
    waves = [(rng.randint(1, 4), rng.randint(-4, 4), rng.uniform(0, 2 * math.pi), rng.uniform(0.4, 1.0))
             for _ in range(terms)]
    total = sum(w for _, _, _, w in waves)
    field = []
    for y in range(size):
        row = []
        for x in range(size):
            v = sum(w * math.cos(2 * math.pi * (kx * x + ky * y) / size + ph) for kx, ky, ph, w in waves)
            row.append(0.5 + 0.5 * v / total)
        field.append(row)
    return field


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def water(size=128):
    field = wave_field(size, 7, 11)
    deep, light = (20, 70, 160, 170), (110, 190, 255, 200)
    im = Image.new("RGBA", (size, size))
    px = im.load()
    for y in range(size):
        for x in range(size):
            t = field[y][x]
            # Bright crests where the waves meet.
            t = t * t * (3 - 2 * t)
            px[x, y] = mix(deep, light, t)
    return im


def lava(size=128):
    field = wave_field(size, 9, 23)
    crust, glow, hot = (90, 10, 0), (230, 70, 0), (255, 220, 80)
    im = Image.new("RGBA", (size, size))
    px = im.load()
    for y in range(size):
        for x in range(size):
            t = field[y][x]
            c = mix(crust, glow, min(1.0, t * 1.6)) if t < 0.62 else mix(glow, hot, (t - 0.62) / 0.38)
            px[x, y] = c + (255,)
    return im


def barrel(w=32, h=64, ss=4):
    im = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    s = lambda v: int(round(v * ss))
    # Body with darker sides, so it reads round.
    for x in range(s(2), s(w - 2)):
        t = (x - s(2)) / float(s(w - 4))
        shade = 0.55 + 0.45 * math.sin(math.pi * t)
        d.line([(x, s(4)), (x, s(h - 4))], fill=(int(200 * shade), int(30 * shade), int(20 * shade), 255))
    # Rims, and a hazard band of yellow and black across the middle.
    for y0 in (4, 16, h - 20, h - 8):
        d.rectangle([s(2), s(y0), s(w - 2), s(y0 + 4)], fill=(70, 70, 76, 255))
    band0, band1 = h // 2 - 7, h // 2 + 7
    d.rectangle([s(2), s(band0), s(w - 2), s(band1)], fill=(240, 200, 20, 255))
    for i in range(-2, 8):
        x = 6 * i
        d.polygon([(s(x), s(band1)), (s(x + 3), s(band1)), (s(x + 10), s(band0)), (s(x + 7), s(band0))],
                  fill=(20, 20, 20, 255))
    # The stripes run past the sides; cut them back to the barrel.
    out = im.resize((w, h), Image.LANCZOS)
    px = out.load()
    for y in range(h):
        for x in range(w):
            if x < 2 or x >= w - 2:
                px[x, y] = (0, 0, 0, 0)
    return out


def raceblock(size=32, ss=4):
    im = Image.new("RGBA", (size * ss, size * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    s = lambda v: int(round(v * ss))
    d.rectangle([0, 0, s(size) - 1, s(size) - 1], fill=(60, 130, 210, 255))
    d.rectangle([s(2), s(2), s(size - 2) - 1, s(size - 2) - 1], outline=(20, 40, 80, 255), width=s(1.5))
    # A small checkered flag in the middle: this block belongs to a race.
    cell = 3
    x0, y0 = (size - 4 * cell) / 2.0, (size - 4 * cell) / 2.0
    for j in range(4):
        for i in range(4):
            colour = (245, 245, 245, 255) if (i + j) % 2 == 0 else (25, 25, 25, 255)
            d.rectangle([s(x0 + i * cell), s(y0 + j * cell), s(x0 + (i + 1) * cell) - 1, s(y0 + (j + 1) * cell) - 1],
                        fill=colour)
    return im.resize((size, size), Image.LANCZOS)


def main():
    out = OUT
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        out = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit(__doc__)
    pictures = {
        "checkers.png": checkers((240, 240, 240, 255), (20, 20, 20, 255)),
        "checkersred.png": checkers((240, 240, 240, 255), (220, 20, 20, 255)),
        "water.png": water(),
        "lava.png": lava(),
        "barrel.png": barrel(),
        "raceblock.png": raceblock(),
    }
    assert sorted(pictures) == sorted(NAMES)
    for name in NAMES:
        save(pictures[name], out, name)


if __name__ == "__main__":
    main()
