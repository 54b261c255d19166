#!/usr/bin/env python3
"""Draws the swarm drone's picture into game/data/images/.

    python3 tools/make_swarm_images.py [--out DIR]

"swarmmember.png": a 32 by 32 RGBA drone, a glowing red core in a dark hull with
four short fins, drawn from code alone at four times the size and scaled down, so
runs give identical files.
"""
import math
import os
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_swarm_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor
SIZE = 32


def swarmmember():
    s = SIZE * SS
    c = s / 2
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Four fins on the diagonals, so the drone reads as a small spinning thing.
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        tip = (c + math.cos(a) * s * 0.48, c + math.sin(a) * s * 0.48)
        left = (c + math.cos(a + 0.45) * s * 0.25, c + math.sin(a + 0.45) * s * 0.25)
        right = (c + math.cos(a - 0.45) * s * 0.25, c + math.sin(a - 0.45) * s * 0.25)
        d.polygon([left, tip, right], fill=(150, 30, 40, 255))
    r = s * 0.32
    d.ellipse([c - r, c - r, c + r, c + r], fill=(60, 20, 30, 255), outline=(200, 60, 70, 255), width=SS * 2)
    glow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    g = ImageDraw.Draw(glow)
    r = s * 0.18
    g.ellipse([c - r, c - r, c + r, c + r], fill=(255, 70, 60, 255))
    glow = glow.filter(ImageFilter.GaussianBlur(SS * 2))
    img = Image.alpha_composite(img, glow)
    d = ImageDraw.Draw(img)
    r = s * 0.08
    d.ellipse([c - r, c - r, c + r, c + r], fill=(255, 230, 200, 255))
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def main(argv):
    out = OUT
    if len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        sys.exit(__doc__)
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "swarmmember.png")
    swarmmember().save(path)
    print(path)


if __name__ == "__main__":
    main(sys.argv)
