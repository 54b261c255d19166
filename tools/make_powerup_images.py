#!/usr/bin/env python3
"""Draws the pickup pictures that have no HUD icon to share into game/data/images/.

    python3 tools/make_powerup_images.py [--out DIR]

The mega quad and the screen wiper, and one ammunition box per ammunition pickup name
("rocketlauncherammo.png" and so on), tinted like its weapon's glow. The quad, the
invincibility and the weapon pickups use the HUD's icons (make_hud_images.py). Every
picture is 8-bit RGBA, 32 x 32, drawn from code alone at four times the size and scaled
down, so runs give identical files.
"""
import math
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_powerup_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor
SIZE = 32

# The seven ammunition pickup names and the accent of their weapon.
AMMO = [
    ("rocketlauncherammo", (255, 110, 60)),
    ("grenadelauncherammo", (120, 255, 120)),
    ("shotgunammo", (255, 170, 60)),
    ("chaingunammo", (255, 200, 80)),
    ("railgunammo", (90, 255, 200)),
    ("lightninggunammo", (200, 200, 255)),
    ("plasmagunammo", (80, 160, 255)),
]


def save(im, name):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", path, "%dx%d" % im.size)


class Canvas:
    """A supersampled RGBA drawing in final-pixel coordinates."""

    def __init__(self):
        self.im = Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def _p(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    def poly(self, pts, fill, outline=None, width=1.0):
        self.d.polygon(self._p(pts), fill=fill)
        if outline:
            self.d.line(self._p(pts + pts[:1]), fill=outline, width=int(round(width * SS)), joint="curve")

    def line(self, pts, fill, width):
        self.d.line(self._p(pts), fill=fill, width=int(round(width * SS)), joint="curve")

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.ellipse([x0 * SS, y0 * SS, x1 * SS, y1 * SS], fill=fill, outline=outline,
                       width=int(round(width * SS)))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.rectangle([x0 * SS, y0 * SS, x1 * SS, y1 * SS], fill=fill, outline=outline,
                         width=int(round(width * SS)))

    def result(self):
        return self.im.resize((SIZE, SIZE), Image.LANCZOS)


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        a = i * math.pi / points - math.pi / 2
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def megaquad():
    c = Canvas()
    c.poly(star(16, 17, 15, 7), (255, 70, 40, 255), outline=(255, 220, 160, 255), width=1.5)
    # An "8" in the middle: the damage factor.
    c.ellipse(12.5, 9, 19.5, 15.5, outline=(255, 255, 255, 255), width=2)
    c.ellipse(12, 15, 20, 23, outline=(255, 255, 255, 255), width=2)
    return c.result()


def screenwiper():
    c = Canvas()
    # A blast: rings round a white core with eight spikes.
    c.ellipse(1.5, 1.5, 30.5, 30.5, outline=(120, 200, 255, 200), width=1.5)
    c.ellipse(6, 6, 26, 26, outline=(170, 230, 255, 230), width=1.5)
    for i in range(8):
        a = i * math.pi / 4
        c.line([(16 + 4 * math.cos(a), 16 + 4 * math.sin(a)), (16 + 12 * math.cos(a), 16 + 12 * math.sin(a))],
               (255, 255, 255, 255), 1.6)
    c.ellipse(11, 11, 21, 21, fill=(255, 255, 255, 255))
    return c.result()


def ammo_box(accent):
    c = Canvas()
    dark = tuple(v // 3 for v in accent) + (255,)
    c.rect(3, 9, 29, 29, fill=(70, 74, 80, 255), outline=(200, 205, 210, 255), width=1.5)
    c.rect(3, 5, 29, 10, fill=(110, 115, 122, 255), outline=(200, 205, 210, 255), width=1.5)
    # The weapon's colour as a band with three rounds across it.
    c.rect(5, 15, 27, 23, fill=accent + (255,))
    for x in (9, 16, 23):
        c.ellipse(x - 2, 17, x + 2, 21, fill=dark)
    return c.result()


def main():
    global OUT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        OUT = os.path.abspath(args[1])
    elif args:
        sys.exit("usage: make_powerup_images.py [--out DIR]")
    save(megaquad(), "megaquad.png")
    save(screenwiper(), "screenwiper.png")
    for name, accent in AMMO:
        save(ammo_box(accent), name + ".png")


if __name__ == "__main__":
    main()
