#!/usr/bin/env python3
"""Draws the wall switch pictures into game/data/images/.

    python3 tools/make_switch_images.py [--out DIR]

switch_off.png shows the switch released (a dark red lamp over a raised lever),
switch_on.png pressed (a bright green lamp, the lever down). Levels name them with
the switch parameters "untriggeredimage" and "triggeredimage". Both are 8-bit RGBA,
32 x 32, drawn from code alone at four times the size and scaled down, so runs give
identical files.
"""
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_switch_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor
SIZE = 32


def switch(pressed):
    n = SIZE * SS
    im = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    s = SS
    # Steel plate with a dark rim and four rivets.
    d.rounded_rectangle((1 * s, 1 * s, 31 * s, 31 * s), radius=4 * s, fill=(60, 64, 72, 255))
    d.rounded_rectangle((3 * s, 3 * s, 29 * s, 29 * s), radius=3 * s, fill=(128, 134, 146, 255))
    for cx, cy in ((6, 6), (26, 6), (6, 26), (26, 26)):
        d.ellipse(((cx - 1.5) * s, (cy - 1.5) * s, (cx + 1.5) * s, (cy + 1.5) * s), fill=(80, 84, 92, 255))
    # Lamp at the top.
    lamp = (90, 255, 110, 255) if pressed else (120, 30, 30, 255)
    glow = (200, 255, 200, 255) if pressed else (170, 70, 70, 255)
    d.ellipse((12 * s, 5 * s, 20 * s, 13 * s), fill=(30, 30, 34, 255))
    d.ellipse((13 * s, 6 * s, 19 * s, 12 * s), fill=lamp)
    d.ellipse((14.5 * s, 7 * s, 16.5 * s, 9 * s), fill=glow)
    # Lever slot and lever: up when released, down when pressed.
    d.rounded_rectangle((14 * s, 15 * s, 18 * s, 28 * s), radius=2 * s, fill=(25, 25, 28, 255))
    knob_y = 25 if pressed else 17
    d.rounded_rectangle((10 * s, (knob_y - 2) * s, 22 * s, (knob_y + 2) * s), radius=2 * s,
                        fill=(230, 190, 40, 255) if pressed else (200, 160, 30, 255), outline=(40, 32, 8, 255),
                        width=s)
    return im.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    out = OUT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        out = os.path.abspath(args[1])
    elif args:
        sys.exit(__doc__)
    os.makedirs(out, exist_ok=True)
    for name, pressed in (("switch_off", False), ("switch_on", True)):
        path = os.path.join(out, name + ".png")
        switch(pressed).save(path, optimize=False)
        print("wrote", os.path.relpath(path, ROOT) if path.startswith(ROOT) else path)


if __name__ == "__main__":
    main()
