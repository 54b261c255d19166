#!/usr/bin/env python3
"""Draws the grabbers of the GUI widgets into game/data/gui/: grabber.png for
the scroll bars and text areas (grip ridges across, as it slides up and down)
and hgrabber.png for the sliders (ridges upright, as it slides sideways).

    python3 tools/make_widget_images.py            # writes into game/data
    python3 tools/make_widget_images.py --out DIR  # writes DIR/gui/...

Both are light grey 8-bit RGBA in the brushed-metal look of gui/bg.png, so the
widgets' greys tint them. Noise is seeded: every run writes the same bytes.
"""
import os
import random
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_widget_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data")
SIZE = 32


def clamp(v):
    return max(0, min(255, int(v)))


def save(im, rel):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", rel, "%dx%d" % im.size)


def grabber(rel, seed, upright):
    rng = random.Random(seed)
    im = Image.new("RGBA", (SIZE, SIZE))
    px = im.load()
    streaks = [rng.uniform(-10, 10) for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            # streaks run along the direction the grabber slides
            s = streaks[y] if upright else streaks[x]
            v = clamp(225 + s + rng.uniform(-4, 4))
            px[x, y] = (v, v, v, 255)
    d = ImageDraw.Draw(im)
    # three grip ridges in the middle, each a dark groove with a light lip
    for i in (-6, 0, 6):
        c = SIZE // 2 + i
        if upright:
            d.line([(c, 9), (c, SIZE - 10)], fill=(120, 120, 120, 255))
            d.line([(c + 1, 9), (c + 1, SIZE - 10)], fill=(250, 250, 250, 255))
        else:
            d.line([(9, c), (SIZE - 10, c)], fill=(120, 120, 120, 255))
            d.line([(9, c + 1), (SIZE - 10, c + 1)], fill=(250, 250, 250, 255))
    save(im, rel)


def main(argv):
    global OUT
    if len(argv) == 3 and argv[1] == "--out":
        OUT = os.path.abspath(argv[2])
    elif len(argv) != 1:
        sys.exit(__doc__)
    grabber("gui/grabber.png", 53, False)
    grabber("gui/hgrabber.png", 59, True)


if __name__ == "__main__":
    main(sys.argv)
