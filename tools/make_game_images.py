#!/usr/bin/env python3
"""Draws the pictures of the game objects into game/data/images/.

    python3 tools/make_game_images.py [--out DIR]

debugsmiley.tga (the player's body), gib.png (a piece of debris thrown when a
body is blown apart) and cash.png (the cash pickup). --out writes them
somewhere else (the tests compare that with the committed ones).

Every picture is 8-bit RGBA with power-of-two sides, drawn from code alone,
so runs give identical files. Bodies are drawn with alpha blending and
clamped texture coordinates over their whole polygon, so what lies outside
the shape is transparent and keeps the rim colour (no dark fringe when the
texture is filtered). The drawing happens at eight times the size and is
filtered down for smooth edges.
"""
import math
import os
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_game_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
VERA_BOLD = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf"
SS = 8


def bold(size):
    if not os.path.exists(VERA_BOLD):
        sys.exit("missing %s: apt-get install ttf-bitstream-vera" % VERA_BOLD)
    return ImageFont.truetype(VERA_BOLD, size, layout_engine=ImageFont.Layout.BASIC)


def big_mask(size):
    m = Image.new("L", (size * SS, size * SS), 0)
    return m, ImageDraw.Draw(m)


def down(mask, size):
    return mask.resize((size, size), Image.BOX)


def paint(base, rgb, mask):
    """Lays a solid colour through the mask over base."""
    layer = Image.new("RGBA", base.size, rgb + (255,))
    layer.putalpha(mask)
    return Image.alpha_composite(base, layer)


def shape_alpha(im, mask, rim):
    """The picture's alpha becomes the shape; colour outside it is the rim."""
    out = Image.new("RGBA", im.size, rim + (0,))
    out.paste(im, (0, 0), mask)
    out.putalpha(mask)
    return out


def save(im, name):
    assert im.mode == "RGBA"
    path = os.path.join(OUT, name)
    os.makedirs(OUT, exist_ok=True)
    if name.endswith(".tga"):
        # Top-left origin, uncompressed.
        im.save(path, orientation=1)
    else:
        im.save(path, optimize=False)
    shown = os.path.relpath(path, ROOT) if path.startswith(ROOT) else path
    print("wrote", shown, "%dx%d" % im.size)


def smiley():
    """64x64 yellow face with a dark rim: the player's 16 by 16 body. Eyes sit
    high and the grin low, so the face reads the right way up."""
    size = 64
    c = size * SS / 2.0

    disc, d = big_mask(size)
    r = 31 * SS
    d.ellipse([c - r, c - r, c + r, c + r], fill=255)
    face, d = big_mask(size)
    r = 27.5 * SS
    d.ellipse([c - r, c - r, c + r, c + r], fill=255)
    shine, d = big_mask(size)
    d.ellipse([c - 19 * SS, c - 23 * SS, c + 3 * SS, c - 9 * SS], fill=255)

    ink, d = big_mask(size)
    # Grin: the lower half of a thick ring.
    ro, ri = 19 * SS, 14 * SS
    d.pieslice([c - ro, c - ro + 2 * SS, c + ro, c + ro + 2 * SS], 20, 160, fill=255)
    hole, dh = big_mask(size)
    dh.ellipse([c - ri, c - ri - 1 * SS, c + ri, c + ri - 1 * SS], fill=255)
    ink.paste(0, (0, 0), hole.point(lambda v: 255 if v > 127 else 0))
    # Eyes after the cut, which would take their lower halves.
    for ex in (-10, 10):
        d.ellipse([c + (ex - 4) * SS, c - 15 * SS, c + (ex + 4) * SS, c - 3 * SS], fill=255)

    im = Image.new("RGBA", (size, size), (60, 40, 0, 255))
    face_small = down(face, size)
    im = paint(im, (255, 214, 40), face_small)
    # Warmer towards the bottom edge of the face.
    shade = Image.new("L", (size, size), 0)
    px = shade.load()
    for y in range(size):
        for x in range(size):
            t = max(0.0, (y - size * 0.45) / (size * 0.55))
            px[x, y] = int(round(110 * t * t))
    im = paint(im, (235, 120, 10), Image.composite(shade, Image.new("L", (size, size), 0), face_small))
    im = paint(im, (255, 250, 200), down(shine, size).point(lambda v: int(v * 0.55 + 0.5)))
    im = paint(im, (40, 24, 0), down(ink, size))
    return shape_alpha(im, down(disc, size), (60, 40, 0))


def gib():
    """32x32 lumpy chunk of dark red meat with a paler streak; the body is a
    small square, the picture's shape its outline."""
    size = 32
    c = size * SS / 2.0
    lump, d = big_mask(size)
    pts = []
    for k in range(11):
        a = 2 * math.pi * k / 11
        # Fixed bumps, no random numbers: the same file every run.
        rr = 13.0 + 2.2 * math.sin(3 * a + 0.7) + 1.4 * math.cos(5 * a + 0.2)
        pts.append((c + rr * SS * math.cos(a), c + rr * SS * 0.9 * math.sin(a)))
    d.polygon(pts, fill=255)
    core, d = big_mask(size)
    d.ellipse([c - 8 * SS, c - 7 * SS, c + 6 * SS, c + 6 * SS], fill=255)
    streak, d = big_mask(size)
    d.line([(c - 7 * SS, c + 4 * SS), (c - 1 * SS, c - 1 * SS), (c + 7 * SS, c - 3 * SS)], fill=255, width=3 * SS)
    bone, d = big_mask(size)
    d.ellipse([c + 3 * SS, c + 2 * SS, c + 9 * SS, c + 7 * SS], fill=255)

    im = Image.new("RGBA", (size, size), (90, 0, 0, 255))
    im = paint(im, (150, 10, 10), down(core, size))
    im = paint(im, (205, 70, 60), down(streak, size))
    im = paint(im, (235, 215, 190), down(bone, size))
    return shape_alpha(im, down(lump, size), (90, 0, 0))


def cash():
    """32x32 gold coin with a dollar sign, a bright rim and a darker face."""
    size = 32
    c = size * SS / 2.0
    coin, d = big_mask(size)
    d.ellipse([c - 15.5 * SS, c - 15.5 * SS, c + 15.5 * SS, c + 15.5 * SS], fill=255)
    face, d = big_mask(size)
    d.ellipse([c - 12 * SS, c - 12 * SS, c + 12 * SS, c + 12 * SS], fill=255)
    sign, d = big_mask(size)
    d.text((c, c + 1 * SS), "$", fill=255, font=bold(22 * SS), anchor="mm")
    glint, d = big_mask(size)
    d.ellipse([c - 11 * SS, c - 13 * SS, c - 3 * SS, c - 8 * SS], fill=255)

    im = Image.new("RGBA", (size, size), (255, 220, 80, 255))
    im = paint(im, (215, 160, 20), down(face, size))
    im = paint(im, (120, 75, 0), down(sign, size))
    im = paint(im, (255, 250, 210), down(glint, size).point(lambda v: int(v * 0.7 + 0.5)))
    return shape_alpha(im, down(coin, size), (255, 220, 80))


IMAGES = [("debugsmiley.tga", smiley), ("gib.png", gib), ("cash.png", cash)]


def main():
    global OUT
    args = sys.argv[1:]
    if args:
        if len(args) != 2 or args[0] != "--out":
            sys.exit(__doc__)
        OUT = os.path.abspath(args[1])
    for name, draw in IMAGES:
        save(draw(), name)


if __name__ == "__main__":
    main()
