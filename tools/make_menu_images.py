#!/usr/bin/env python3
"""Draws the pictures of the menus and the shipped cut-scenes:

  images/defaultgame.png        the load game panel's picture while no save is chosen
  images/debugsmiley.png        one of the faces drifting behind the menus
  images/cutscenes/*.png        the pictures on the shipped cut-scene pages

    python3 tools/make_menu_images.py            # writes into game/data
    python3 tools/make_menu_images.py --out DIR  # writes DIR/images/...

Every picture is 8-bit RGBA. Noise comes from seeded generators and text from
the Vera Bold file of ttf-bitstream-vera, so runs give identical files.
"""
import math
import os
import random
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_menu_images.py needs Pillow: apt-get install python3-pil")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402  (the font, clamping and writing helpers)

bold = gui.bold
clamp = gui.clamp


def save(im, rel):
    gui.OUT = OUT
    gui.save(im, rel)


OUT = gui.OUT


def centred_text(d, box, text, font, fill):
    l, t, r, b = d.textbbox((0, 0), text, font=font)
    x0, y0, x1, y1 = box
    d.text((x0 + (x1 - x0 - (r - l)) / 2 - l, y0 + (y1 - y0 - (b - t)) / 2 - t), text, font=font, fill=fill)


def gradient(size, top, bottom):
    w, h = size
    im = Image.new("RGBA", size)
    px = im.load()
    for y in range(h):
        f = y / max(1, h - 1)
        c = tuple(clamp(top[i] + (bottom[i] - top[i]) * f) for i in range(3))
        for x in range(w):
            px[x, y] = c + (255,)
    return im


def default_game():
    """A dim monitor with a question mark: no save is chosen yet."""
    im = gradient((320, 240), (38, 44, 70), (12, 14, 26))
    d = ImageDraw.Draw(im)
    rng = random.Random(5)
    for _ in range(220):
        x, y = rng.randrange(320), rng.randrange(240)
        v = rng.randrange(60, 140)
        d.point((x, y), fill=(v, v, clamp(v + 30), 255))
    d.rounded_rectangle([70, 40, 250, 170], radius=10, fill=(20, 24, 40, 255), outline=(140, 150, 190, 255), width=3)
    centred_text(d, (70, 40, 250, 170), "?", bold(72), (120, 170, 255, 255))
    d.rectangle([140, 170, 180, 186], fill=(90, 96, 120, 255))
    d.rectangle([110, 186, 210, 194], fill=(110, 116, 140, 255))
    centred_text(d, (0, 200, 320, 236), "No save selected", bold(16), (200, 205, 225, 255))
    save(im, "images/defaultgame.png")


def debug_smiley():
    """A round yellow face on a clear ground."""
    size = 32
    im = Image.new("RGBA", (size * 4, size * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    s = 4
    d.ellipse([2 * s, 2 * s, 30 * s, 30 * s], fill=(255, 214, 40, 255), outline=(150, 100, 0, 255), width=2 * s)
    d.ellipse([10 * s, 9 * s, 13 * s, 14 * s], fill=(40, 30, 10, 255))
    d.ellipse([19 * s, 9 * s, 22 * s, 14 * s], fill=(40, 30, 10, 255))
    d.arc([8 * s, 10 * s, 24 * s, 24 * s], 20, 160, fill=(40, 30, 10, 255), width=2 * s)
    save(im.resize((size, size), Image.LANCZOS), "images/debugsmiley.png")


def rock_wall(size, seed, base):
    rng = random.Random(seed)
    w, h = size
    im = Image.new("RGBA", size)
    px = im.load()
    for y in range(h):
        for x in range(w):
            v = base + rng.uniform(-18, 18)
            px[x, y] = (clamp(v * 0.9), clamp(v * 0.8), clamp(v * 0.7), 255)
    return im.filter(ImageFilter.GaussianBlur(1.2))


def cave_mouth():
    """A cave entrance in a cliff at dusk, the craft hovering before it."""
    w, h = 300, 200
    im = gradient((w, h), (70, 50, 90), (200, 120, 80))
    cliff = rock_wall((w, h), 21, 110)
    mask = Image.new("L", (w, h), 0)
    md = ImageDraw.Draw(mask)
    md.polygon([(0, 60), (60, 30), (140, 40), (220, 20), (300, 50), (300, 200), (0, 200)], fill=255)
    im.paste(cliff, (0, 0), mask)
    d = ImageDraw.Draw(im)
    d.ellipse([110, 90, 210, 200], fill=(8, 6, 10, 255))
    d.polygon([(60, 120), (76, 114), (92, 120), (76, 126)], fill=(200, 210, 230, 255))
    d.ellipse([52, 117, 60, 123], fill=(255, 180, 60, 255))
    save(im, "images/cutscenes/cavemouth.png")


def deep_shaft():
    """Looking down a shaft lit by a glowing crystal."""
    w, h = 300, 200
    im = rock_wall((w, h), 33, 70)
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    for r in range(90, 0, -6):
        a = clamp(120 * (1 - r / 90.0))
        gd.ellipse([150 - r, 140 - r, 150 + r, 140 + r], fill=(80, 200, 255, a))
    im = Image.alpha_composite(im, glow)
    d = ImageDraw.Draw(im)
    d.polygon([(150, 110), (162, 140), (150, 170), (138, 140)], fill=(170, 240, 255, 255), outline=(255, 255, 255, 255))
    d.polygon([(0, 0), (90, 0), (120, 200), (0, 200)], fill=(30, 24, 20, 255))
    d.polygon([(300, 0), (210, 0), (180, 200), (300, 200)], fill=(30, 24, 20, 255))
    save(im, "images/cutscenes/deepshaft.png")


def vault_door():
    """A heavy round door in the deep rock, half open."""
    w, h = 300, 200
    im = rock_wall((w, h), 47, 90)
    d = ImageDraw.Draw(im)
    d.ellipse([70, 20, 230, 180], fill=(60, 64, 72, 255), outline=(170, 175, 190, 255), width=6)
    d.pieslice([70, 20, 230, 180], 300, 60, fill=(10, 10, 14, 255))
    for a in range(0, 360, 45):
        x = 150 + 62 * math.cos(math.radians(a))
        y = 100 + 62 * math.sin(math.radians(a))
        d.ellipse([x - 5, y - 5, x + 5, y + 5], fill=(200, 200, 210, 255))
    save(im, "images/cutscenes/vaultdoor.png")


def main(argv):
    global OUT
    if len(argv) == 3 and argv[1] == "--out":
        OUT = os.path.abspath(argv[2])
    elif len(argv) != 1:
        sys.exit(__doc__)
    default_game()
    debug_smiley()
    cave_mouth()
    deep_shaft()
    vault_door()


if __name__ == "__main__":
    main(sys.argv)
