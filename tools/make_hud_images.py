#!/usr/bin/env python3
"""Draws the in-game HUD's pictures into game/data/images/.

    python3 tools/make_hud_images.py [--out DIR]

Status icons (health, armour, swarm timer, quad, invincibility, race timer), one
icon per weapon name with its "_glow" companion, and the weapon-bar marker with
its glow. Every picture is 8-bit RGBA with power-of-two sides, drawn from code
alone at four times the size and scaled down, so runs give identical files.
"""
import math
import os
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_hud_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor

# The weapon icon names, in slot order, and the accent each weapon's glow takes.
WEAPONS = [
    ("grapple", (120, 220, 255)),
    ("pistol", (255, 220, 120)),
    ("plasmagun", (80, 160, 255)),
    ("shotgun", (255, 170, 60)),
    ("chaingun", (255, 200, 80)),
    ("grenadelauncher", (120, 255, 120)),
    ("rocketlauncher", (255, 110, 60)),
    ("railgun", (90, 255, 200)),
    ("lightninggun", (200, 200, 255)),
    ("swarm", (255, 120, 255)),
    ("magneticgun", (255, 80, 120)),
]


def save(im, name):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", path, "%dx%d" % im.size)


class Canvas:
    """A supersampled RGBA drawing in final-pixel coordinates."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def _p(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    def poly(self, pts, fill, outline=None, width=1):
        self.d.polygon(self._p(pts), fill=fill)
        if outline:
            self.d.line(self._p(pts + [pts[0]]), fill=outline, width=int(width * SS))

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=1):
        self.d.rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], fill=fill)
        if outline:
            self.d.rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], outline=outline, width=int(width * SS))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse([x0 * SS, y0 * SS, x1 * SS, y1 * SS], fill=fill, outline=outline,
                       width=int(width * SS) if outline else 0)

    def line(self, pts, fill, width=1):
        self.d.line(self._p(pts), fill=fill, width=max(1, int(width * SS)), joint="curve")

    def result(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def glow_of(im, rgb, spread=2, blur=2.0, strength=0.8):
    """A soft halo in one colour around the picture's opaque parts. The picture's own
    area is mostly left out: the glow is drawn additively over it and would wash it out."""
    alpha = im.getchannel("A")
    halo = alpha.filter(ImageFilter.MaxFilter(spread * 2 + 1)).filter(ImageFilter.GaussianBlur(blur))
    inside = alpha.point(lambda v: int(v * 0.85))
    ring = ImageChops.subtract(halo, inside)
    ring = ring.point(lambda v: min(255, int(v * strength + 0.5)))
    out = Image.new("RGBA", im.size, rgb + (255,))
    out.putalpha(ring)
    return out


# Status icons, 32 x 32, shown at 16 x 16 design units.

def health():
    c = Canvas(32, 32)
    c.ellipse(1, 1, 31, 31, fill=(255, 255, 255, 235), outline=(120, 0, 0, 255), width=2)
    c.rect(13, 6, 19, 26, (220, 20, 20, 255))
    c.rect(6, 13, 26, 19, (220, 20, 20, 255))
    return c.result()


def armour():
    c = Canvas(32, 32)
    shield = [(16, 2), (29, 7), (27, 19), (16, 30), (5, 19), (3, 7)]
    c.poly(shield, (70, 110, 200, 255), outline=(200, 220, 255, 255), width=2)
    c.poly([(16, 7), (24, 10), (23, 18), (16, 25)], (140, 180, 255, 255))
    return c.result()


def swarmtimer():
    c = Canvas(32, 32)
    c.ellipse(3, 3, 29, 29, fill=(40, 20, 40, 220), outline=(255, 140, 255, 255), width=2)
    for i in range(12):
        a = i * math.pi / 6
        r0, r1 = (9.5, 12) if i % 3 else (8, 12)
        c.line([(16 + r0 * math.sin(a), 16 - r0 * math.cos(a)), (16 + r1 * math.sin(a), 16 - r1 * math.cos(a))],
               (255, 200, 255, 255), 1.2)
    c.line([(16, 16), (16, 8)], (255, 255, 255, 255), 2)
    c.line([(16, 16), (21, 19)], (255, 255, 255, 255), 2)
    # Three drones round the dial.
    for a in (0.6, 2.7, 4.8):
        x, y = 16 + 13 * math.sin(a), 16 - 13 * math.cos(a)
        c.ellipse(x - 2.5, y - 2.5, x + 2.5, y + 2.5, fill=(255, 120, 255, 255))
    return c.result()


def quad():
    c = Canvas(32, 32)
    pts = []
    for i in range(10):
        a = i * math.pi / 5 - math.pi / 2
        r = 15 if i % 2 == 0 else 7
        pts.append((16 + r * math.cos(a), 17 + r * math.sin(a)))
    c.poly(pts, (190, 60, 255, 255), outline=(255, 210, 255, 255), width=1.5)
    # A "4" in the middle: the damage factor.
    c.line([(18, 10), (12, 19), (21, 19)], (255, 255, 255, 255), 2.2)
    c.line([(18, 12), (18, 24)], (255, 255, 255, 255), 2.2)
    return c.result()


def invincibility():
    c = Canvas(32, 32)
    shield = [(16, 2), (29, 7), (27, 19), (16, 30), (5, 19), (3, 7)]
    c.poly(shield, (230, 180, 30, 255), outline=(255, 250, 200, 255), width=2)
    pts = []
    for i in range(10):
        a = i * math.pi / 5 - math.pi / 2
        r = 8 if i % 2 == 0 else 3.5
        pts.append((16 + r * math.cos(a), 15 + r * math.sin(a)))
    c.poly(pts, (255, 255, 255, 255))
    return c.result()


def racetimer():
    c = Canvas(32, 32)
    c.rect(13, 1, 19, 5, (220, 220, 220, 255))
    c.line([(24, 6), (27, 3)], (220, 220, 220, 255), 2.5)
    c.ellipse(3, 5, 29, 31, fill=(20, 60, 30, 230), outline=(120, 255, 140, 255), width=2)
    # A chequered quarter: the race.
    for row in range(2):
        for col in range(2):
            if (row + col) % 2 == 0:
                c.rect(16 + col * 4, 10 + row * 4, 20 + col * 4, 14 + row * 4, (255, 255, 255, 255))
    c.line([(16, 18), (16, 10)], (255, 255, 255, 255), 2)
    c.line([(16, 18), (10, 23)], (255, 255, 255, 255), 2)
    return c.result()


# Weapon icons, 64 x 32, shown at 64 x 32 in the weapon panel and 32 x 16 in the bar.
# Side views pointing right.

METAL = (200, 205, 215, 255)
DARK = (90, 95, 110, 255)
EDGE = (30, 30, 40, 255)


def grip(c, x, y):
    c.poly([(x, y), (x + 7, y), (x + 4, y + 11), (x - 3, y + 11)], DARK, outline=EDGE)


def w_grapple(c, acc):
    c.rect(8, 12, 34, 20, METAL, outline=EDGE)
    grip(c, 14, 19)
    c.line([(34, 16), (46, 16)], (230, 230, 230, 255), 1.5)
    c.poly([(46, 16), (56, 8), (53, 16), (56, 24)], acc + (255,), outline=EDGE)
    c.line([(50, 16), (58, 16)], acc + (255,), 2)


def w_pistol(c, acc):
    c.poly([(16, 10), (46, 10), (46, 16), (30, 16), (28, 18), (22, 18)], METAL, outline=EDGE)
    grip(c, 20, 17)
    c.rect(44, 11, 48, 14, acc + (255,))


def w_plasmagun(c, acc):
    c.poly([(6, 11), (44, 9), (52, 13), (52, 19), (44, 23), (6, 21)], DARK, outline=EDGE)
    for i in range(3):
        c.ellipse(14 + i * 9, 12, 21 + i * 9, 19, fill=acc + (255,))
    c.rect(52, 14, 60, 18, METAL, outline=EDGE)
    grip(c, 16, 20)


def w_shotgun(c, acc):
    c.rect(18, 10, 60, 14, METAL, outline=EDGE)
    c.rect(24, 14, 50, 18, DARK, outline=EDGE)
    c.poly([(4, 12), (18, 10), (20, 20), (6, 24)], (150, 100, 60, 255), outline=EDGE)
    c.rect(30, 14, 34, 18, acc + (255,))


def w_chaingun(c, acc):
    c.rect(8, 9, 30, 23, DARK, outline=EDGE)
    for y in (10, 14, 18):
        c.rect(30, y, 60, y + 4, METAL, outline=EDGE)
    c.rect(40, 8, 44, 24, DARK, outline=EDGE)
    c.rect(12, 12, 20, 20, acc + (255,))
    grip(c, 14, 22)


def w_grenadelauncher(c, acc):
    c.rect(8, 10, 34, 22, DARK, outline=EDGE)
    c.ellipse(14, 8, 30, 24, fill=METAL, outline=EDGE)
    c.rect(34, 12, 56, 20, METAL, outline=EDGE)
    c.ellipse(18, 12, 26, 20, fill=acc + (255,))
    grip(c, 12, 21)


def w_rocketlauncher(c, acc):
    c.rect(4, 10, 56, 21, (110, 130, 100, 255), outline=EDGE)
    c.rect(56, 8, 61, 23, DARK, outline=EDGE)
    c.poly([(44, 13), (54, 15.5), (44, 18)], acc + (255,))
    c.rect(20, 7, 30, 10, DARK, outline=EDGE)
    grip(c, 22, 21)
    grip(c, 36, 21)


def w_railgun(c, acc):
    c.rect(4, 12, 26, 21, DARK, outline=EDGE)
    c.rect(26, 10, 60, 13, METAL, outline=EDGE)
    c.rect(26, 19, 60, 22, METAL, outline=EDGE)
    c.line([(26, 16), (60, 16)], acc + (255,), 2.5)
    for x in range(30, 58, 6):
        c.rect(x, 9, x + 2, 23, DARK)
    grip(c, 12, 20)


def w_lightninggun(c, acc):
    c.poly([(6, 10), (36, 10), (44, 14), (44, 18), (36, 22), (6, 22)], DARK, outline=EDGE)
    c.ellipse(42, 10, 54, 22, fill=METAL, outline=EDGE)
    c.line([(48, 16), (52, 11), (55, 19), (58, 12), (61, 17)], acc + (255,), 1.5)
    c.line([(12, 16), (17, 12), (22, 19), (27, 12), (32, 16)], acc + (255,), 1.5)
    grip(c, 14, 21)


def w_swarm(c, acc):
    c.rect(6, 9, 44, 23, DARK, outline=EDGE)
    for i in range(3):
        for j in range(2):
            c.ellipse(10 + i * 11, 10 + j * 6.5, 17 + i * 11, 16 + j * 6.5, fill=acc + (255,), outline=EDGE)
    c.poly([(44, 11), (56, 13), (56, 19), (44, 21)], METAL, outline=EDGE)
    grip(c, 18, 22)


def w_magneticgun(c, acc):
    c.rect(6, 12, 32, 20, DARK, outline=EDGE)
    # A horseshoe magnet at the muzzle.
    c.ellipse(32, 6, 56, 26, outline=acc + (255,), width=5)
    c.rect(44, 9, 60, 23, (0, 0, 0, 0))
    c.rect(46, 6, 54, 11, METAL, outline=EDGE)
    c.rect(46, 21, 54, 26, METAL, outline=EDGE)
    grip(c, 12, 19)


DRAWERS = {
    "grapple": w_grapple,
    "pistol": w_pistol,
    "plasmagun": w_plasmagun,
    "shotgun": w_shotgun,
    "chaingun": w_chaingun,
    "grenadelauncher": w_grenadelauncher,
    "rocketlauncher": w_rocketlauncher,
    "railgun": w_railgun,
    "lightninggun": w_lightninggun,
    "swarm": w_swarm,
    "magneticgun": w_magneticgun,
}


def weapon(name, acc):
    c = Canvas(64, 32)
    DRAWERS[name](c, acc)
    return c.result()


def marker():
    """The frame round the selected slot: 40 x 24 design units over a 32 x 16 icon."""
    c = Canvas(64, 32)
    c.rect(1, 1, 63, 31, None, outline=(255, 255, 255, 255), width=3)
    for x0, y0, dx, dy in ((1, 1, 1, 1), (63, 1, -1, 1), (1, 31, 1, -1), (63, 31, -1, -1)):
        c.line([(x0, y0 + 9 * dy), (x0, y0), (x0 + 12 * dx, y0)], (255, 220, 80, 255), 3)
    return c.result()


def main():
    global OUT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        OUT = os.path.abspath(args[1])
    elif args:
        sys.exit("usage: make_hud_images.py [--out DIR]")
    for name, fn in (("health", health), ("armour", armour), ("swarmtimer", swarmtimer), ("quad", quad),
                     ("invincibility", invincibility), ("racetimer", racetimer)):
        save(fn(), name + ".png")
    for name, acc in WEAPONS:
        im = weapon(name, acc)
        save(im, name + ".png")
        save(glow_of(im, acc), name + "_glow.png")
    m = marker()
    save(m, "weaponselected.png")
    save(glow_of(m, (255, 220, 80), spread=1, blur=1.5), "weaponselected_glow.png")


if __name__ == "__main__":
    main()
