#!/usr/bin/env python3
"""Draws the pictures of the launched projectiles into game/data/images/.

    python3 tools/make_weapon_images.py [--out DIR]

"grapplestar.png": the grappling hook's head, a four-pointed steel star.
"grenade2.png": a round dark-green grenade with a lit rim.
"rocketstar.png": the rocket's head, a hot white-orange star that glows.
Each is a 32 by 32 RGBA picture drawn from code alone at four times the size and
scaled down, so runs give identical files.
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
    sys.exit("make_weapon_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor
SIZE = 32


def star(draw, c, points, outer, inner, fill, rotation=0.0):
    pts = []
    for k in range(points * 2):
        a = rotation + k * math.pi / points
        r = outer if k % 2 == 0 else inner
        pts.append((c + math.cos(a) * r, c + math.sin(a) * r))
    draw.polygon(pts, fill=fill)


def grapplestar():
    s = SIZE * SS
    c = s / 2
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    star(d, c, 4, s * 0.48, s * 0.16, (120, 135, 150, 255))
    star(d, c, 4, s * 0.40, s * 0.10, (200, 215, 230, 255))
    r = s * 0.12
    d.ellipse([c - r, c - r, c + r, c + r], fill=(40, 50, 60, 255), outline=(90, 230, 255, 255), width=SS * 2)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def grenade2():
    s = SIZE * SS
    c = s / 2
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = s * 0.44
    d.ellipse([c - r, c - r, c + r, c + r], fill=(40, 70, 35, 255), outline=(150, 220, 110, 255), width=SS * 2)
    # Grooves across the shell.
    for off in (-0.15, 0.15):
        y = c + off * s
        d.line([(c - r * 0.85, y), (c + r * 0.85, y)], fill=(25, 45, 20, 255), width=SS * 2)
    r = s * 0.10
    hx, hy = c - s * 0.15, c - s * 0.17
    d.ellipse([hx - r, hy - r, hx + r, hy + r], fill=(210, 255, 190, 220))
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def rocketstar():
    s = SIZE * SS
    c = s / 2
    glow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    g = ImageDraw.Draw(glow)
    r = s * 0.36
    g.ellipse([c - r, c - r, c + r, c + r], fill=(255, 120, 30, 200))
    img = glow.filter(ImageFilter.GaussianBlur(SS * 3))
    d = ImageDraw.Draw(img)
    star(d, c, 6, s * 0.46, s * 0.14, (255, 190, 80, 255), rotation=math.pi / 12)
    r = s * 0.14
    d.ellipse([c - r, c - r, c + r, c + r], fill=(255, 250, 230, 255))
    return img.resize((SIZE, SIZE), Image.LANCZOS)


IMAGES = {
    "grapplestar.png": grapplestar,
    "grenade2.png": grenade2,
    "rocketstar.png": rocketstar,
}


def main(argv):
    out = OUT
    if len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        sys.exit(__doc__)
    os.makedirs(out, exist_ok=True)
    for name, draw in IMAGES.items():
        path = os.path.join(out, name)
        draw().save(path)
        print(path)


if __name__ == "__main__":
    main(sys.argv)
