#!/usr/bin/env python3
"""Draws the front end's pictures: the menu textures and buttons in
game/data/gui/, the logo and its glow, and the two backgrounds in
game/data/images/ that the menu screen and the cut-scene pages use.

    python3 tools/make_gui_images.py            # writes into game/data
    python3 tools/make_gui_images.py --out DIR  # writes DIR/gui/..., DIR/images/...

Every picture is 8-bit RGBA. Noise comes from seeded generators and text from
the Vera Bold file of ttf-bitstream-vera, so runs give identical files.
"""
import math
import os
import random
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter, ImageFont
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_gui_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VERA_BOLD = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf"
OUT = os.path.join(ROOT, "game", "data")


def bold(size):
    if not os.path.exists(VERA_BOLD):
        sys.exit("missing %s: apt-get install ttf-bitstream-vera" % VERA_BOLD)
    return ImageFont.truetype(VERA_BOLD, size, layout_engine=ImageFont.Layout.BASIC)


def save(im, rel):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    assert im.mode == "RGBA"
    im.save(path, optimize=False)
    print("wrote", rel, "%dx%d" % im.size)


def clamp(v):
    return max(0, min(255, int(v)))


def brushed(size, seed, base, spread):
    """Horizontal streaks: a light metal that the widgets' colours tint. The
    streaks repeat across the picture's width so the texture tiles."""
    rng = random.Random(seed)
    w, h = size
    rows = [rng.uniform(-spread, spread) for _ in range(h)]
    grain = [[rng.uniform(-spread / 3, spread / 3) for _ in range(w)] for _ in range(h)]
    im = Image.new("RGBA", size)
    px = im.load()
    for y in range(h):
        for x in range(w):
            v = clamp(base + rows[y] + grain[y][x])
            px[x, y] = (v, v, v, 255)
    return im


def bg():
    im = brushed((64, 64), 11, 205, 14)
    d = ImageDraw.Draw(im)
    # A faint lighter top row and darker bottom row make stacked bars read as separate.
    d.line([(0, 0), (63, 0)], fill=(235, 235, 235, 255))
    d.line([(0, 63), (63, 63)], fill=(170, 170, 170, 255))
    save(im, "gui/bg.png")


def plain_button(rel, fill, edge, text_fill):
    im = Image.new("RGBA", (32, 32), fill + (255,))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, 31, 31], outline=edge + (255,))
    d.rectangle([1, 1, 30, 30], outline=tuple(clamp(c * 0.8) for c in edge) + (255,))
    font = bold(12)
    box = d.textbbox((0, 0), "?", font=font)
    d.text(((32 - (box[2] - box[0])) / 2 - box[0], (32 - (box[3] - box[1])) / 2 - box[1]), "?", font=font,
           fill=text_fill + (255,))
    save(im, rel)


def disc(size, centre, radius, inner, outer):
    """A round button face, lit from the top-left, anti-aliased 4x4."""
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = im.load()
    cx, cy = centre
    for y in range(size):
        for x in range(size):
            cover = 0
            for sy in range(4):
                for sx in range(4):
                    dx = x + (sx + 0.5) / 4 - cx
                    dy = y + (sy + 0.5) / 4 - cy
                    if dx * dx + dy * dy <= radius * radius:
                        cover += 1
            if not cover:
                continue
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            t = max(0.0, min(1.0, (math.hypot(dx + radius * 0.4, dy + radius * 0.4)) / (radius * 1.6)))
            c = tuple(clamp(inner[i] + (outer[i] - inner[i]) * t) for i in range(3))
            px[x, y] = c + (clamp(255 * cover / 16),)
    return im


def arrow_button(stem, pointing_right):
    # normal, mouse over, pressed
    states = [
        ("", (120, 150, 210), (30, 45, 95), (255, 255, 255), 0),
        ("over", (170, 200, 255), (50, 80, 160), (255, 255, 255), 0),
        ("clicked", (255, 205, 22), (150, 80, 10), (40, 30, 10), 1),
    ]
    for suffix, inner, outer, arrow, shift in states:
        im = disc(32, (16 + shift, 16 + shift), 14.5, inner, outer)
        d = ImageDraw.Draw(im)
        d.ellipse([1 + shift, 1 + shift, 30 + shift, 30 + shift], outline=(10, 15, 30, 255))
        if pointing_right:
            pts = [(12, 9), (23, 16), (12, 23)]
        else:
            pts = [(20, 9), (9, 16), (20, 23)]
        d.polygon([(px + shift, py + shift) for px, py in pts], fill=arrow + (255,))
        save(im, "gui/%s%s.png" % (stem, suffix))


def close_button():
    states = [("", (170, 40, 40)), ("over", (230, 70, 60)), ("clicked", (255, 205, 22))]
    for suffix, face in states:
        im = Image.new("RGBA", (16, 16), face + (255,))
        d = ImageDraw.Draw(im)
        d.rectangle([0, 0, 15, 15], outline=(20, 10, 10, 255))
        d.line([(0, 0), (15, 0)], fill=tuple(clamp(c + 50) for c in face) + (255,))
        d.line([(4, 4), (11, 11)], fill=(255, 255, 255, 255), width=2)
        d.line([(4, 11), (11, 4)], fill=(255, 255, 255, 255), width=2)
        save(im, "gui/butclose%s.png" % suffix)


