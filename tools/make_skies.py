#!/usr/bin/env python3
"""Writes the shipped skies: game/data/sky/*.xml and their pictures in
game/data/images/sky/.

    python3 tools/make_skies.py [--out DIR]

--out writes both into DIR (DIR/sky/*.xml, DIR/images/sky/*.png) instead; the
tests compare that with the committed files.

A sky is drawn relative to the camera: its rectangles hang in a plane 512
units in front of the eye (z 0; larger z is nearer), so the screen reaches
512 units up and down from the centre and 512 times the aspect sideways: 683
at 4:3, 910 at 16:9, 1214 at 21:9 and 1820 at 32:9. Rectangles drawn over each other need rising z, because one drawn at
the depth of an earlier one fails the depth test. Quads with "blendstyle" 1
are additive and must come after the alpha-blended ones. The lens flare's
light sits at "lensflarepos", which is where a sun picture goes. Every corner
attribute is written out, because an absent one takes the text of the one
before it. Pictures are white or grey with their shape in the alpha channel,
tinted by the corner colours; noise is seeded, so every run writes the same
bytes.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402  (the bedrock's colour)

try:
    from PIL import Image
except ImportError:
    # A python3 from pyenv or a venv does not see Debian's python3-pil.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_skies.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "game", "data")
IMG = "data/images/sky/"

# Wide enough for a 4:1 window, tall enough for any.
HALF_W, HALF_H = 2048, 560
# The full-width bands were laid out 2000 units wide; their pictures keep that scale.
BAND_SCALE = HALF_W / 1000.0


def band_uv(s0, s1, t0, t1):
    """Corner texture coordinates of a full-width band whose picture repeats s0..s1 across the
    middle 2000 units: the repeats go on outward, so the middle looks as it always did."""
    mid, half = (s0 + s1) / 2.0, (s1 - s0) / 2.0 * BAND_SCALE
    return ((mid - half, t1), (mid + half, t1), (mid + half, t0), (mid - half, t0))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smooth(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


class Noise:
    """Value noise on a wrapping grid, so pictures made of it tile sideways."""

    def __init__(self, seed, cx, cy):
        rng = random.Random(seed)
        self.cx, self.cy = cx, cy
        self.g = [[rng.random() for _ in range(cx)] for _ in range(cy)]

    def __call__(self, s, t):
        x, y = s * self.cx, t * self.cy
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        r0, r1 = self.g[y0 % self.cy], self.g[(y0 + 1) % self.cy]
        i0, i1 = x0 % self.cx, (x0 + 1) % self.cx
        top = r0[i0] * (1 - fx) + r0[i1] * fx
        bottom = r1[i0] * (1 - fx) + r1[i1] * fx
        return top * (1 - fy) + bottom * fy


def fbm(layers, s, t):
    total, weight = 0.0, 0.0
    for k, n in enumerate(layers):
        w = 0.5 ** k
        total += n(s, t) * w
        weight += w
    return total / weight


def picture(w, h, fn):
    """fn(s, t) -> (grey, alpha) in 0..1, s across, t down from the top row."""
    im = Image.new("RGBA", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            g, a = fn((x + 0.5) / w, (y + 0.5) / h)
            g, a = int(round(255 * clamp01(g))), int(round(255 * clamp01(a)))
            px[x, y] = (g, g, g, a)
    return im


def clouds():
    layers = [Noise(11 + k, 4 * 2 ** k, 2 * 2 ** k) for k in range(4)]

    def fn(s, t):
        v = fbm(layers, s, t)
        # Thicker in the middle band, none at the top and bottom rows.
        band = smooth(0.0, 0.35, t) * (1 - smooth(0.7, 1.0, t))
        return 0.85 + 0.15 * v, smooth(0.45, 0.75, v) * band
    return picture(256, 128, fn)


def streaks():
    layers = [Noise(31 + k, 2 * 2 ** k, 8 * 2 ** k) for k in range(3)]

    def fn(s, t):
        v = fbm(layers, s, t)
        band = smooth(0.05, 0.3, t) * (1 - smooth(0.6, 0.95, t))
        return 1.0, smooth(0.4, 0.8, v) * band * 0.9
    return picture(256, 64, fn)


def sun_glow():
    def fn(s, t):
        r = math.hypot(s - 0.5, t - 0.5) * 2
        core = 1 - smooth(0.18, 0.24, r)
        halo = (1 - clamp01(r)) ** 2.2
        return 1.0, max(core, 0.75 * halo)
    return picture(128, 128, fn)


def moon():
    rng = random.Random(5)
    craters = [(rng.uniform(0.3, 0.7), rng.uniform(0.3, 0.7), rng.uniform(0.03, 0.09)) for _ in range(9)]

    def fn(s, t):
        r = math.hypot(s - 0.5, t - 0.5) * 2
        disc = 1 - smooth(0.6, 0.64, r)
        glow = 0.35 * (1 - clamp01(r)) ** 2
        shade = 0.92
        for cx, cy, cr in craters:
            d = math.hypot(s - cx, t - cy)
            if d < cr:
                shade -= 0.18 * (1 - d / cr)
        # Lit from the upper left.
        shade -= 0.2 * clamp01((s - 0.3) + (t - 0.3))
        return shade if disc > 0.01 else 1.0, max(disc, glow)
    return picture(128, 128, fn)


def stars():
    rng = random.Random(77)
    size = 256
    im = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    px = im.load()
    for _ in range(170):
        x, y = rng.randrange(size), rng.randrange(size)
        b = rng.uniform(0.35, 1.0)
        px[x, y] = (255, 255, 255, int(255 * b))
        if b > 0.85:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[(x + dx) % size, (y + dy) % size] = (255, 255, 255, int(110 * b))
    return im


def skyline():
    """Chimneys, tanks and halls against a glow: grey silhouettes on alpha."""
    rng = random.Random(404)
    w, h = 512, 128
    heights = [0.0] * w
    x = 0
    while x < w:
        width = rng.randint(18, 60)
        top = rng.uniform(0.25, 0.6)
        for i in range(x, min(w, x + width)):
            heights[i] = max(heights[i], top)
        if rng.random() < 0.5:
            cx = x + rng.randint(4, max(5, width - 6))
            for i in range(cx, min(w, cx + 5)):
                heights[i] = max(heights[i], rng.uniform(0.75, 0.92))
        x += width + rng.randint(0, 10)
    im = Image.new("RGBA", (w, h))
    px = im.load()
    for yy in range(h):
        t = 1 - (yy + 0.5) / h
        for xx in range(w):
            inside = t < heights[xx]
            # Lit windows in the halls.
            window = inside and (xx % 9 < 3) and (yy % 11 < 4) and t < heights[xx] - 0.06 and \
                ((xx * 7 + yy * 13) % 5 == 0)
            g = 0.9 if window else 0.12
            px[xx, yy] = (int(255 * g), int(255 * g), int(255 * g), 255 if inside else 0)
    return im


def smog():
    layers = [Noise(91 + k, 3 * 2 ** k, 3 * 2 ** k) for k in range(4)]

    def fn(s, t):
        v = fbm(layers, s, t)
        return 0.8 + 0.2 * v, smooth(0.35, 0.8, v) * 0.8
    return picture(128, 128, fn)


PICTURES = {"clouds.png": clouds, "streaks.png": streaks, "sunglow.png": sun_glow, "moon.png": moon,
            "stars.png": stars, "skyline.png": skyline, "smog.png": smog}


def num(v):
    v = round(v, 3)
    return str(int(v)) if v == int(v) else ("%.3f" % v).rstrip("0").rstrip(".")


def col(c):
    return ",".join(num(v) for v in c)


def rect(x, y, w, h, z, colours, velocities=None, bounds=None, texture=None, uv=None, additive=False,
         clamp=False, glow=0):
    """colours: one (r, g, b, a) or four, corners top-left, top-right, bottom-right,
    bottom-left. bounds: (min, max) of the colour cycling; without velocities the
    colours stand still and the bounds hug them."""
    if not isinstance(colours[0], (tuple, list)):
        colours = [colours] * 4
    velocities = velocities or (0, 0, 0, 0)
    if not isinstance(velocities[0], (tuple, list)):
        velocities = [velocities] * 4
    if bounds is None:
        bounds = (tuple(min(c[i] for c in colours) for i in range(4)), tuple(max(c[i] for c in colours) for i in range(4)))
    uv = uv or ((0, 1), (1, 1), (1, 0), (0, 0))
    a = ['pos="%s,%s,%s"' % (num(x), num(y), num(z)), 'dimension="%s,%s"' % (num(w), num(h)),
         'textured="%s"' % ("true" if texture else "false")]
    if texture:
        a.append('texture="%s"' % (IMG + texture))
        a.append('clamptex="%s"' % ("true" if clamp else "false"))
    a.append('glow="%s" glowsteps="%d"' % ("true" if glow else "false", glow))
    a.append('blendstyle="%d"' % (1 if additive else 0))
    a.append('mincol="%s" maxcol="%s"' % (col(bounds[0]), col(bounds[1])))
    for k, corner in enumerate(("tl", "tr", "br", "bl")):
        a.append('%scol="%s" %scolvel="%s" %stexcoord="%s,%s"' % (corner, col(colours[k]), corner,
                                                                 col(velocities[k]), corner, num(uv[k][0]),
                                                                 num(uv[k][1])))
    return "  <rect " + "\n        ".join(a) + " />"


def gradient(top, bottom, z=0, **kw):
    """The whole backdrop: top colour along the top edge, bottom colour below."""
    return rect(-HALF_W, HALF_H, 2 * HALF_W, 2 * HALF_H, z, [top, top, bottom, bottom], **kw)


def sky_file(comment, rects, particles=(), flare=None):
    root = '<sky'
    if flare:
        pos, colour = flare
        root += ' lensflare="true" lensflarepos="%s" lensflarecolour="%s"' % (col(pos), col(colour))
    lines = ['<?xml version="1.0" ?>', "<!-- %s -->" % comment, root + ">"]
    lines += rects
    for pid, pos in particles:
        lines.append('  <particle id="%s" pos="%s" />' % (pid, col(pos)))
    lines += ["</sky>", ""]
    return "\n".join(lines)


def day():
    sun = (256, 256, 50)
    return sky_file(
        "Clear day: blue above, pale at the horizon, drifting cloud banks, the sun up and right "
        "with its lens flare, pollen in the air.",
        [gradient((40, 100, 205, 255), (175, 210, 240, 255)),
         # Two cloud banks whose whiteness breathes slowly.
         rect(-HALF_W, 120, 2 * HALF_W, 300, 2, (255, 255, 255, 200), (0, 0, 0, -12),
              ((255, 255, 255, 150), (255, 255, 255, 220)), texture="clouds.png", uv=band_uv(0, 4, 0, 1)),
         rect(-HALF_W, -180, 2 * HALF_W, 220, 4, (235, 240, 250, 170), (0, 0, 0, 10),
              ((235, 240, 250, 120), (235, 240, 250, 190)), texture="clouds.png",
              uv=band_uv(0.5, 3.5, 0, 1)),
         rect(sun[0] - 90, sun[1] + 90, 180, 180, 6, (255, 245, 215, 255), texture="sunglow.png", clamp=True,
              additive=True)],
        [("skypollen", (0, 0, 20))],
        flare=(sun, (255, 200, 120, 255)))


def dusk():
    # The whole sky slowly swings between a red and a violet evening.
    top_lo, top_hi = (60, 30, 90, 255), (110, 40, 110, 255)
    low_lo, low_hi = (210, 90, 40, 255), (250, 150, 70, 255)
    return sky_file(
        "Dusk: an evening that swings slowly between red and violet, streaks of cloud, the low sun "
        "glowing on the horizon, warm glints rising.",
        [rect(-HALF_W, HALF_H, 2 * HALF_W, 2 * HALF_H, 0,
              [top_lo, top_hi, low_hi, low_lo],
              [(8, 2, 4, 0), (-8, -2, -4, 0), (-6, -10, -5, 0), (6, 10, 5, 0)]),
         rect(-HALF_W, 40, 2 * HALF_W, 160, 2, (255, 170, 120, 190), (0, 0, 0, 15),
              ((255, 170, 120, 120), (255, 170, 120, 210)), texture="streaks.png",
              uv=band_uv(0, 3, 0, 1)),
         rect(-380, -120, 360, 360, 4, (255, 150, 60, 230), (0, -6, 0, 0),
              ((255, 120, 60, 230), (255, 160, 60, 230)), texture="sunglow.png", clamp=True, additive=True,
              glow=2)],
        [("skyglints", (0, -300, 20))])


def night():
    return sky_file(
        "Night: deep blue to black, a field of stars, the moon, stars twinkling.",
        [gradient((2, 4, 16, 255), (18, 28, 60, 255)),
         rect(-HALF_W, HALF_H, 2 * HALF_W, 2 * HALF_H, 2, (220, 230, 255, 255), (0, 0, 0, -30),
              ((220, 230, 255, 170), (220, 230, 255, 255)), texture="stars.png",
              uv=band_uv(0, 7.8, 0, 4.375)),
         rect(-420, 400, 150, 150, 4, (235, 240, 255, 255), texture="moon.png", clamp=True)],
        [("skystars", (0, 0, 20))])


def cave():
    return sky_file(
        "Works: a smoky brown sky over a skyline of chimneys lit from below by a furnace glow that "
        "flickers, dust drifting across and embers rising.",
        # The furnace glow is in the backdrop's lower corners, flickering against each other.
        [rect(-HALF_W, HALF_H, 2 * HALF_W, 2 * HALF_H, 0,
              [(20, 16, 14, 255), (20, 16, 14, 255), (150, 70, 28, 255), (120, 55, 24, 255)],
              [(0, 0, 0, 0), (0, 0, 0, 0), (-40, -18, -4, 0), (40, 18, 4, 0)],
              ((20, 16, 14, 255), (160, 75, 30, 255))),
         rect(-HALF_W, 20, 2 * HALF_W, 300, 2, (60, 45, 40, 255), texture="skyline.png",
              uv=band_uv(0, 2.5, 0, 1)),
         rect(-HALF_W, HALF_H, 2 * HALF_W, 700, 4, (120, 100, 85, 150), (0, 0, 0, 10),
              ((120, 100, 85, 110), (120, 100, 85, 170)), texture="smog.png",
              uv=band_uv(0, 7.8, 0, 2.7))],
        [("skydust", (0, 0, 20)), ("skyembers", (0, -420, 20))])


def default():
    return sky_file("The plain sky the \"sky\" command shows without a name: grey-blue, a little lighter low down.",
                    [gradient((60, 70, 95, 255), (120, 130, 150, 255))])


def rock():
    # The far colour of the bedrock round the closed levels, so what a window sees past the
    # bedrock is more of the same dark rock.
    far = make_levels.ROCK_FAR
    return sky_file("Rock: the plain dark of solid ground behind the levels closed all round; one "
                    "untextured rectangle and no effects, as it is drawn every frame behind the rock.",
                    [gradient(far, far)])


SKIES = {"day.xml": day, "dusk.xml": dusk, "night.xml": night, "cave.xml": cave, "default.xml": default,
         "rock.xml": rock}


def main():
    out = DATA
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        out = os.path.abspath(args[1])
    elif args:
        sys.exit(__doc__)
    sky_dir = os.path.join(out, "sky")
    img_dir = os.path.join(out, "images", "sky")
    os.makedirs(sky_dir, exist_ok=True)
    os.makedirs(img_dir, exist_ok=True)
    for name, make in sorted(PICTURES.items()):
        make().save(os.path.join(img_dir, name))
    for name, make in sorted(SKIES.items()):
        with open(os.path.join(sky_dir, name), "w", newline="\n") as f:
            f.write(make())
    print("wrote", len(SKIES), "skies and", len(PICTURES), "pictures under", out)


if __name__ == "__main__":
    main()
