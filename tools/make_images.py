#!/usr/bin/env python3
"""Draws the engine's own pictures into game/data/images/ and game/data/gui/.

    python3 tools/make_images.py

Every picture is 8-bit RGBA (the texture loader takes only 24 or 32 bits per
pixel) and is drawn from code alone, so runs give identical files.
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
    sys.exit("make_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "game", "data")
VERA_BOLD = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf"


def bold(size):
    if not os.path.exists(VERA_BOLD):
        sys.exit("missing %s: apt-get install ttf-bitstream-vera" % VERA_BOLD)
    return ImageFont.truetype(VERA_BOLD, size, layout_engine=ImageFont.Layout.BASIC)


def layer(size, rgb, mask):
    """A solid colour whose alpha is the mask: no dark fringes at soft edges."""
    im = Image.new("RGBA", size, rgb + (255,))
    im.putalpha(mask)
    return im


def scaled_alpha(mask, factor):
    """Multiplies an alpha mask by factor (0..1)."""
    return mask.point(lambda v: int(v * factor + 0.5))


def save(im, rel):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", os.path.join("game", "data", rel), "%dx%d" % im.size)


def fallback():
    """Magenta/black checker with a white question mark: shows up wherever a
    picture failed to load, tiled or stretched."""
    size, cell = 64, 8
    im = Image.new("RGBA", (size, size), (0, 0, 0, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, size, cell):
        for x in range(0, size, cell):
            if (x // cell + y // cell) % 2 == 0:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(255, 0, 255, 255))
    font = bold(44)
    outline = Image.new("L", (size, size), 0)
    ImageDraw.Draw(outline).text((size // 2, size // 2), "?", fill=255, font=font, anchor="mm",
                                 stroke_width=3, stroke_fill=255)
    mark = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mark).text((size // 2, size // 2), "?", fill=255, font=font, anchor="mm")
    im = Image.alpha_composite(im, layer(im.size, (0, 0, 0), outline))
    im = Image.alpha_composite(im, layer(im.size, (255, 255, 255), mark))
    save(im, "images/fallback.png")


def paused():
    """256x64: PAUSED with a pause sign on a dark translucent plate. The game
    draws it at alpha 150 over the frozen world."""
    w, h = 256, 64
    plate = Image.new("L", (w, h), 0)
    ImageDraw.Draw(plate).rounded_rectangle([1, 3, w - 2, h - 4], radius=12, fill=255)
    border = Image.new("L", (w, h), 0)
    ImageDraw.Draw(border).rounded_rectangle([1, 3, w - 2, h - 4], radius=12, outline=255, width=2)

    ink = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(ink)
    # Pause sign: two bars.
    d.rectangle([20, 18, 28, 45], fill=255)
    d.rectangle([34, 18, 42, 45], fill=255)
    d.text((148, h // 2), "PAUSED", fill=255, font=bold(36), anchor="mm")
    shadow = Image.new("L", (w, h), 0)
    shadow.paste(ink, (2, 2))

    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    im = Image.alpha_composite(im, layer(im.size, (10, 12, 24), scaled_alpha(plate, 0.75)))
    im = Image.alpha_composite(im, layer(im.size, (0, 0, 0), shadow))
    im = Image.alpha_composite(im, layer(im.size, (255, 255, 255), ink))
    im = Image.alpha_composite(im, layer(im.size, (255, 255, 255), scaled_alpha(border, 0.85)))
    save(im, "images/paused.png")


def crosshair():
    """32x32 aiming sprite centred on the mouse: ring, four ticks and a dot,
    white with a dark rim so it reads on light and dark scenery."""
    size, ss = 32, 8  # drawn 8 times larger, then filtered down
    big = size * ss
    c = big / 2

    def shapes(grow):
        m = Image.new("L", (big, big), 0)
        d = ImageDraw.Draw(m)
        g = grow * ss
        r, thick = 7.5 * ss, 1.5 * ss
        d.ellipse([c - r - g, c - r - g, c + r + g, c + r + g], outline=255, width=int(thick + 2 * g))
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            inner, outer, half = 10 * ss, 14.5 * ss, 0.75 * ss
            x0, x1 = sorted((c + dx * inner, c + dx * outer))
            y0, y1 = sorted((c + dy * inner, c + dy * outer))
            if dx == 0:
                x0, x1 = c - half, c + half
            else:
                y0, y1 = c - half, c + half
            d.rectangle([x0 - g, y0 - g, x1 + g, y1 + g], fill=255)
        dot = 1.25 * ss + g
        d.ellipse([c - dot, c - dot, c + dot, c + dot], fill=255)
        return m.resize((size, size), Image.BOX)

    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    im = Image.alpha_composite(im, layer(im.size, (0, 0, 0), scaled_alpha(shapes(1.0), 0.8)))
    im = Image.alpha_composite(im, layer(im.size, (255, 255, 255), shapes(0.0)))
    save(im, "images/crosshair1.png")


# Mouse pointer, tip at the top-left pixel: '#' outline, 'o' fill.
POINTER = [
    "#",
    "##",
    "#o#",
    "#oo#",
    "#ooo#",
    "#oooo#",
    "#ooooo#",
    "#oooooo#",
    "#ooooooo#",
    "#oooooooo#",
    "#ooooooooo#",
    "#oooooo#####",
    "#ooo#oo#",
    "#oo# #oo#",
    "#o#  #oo#",
    "##    #oo#",
    "#     #oo#",
    "       #oo#",
    "       #oo#",
    "        ##",
]


def cursor():
    """16x32 GUI pointer drawn with its top-left corner at the mouse, so the
    tip is the top-left pixel."""
    im = Image.new("RGBA", (16, 32), (0, 0, 0, 0))
    px = im.load()
    for y, row in enumerate(POINTER):
        for x, ch in enumerate(row):
            if ch == "#":
                px[x, y] = (0, 0, 0, 255)
            elif ch == "o":
                px[x, y] = (255, 255, 255, 255)
    # Soft drop shadow, one pixel down and right, under the pointer only.
    shadow = Image.new("L", im.size, 0)
    shadow.paste(im.getchannel("A"), (1, 1))
    base = layer(im.size, (0, 0, 0), scaled_alpha(shadow, 0.35))
    save(Image.alpha_composite(base, im), "gui/mouse3.png")


def playerglow():
    """64x64 soft round glow, white core fading to pale blue at the rim."""
    size = 64
    rim = (140, 210, 255)
    # Transparent texels keep the rim colour so filtering never darkens the edge.
    im = Image.new("RGBA", (size, size), rim + (0,))
    px = im.load()
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / (size / 2.0)
            if r >= 1.0:
                continue
            fall = (1.0 - r) ** 2
            white = max(0.0, 1.0 - r * 2.0)
            rgb = tuple(int(round(b + (255 - b) * white)) for b in rim)
            px[x, y] = rgb + (int(round(255 * fall)),)
    save(im, "images/playerglow.png")


def main():
    fallback()
    paused()
    crosshair()
    cursor()
    playerglow()


if __name__ == "__main__":
    main()