def logo_mask(size, margin):
    """The word as an alpha mask centred in a picture of the given size, as
    large as fits with the margin left free on every side (room for the glow)."""
    w, h = size
    mask = Image.new("L", size, 0)
    d = ImageDraw.Draw(mask)
    text = "BRONTAVUREX"
    font_size = h
    while True:
        font = bold(font_size)
        box = d.textbbox((0, 0), text, font=font)
        if box[2] - box[0] <= w - 2 * margin and box[3] - box[1] <= h - 2 * margin:
            break
        font_size -= 1
    d.text(((w - (box[2] - box[0])) / 2 - box[0], (h - (box[3] - box[1])) / 2 - box[1]), text, font=font,
           fill=255)
    return mask


def logo():
    # Drawn additively, so the colour is what lights up; alpha stays with the letters.
    w, h = 256, 64
    mask = logo_mask((w, h), 8)
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = im.load()
    m = mask.load()
    for y in range(h):
        t = y / (h - 1)
        # white-hot top fading to the title orange
        c = (255, clamp(240 - 60 * t), clamp(200 - 190 * t))
        for x in range(w):
            if m[x, y]:
                px[x, y] = c + (m[x, y],)
    save(im, "gui/brontavurexlogo.png")

    gw, gh = 512, 128
    big = logo_mask((gw, gh), 16).filter(ImageFilter.MaxFilter(5)).filter(ImageFilter.GaussianBlur(7))
    glow = Image.new("RGBA", (gw, gh), (255, 150, 30, 255))
    glow.putalpha(big)
    save(glow, "gui/brontavurexlogo_glow.png")


def techbase():
    """Metal wall plates with seams and rivets; the menu screen tints it dark blue."""
    size = 256
    im = brushed((size, size), 23, 190, 10)
    d = ImageDraw.Draw(im)
    rng = random.Random(29)
    plate = 64
    for py in range(0, size, plate):
        for px in range(0, size, plate):
            shade = rng.randint(-18, 18)
            # each plate a slightly different brightness
            region = im.crop((px, py, px + plate, py + plate))
            region = region.point(lambda v, s=shade: clamp(v + s))
            region.putalpha(255)
            im.paste(region, (px, py))
            d.line([(px, py), (px + plate - 1, py)], fill=(235, 235, 235, 255))
            d.line([(px, py), (px, py + plate - 1)], fill=(225, 225, 225, 255))
            d.line([(px, py + plate - 1), (px + plate - 1, py + plate - 1)], fill=(95, 95, 95, 255))
            d.line([(px + plate - 1, py), (px + plate - 1, py + plate - 1)], fill=(110, 110, 110, 255))
            for rx, ry in ((5, 5), (plate - 7, 5), (5, plate - 7), (plate - 7, plate - 7)):
                d.ellipse([px + rx, py + ry, px + rx + 2, py + ry + 2], fill=(120, 120, 120, 255))
                d.point((px + rx, py + ry), fill=(245, 245, 245, 255))
    # a vent on one plate and a conduit across two, for some variety
    for i in range(6):
        y = 140 + i * 6
        d.rectangle([76, y, 116, y + 2], fill=(80, 80, 80, 255))
    d.rectangle([0, 28, 127, 33], fill=(150, 150, 150, 255))
    d.line([(0, 28), (127, 28)], fill=(220, 220, 220, 255))
    save(im, "images/techbase.png")


def concrete():
    """Grey concrete with blotches and pits; tiles in both directions."""
    size = 256
    rng = random.Random(41)
    coarse = Image.new("L", (16, 16))
    coarse.putdata([rng.randint(0, 255) for _ in range(256)])
    # wrap-around tiling before the upscale keeps the edges seamless
    tiled = Image.new("L", (48, 48))
    for ty in range(3):
        for tx in range(3):
            tiled.paste(coarse, (tx * 16, ty * 16))
    blotch = tiled.resize((768, 768), Image.BICUBIC).crop((256, 256, 512, 512))
    im = Image.new("RGBA", (size, size))
    px = im.load()
    b = blotch.load()
    for y in range(size):
        for x in range(size):
            v = 140 + (b[x, y] - 128) * 0.18 + rng.uniform(-14, 14)
            if rng.random() < 0.004:
                v -= 45
            v = clamp(v)
            px[x, y] = (v, v, clamp(v - 4), 255)
    save(im, "images/concrete1.png")


def main(argv):
    global OUT
    if len(argv) == 3 and argv[1] == "--out":
        OUT = os.path.abspath(argv[2])
    elif len(argv) != 1:
        sys.exit(__doc__)
    bg()
    plain_button("gui/test.png", (125, 125, 125), (200, 200, 200), (255, 255, 255))
    plain_button("gui/testover.png", (170, 170, 170), (230, 230, 230), (0, 0, 0))
    plain_button("gui/testclicked.png", (64, 131, 255), (170, 200, 255), (255, 255, 255))
    arrow_button("butnext", True)
    arrow_button("butprev", False)
    close_button()
    logo()
    techbase()
    concrete()


if __name__ == "__main__":
    main(sys.argv)
