#!/usr/bin/env python3
"""Draws the enemies' pictures into game/data/images/.

    python3 tools/make_enemy_images.py [--out DIR]

Every picture is 64 by 64 RGBA on transparency, drawn from code alone at four times the
size and scaled down, so runs give identical files. Each kind has its own colour and shape;
pictures of higher levels of one kind carry as many pips as their level and a deeper hue:

- the grunts (a helmeted body with a visor) hold their weapon to the right:
  chaingunenemy1 (olive, a rotary barrel), plasmaenemy1-5 (teal to violet, a glowing bolt
  gun), rocketenemy1-2 (red, a launch tube), shotgunenemy1 (brown, two barrels),
  meleeenemy1 (grey, a blade), sniperenemy1 (slate, a long scoped rifle);
- kamikazeenemy1: an orange bomb with hazard stripes and a burning fuse;
- spawnerenemy1: a violet shell with a swirling hatch; egglayerenemy1: a fleshy sac on legs
  with an egg showing;
- bacteria1-4: a green germ that darkens and grows lobes with its level;
- egg1-2, eggcracked1-2: a speckled egg, the cracked ones split with light inside;
- swarmer1-2: a small winged biter, yellow-green at level 1 and red at level 2;
- Turret, TurretSighted: a grey gun dome on a base, its eye dark or lit red once it has seen
  the player; electrotower1, electrotowersighted1: a coil tower, dim or crackling;
- searchlight: a lamp housing; proxygrenade: a flat mine with a red light;
- harddrive, cpu: the machines engineers repair (a drive with platters, a chip with pins);
- engineerenemy: a grunt in overalls with a wrench;
- destroyer1: a squat tank with three barrels; friendly: a blue ally drone;
- blockboss1-3: a stone face that cracks and glows hotter with each damage state;
  bossblock1-3: a block with the mark of the state it hurts (square, circle, triangle);
- ballofdeath: a spiked iron ball.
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
    sys.exit("make_enemy_images.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "data", "images")
SS = 4  # supersampling factor
SIZE = 64
S = SIZE * SS


def canvas():
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def u(v):
    """Picture units (0..64) to supersampled pixels."""
    return v * SS


def iu(v):
    """Line widths and corner radii, which must be whole pixels."""
    return int(round(v * SS))


def box(x0, y0, x1, y1):
    return [u(x0), u(y0), u(x1), u(y1)]


def shade(c, k):
    return tuple(max(0, min(255, int(round(v * k)))) for v in c[:3]) + (255,)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + (255,)


def glow(img, cx, cy, r, colour, blur=3):
    layer = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    ImageDraw.Draw(layer).ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=colour)
    layer = layer.filter(ImageFilter.GaussianBlur(u(blur)))
    return Image.alpha_composite(img, layer)


def pips(d, count, colour=(255, 240, 120, 255)):
    """Level marks along the top edge, centred."""
    if count <= 1:
        return
    gap = 7
    x0 = 32 - (count - 1) * gap / 2.0
    for k in range(count):
        x = x0 + k * gap
        d.ellipse(box(x - 2.6, 1.5, x + 2.6, 6.7), fill=(20, 20, 20, 255))
        d.ellipse(box(x - 1.8, 2.3, x + 1.8, 5.9), fill=colour)


def finish(img):
    return img.resize((SIZE, SIZE), Image.LANCZOS)


# --- grunts ------------------------------------------------------------------

def grunt_body(d, body, visor):
    dark = shade(body, 0.55)
    # Legs, torso, helmet, visor.
    d.rounded_rectangle(box(20, 46, 28, 60), iu(2), fill=dark)
    d.rounded_rectangle(box(34, 46, 42, 60), iu(2), fill=dark)
    d.rounded_rectangle(box(16, 26, 46, 50), iu(6), fill=body, outline=dark, width=iu(1.5))
    d.ellipse(box(19, 8, 43, 32), fill=shade(body, 1.15), outline=dark, width=iu(1.5))
    d.rounded_rectangle(box(24, 16, 42, 23), iu(3), fill=visor)
    d.rounded_rectangle(box(26, 17, 33, 19), iu(1), fill=shade(visor, 1.6))


def weapon(d, kind, metal=(70, 72, 80, 255)):
    dark = shade(metal, 0.6)
    if kind == "chaingun":
        d.rounded_rectangle(box(30, 33, 44, 43), iu(2), fill=metal)
        for y in (34, 37, 40):
            d.rectangle(box(42, y, 62, y + 2.4), fill=shade(metal, 1.4))
        d.rectangle(box(56, 33, 58, 43), fill=dark)
    elif kind == "plasma":
        d.rounded_rectangle(box(30, 33, 50, 42), iu(3), fill=metal)
        d.rectangle(box(48, 35, 56, 40), fill=dark)
    elif kind == "rocket":
        d.rounded_rectangle(box(22, 30, 60, 40), iu(3), fill=(90, 96, 70, 255), outline=dark, width=iu(1))
        d.ellipse(box(55, 30.5, 62, 39.5), fill=(30, 30, 30, 255))
        d.rectangle(box(30, 40, 34, 46), fill=dark)
    elif kind == "shotgun":
        d.rounded_rectangle(box(28, 34, 40, 44), iu(2), fill=(110, 70, 40, 255))
        d.rectangle(box(38, 34, 62, 37), fill=shade(metal, 1.3))
        d.rectangle(box(38, 38.5, 62, 41.5), fill=shade(metal, 1.3))
    elif kind == "melee":
        d.rectangle(box(32, 36, 40, 40), fill=(60, 40, 30, 255))
        d.polygon([(u(40), u(34)), (u(63), u(37)), (u(63), u(39)), (u(40), u(42))], fill=(215, 220, 230, 255))
        d.line([(u(40), u(38)), (u(62), u(38))], fill=(255, 255, 255, 255), width=iu(0.8))
    elif kind == "sniper":
        d.rounded_rectangle(box(24, 35, 40, 42), iu(2), fill=metal)
        d.rectangle(box(38, 36.5, 63, 39), fill=shade(metal, 1.3))
        d.rounded_rectangle(box(30, 29, 44, 34), iu(2), fill=dark)
        d.ellipse(box(41.5, 29.5, 44.5, 33.5), fill=(120, 200, 255, 255))


def grunt(body, visor, kind, level=1, orb=None):
    img, d = canvas()
    grunt_body(d, body, visor)
    weapon(d, kind)
    if orb:
        img = glow(img, 57, 37.5, 4.5 + level * 0.6, orb, blur=2)
        d = ImageDraw.Draw(img)
        d.ellipse(box(54.5, 35, 59.5, 40), fill=shade(orb, 1.3))
    pips(d, level)
    return finish(img)


PLASMA = [(40, 150, 150), (40, 120, 170), (70, 90, 180), (110, 60, 180), (150, 40, 170)]
PLASMA_ORB = [(120, 255, 240), (110, 220, 255), (150, 170, 255), (200, 130, 255), (255, 110, 240)]


# --- the other kinds ---------------------------------------------------------

def kamikaze():
    img, d = canvas()
    body = (235, 130, 30, 255)
    d.ellipse(box(10, 14, 54, 58), fill=body, outline=(120, 50, 10, 255), width=iu(2))
    # Hazard stripes across the belly.
    belly = Image.new("L", (S, S), 0)
    ImageDraw.Draw(belly).ellipse(box(12, 16, 52, 56), fill=255)
    stripes = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    sd = ImageDraw.Draw(stripes)
    for k in range(-4, 6):
        x = 8 + k * 9
        sd.polygon([(u(x), u(40)), (u(x + 4.5), u(40)), (u(x + 9.5), u(50)), (u(x + 5), u(50))], fill=(30, 30, 30, 255))
    img.paste(stripes, (0, 0), Image.composite(stripes, Image.new("RGBA", (S, S)), belly).split()[3])
    d = ImageDraw.Draw(img)
    # Angry eyes and a fuse with its spark.
    d.polygon([(u(20), u(26)), (u(29), u(29)), (u(28), u(33)), (u(20), u(31))], fill=(255, 250, 220, 255))
    d.polygon([(u(44), u(26)), (u(35), u(29)), (u(36), u(33)), (u(44), u(31))], fill=(255, 250, 220, 255))
    d.line([(u(32), u(14)), (u(36), u(8)), (u(42), u(6))], fill=(70, 50, 30, 255), width=iu(2))
    img = glow(img, 43, 5.5, 4.5, (255, 220, 80, 255), blur=1.5)
    return finish(img)


def spawner():
    img, d = canvas()
    body = (120, 60, 160, 255)
    dark = shade(body, 0.5)
    d.rounded_rectangle(box(6, 8, 58, 58), iu(12), fill=body, outline=dark, width=iu(2))
    d.ellipse(box(16, 18, 48, 50), fill=(30, 10, 40, 255), outline=(200, 150, 255, 255), width=iu(1.5))
    for k in range(3):
        a0 = k * 120
        d.arc(box(20, 22, 44, 46), a0, a0 + 80, fill=(220, 170, 255, 255), width=iu(2))
    img = glow(img, 32, 34, 6, (230, 160, 255, 255), blur=3)
    d = ImageDraw.Draw(img)
    d.ellipse(box(8, 10, 14, 16), fill=(255, 230, 120, 255))
    d.ellipse(box(50, 10, 56, 16), fill=(255, 230, 120, 255))
    return finish(img)


def egglayer():
    img, d = canvas()
    flesh = (190, 120, 110, 255)
    dark = shade(flesh, 0.5)
    for x0, x1 in ((12, 6), (24, 20), (40, 44), (52, 58)):
        d.line([(u(x0), u(44)), (u(x1), u(62))], fill=dark, width=iu(3))
    d.ellipse(box(4, 6, 60, 50), fill=flesh, outline=dark, width=iu(2))
    for cx, cy, r in ((18, 18, 4), (46, 16, 3), (40, 36, 3.5), (14, 34, 2.5)):
        d.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=shade(flesh, 0.8))
    # An egg showing through the belly.
    d.ellipse(box(24, 24, 40, 46), fill=(235, 225, 190, 255), outline=(120, 100, 70, 255), width=iu(1))
    d.ellipse(box(22, 10, 28, 16), fill=(20, 20, 20, 255))
    d.ellipse(box(36, 10, 42, 16), fill=(20, 20, 20, 255))
    return finish(img)


GERM = [(120, 210, 80), (90, 190, 70), (60, 160, 70), (40, 120, 60)]


def bacteria(level):
    img, d = canvas()
    body = GERM[level - 1] + (255,)
    dark = shade(body, 0.5)
    lobes = 4 + level
    for k in range(lobes):
        a = 2 * math.pi * k / lobes + 0.3
        cx, cy = 32 + math.cos(a) * (12 + level), 34 + math.sin(a) * (11 + level)
        r = 7 + level * 0.8
        d.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=body, outline=dark, width=iu(1))
    r = 15 + level
    d.ellipse(box(32 - r, 34 - r, 32 + r, 34 + r), fill=body)
    d.ellipse(box(25, 27, 39, 41), fill=shade(body, 0.6))
    d.ellipse(box(29, 30, 34, 35), fill=shade(body, 1.6))
    pips(d, level)
    return finish(img)


EGG = [(235, 225, 185), (170, 195, 225)]


def egg(level, cracked):
    img, d = canvas()
    shell = EGG[level - 1] + (255,)
    dark = shade(shell, 0.55)
    d.ellipse(box(14, 6, 50, 60), fill=shell, outline=dark, width=iu(1.5))
    for cx, cy, r in ((24, 20, 2.5), (38, 16, 1.8), (40, 34, 2.2), (26, 42, 2), (34, 50, 1.6), (20, 32, 1.4)):
        d.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=shade(shell, 0.75))
    if cracked:
        img = glow(img, 32, 30, 8, (255, 230, 120, 255), blur=2.5)
        d = ImageDraw.Draw(img)
        crack = [(22, 14), (28, 22), (25, 28), (33, 34), (30, 40), (38, 46), (36, 52)]
        d.line([(u(x), u(y)) for x, y in crack], fill=(60, 30, 10, 255), width=iu(2), joint="curve")
        d.line([(u(33), u(34)), (u(41), u(30)), (u(46), u(32))], fill=(60, 30, 10, 255), width=iu(1.5))
    pips(d, level)
    return finish(img)


SWARMER = [(190, 220, 60), (230, 60, 50)]


def swarmer(level):
    img, d = canvas()
    body = SWARMER[level - 1] + (255,)
    wing = (230, 240, 255, 150)
    d.ellipse(box(6, 10, 30, 30), fill=wing, outline=(150, 160, 180, 255), width=iu(1))
    d.ellipse(box(34, 10, 58, 30), fill=wing, outline=(150, 160, 180, 255), width=iu(1))
    d.ellipse(box(18, 20, 46, 56), fill=body, outline=shade(body, 0.5), width=iu(1.5))
    for y in (34, 41, 48):
        d.line([(u(20), u(y)), (u(44), u(y))], fill=shade(body, 0.55), width=iu(1.5))
    d.polygon([(u(26), u(52)), (u(32), u(63)), (u(38), u(52))], fill=(40, 30, 30, 255))
    d.ellipse(box(22, 22, 29, 29), fill=(20, 20, 20, 255))
    d.ellipse(box(35, 22, 42, 29), fill=(20, 20, 20, 255))
    pips(d, level)
    return finish(img)


# --- emplacements, machines, bosses and allies ------------------------------

def turret(sighted):
    img, d = canvas()
    metal = (120, 125, 135, 255)
    dark = shade(metal, 0.5)
    d.rounded_rectangle(box(8, 44, 56, 60), iu(4), fill=dark)
    d.pieslice(box(12, 18, 52, 62), 180, 360, fill=metal, outline=dark, width=iu(1.5))
    d.rounded_rectangle(box(2, 30, 30, 37), iu(2), fill=shade(metal, 0.8), outline=dark, width=iu(1))
    eye = (255, 40, 30, 255) if sighted else (60, 20, 20, 255)
    if sighted:
        img = glow(img, 36, 32, 7, (255, 60, 40, 255), blur=2.5)
        d = ImageDraw.Draw(img)
    d.ellipse(box(32, 27, 42, 37), fill=eye, outline=(20, 20, 20, 255), width=iu(1))
    return finish(img)


def electrotower(sighted):
    img, d = canvas()
    metal = (90, 90, 110, 255)
    d.polygon([(u(18), u(62)), (u(46), u(62)), (u(38), u(20)), (u(26), u(20))], fill=metal,
              outline=shade(metal, 0.5))
    for y in range(24, 60, 7):
        d.line([(u(22), u(y)), (u(42), u(y))], fill=(200, 140, 60, 255), width=iu(2))
    core = (255, 120, 255, 255) if sighted else (120, 80, 160, 255)
    img = glow(img, 32, 14, 9 if sighted else 5, core, blur=3)
    d = ImageDraw.Draw(img)
    d.ellipse(box(25, 7, 39, 21), fill=shade(core, 1.1), outline=(40, 30, 60, 255), width=iu(1))
    if sighted:
        for a in range(0, 360, 60):
            x = 32 + math.cos(math.radians(a)) * 14
            y = 14 + math.sin(math.radians(a)) * 11
            d.line([(u(32), u(14)), (u(x), u(y))], fill=(255, 230, 255, 255), width=iu(1))
    return finish(img)


def searchlight():
    img, d = canvas()
    d.rounded_rectangle(box(16, 4, 48, 18), iu(3), fill=(70, 70, 80, 255))
    d.polygon([(u(14), u(18)), (u(50), u(18)), (u(58), u(50)), (u(6), u(50))], fill=(150, 150, 160, 255),
              outline=(60, 60, 70, 255))
    img = glow(img, 32, 52, 10, (255, 250, 200, 255), blur=3)
    d = ImageDraw.Draw(img)
    d.ellipse(box(10, 44, 54, 58), fill=(255, 250, 215, 255), outline=(90, 90, 100, 255), width=iu(1.5))
    return finish(img)


def proxygrenade():
    img, d = canvas()
    d.ellipse(box(6, 34, 58, 58), fill=(70, 80, 60, 255), outline=(30, 35, 25, 255), width=iu(2))
    d.ellipse(box(16, 26, 48, 48), fill=(95, 105, 80, 255), outline=(30, 35, 25, 255), width=iu(1.5))
    img = glow(img, 32, 32, 6, (255, 40, 30, 255), blur=2)
    d = ImageDraw.Draw(img)
    d.ellipse(box(28, 28, 36, 36), fill=(255, 70, 50, 255))
    return finish(img)


def harddrive():
    img, d = canvas()
    d.rounded_rectangle(box(6, 6, 58, 58), iu(5), fill=(150, 155, 165, 255), outline=(60, 62, 70, 255), width=iu(2))
    d.ellipse(box(12, 10, 48, 46), fill=(200, 205, 215, 255), outline=(90, 92, 100, 255), width=iu(1.5))
    d.ellipse(box(26, 24, 34, 32), fill=(90, 92, 100, 255))
    d.line([(u(48), u(50)), (u(32), u(30))], fill=(40, 40, 45, 255), width=iu(2.5))
    d.ellipse(box(48, 50, 54, 56), fill=(80, 255, 120, 255))
    return finish(img)


def cpu():
    img, d = canvas()
    for k in range(6):
        p = 12 + k * 8
        for a, b in ((p, 2), (p, 56)):
            d.rectangle(box(a - 1.5, b, a + 1.5, b + 6), fill=(210, 190, 120, 255))
            d.rectangle(box(b, a - 1.5, b + 6, a + 1.5), fill=(210, 190, 120, 255))
    d.rounded_rectangle(box(8, 8, 56, 56), iu(3), fill=(40, 90, 60, 255), outline=(20, 40, 30, 255), width=iu(1.5))
    d.rectangle(box(20, 20, 44, 44), fill=(170, 175, 185, 255), outline=(80, 80, 90, 255), width=iu(1))
    d.line([(u(24), u(32)), (u(40), u(32))], fill=(60, 60, 70, 255), width=iu(1.5))
    return finish(img)


def engineer():
    img, d = canvas()
    grunt_body(d, (200, 140, 40, 255), (120, 220, 255, 255))
    # A wrench held out to the right.
    d.line([(u(36), u(40)), (u(58), u(30))], fill=(160, 165, 175, 255), width=iu(3))
    d.ellipse(box(53, 24, 63, 34), fill=(160, 165, 175, 255))
    d.ellipse(box(56, 25, 61, 30), fill=(0, 0, 0, 0))
    return finish(img)


def destroyer():
    img, d = canvas()
    body = (90, 40, 40, 255)
    dark = shade(body, 0.5)
    for y in (22, 30, 38):
        d.rectangle(box(36, y, 63, y + 4), fill=(60, 60, 65, 255))
    d.rounded_rectangle(box(4, 16, 44, 50), iu(6), fill=body, outline=dark, width=iu(2))
    d.rounded_rectangle(box(2, 48, 62, 60), iu(6), fill=(40, 40, 45, 255))
    for x in range(8, 60, 9):
        d.ellipse(box(x - 3, 51, x + 3, 57), fill=(100, 100, 110, 255))
    img = glow(img, 18, 28, 4, (255, 200, 40, 255), blur=1.5)
    return finish(img)


def friendly():
    img, d = canvas()
    body = (50, 120, 230, 255)
    d.ellipse(box(4, 22, 24, 34), fill=(200, 230, 255, 160))
    d.ellipse(box(40, 22, 60, 34), fill=(200, 230, 255, 160))
    d.ellipse(box(14, 12, 50, 52), fill=body, outline=shade(body, 0.5), width=iu(2))
    img = glow(img, 32, 30, 7, (150, 255, 255, 255), blur=2)
    d = ImageDraw.Draw(img)
    d.ellipse(box(26, 24, 38, 36), fill=(220, 255, 255, 255))
    d.polygon([(u(32), u(40)), (u(36), u(46)), (u(28), u(46))], fill=(255, 255, 255, 255))
    return finish(img)


def blockboss(state):
    img, d = canvas()
    stone = [(130, 125, 120), (140, 110, 90), (150, 80, 60)][state - 1] + (255,)
    dark = shade(stone, 0.5)
    d.rounded_rectangle(box(2, 2, 62, 62), iu(8), fill=stone, outline=dark, width=iu(2.5))
    eye = [(255, 220, 80, 255), (255, 150, 40, 255), (255, 60, 30, 255)][state - 1]
    for cx in (20, 44):
        img = glow(img, cx, 24, 4 + state, eye, blur=2)
    d = ImageDraw.Draw(img)
    for cx in (20, 44):
        d.rectangle(box(cx - 6, 21, cx + 6, 27), fill=eye)
    d.rectangle(box(18, 42, 46, 48), fill=dark)
    cracks = [[(8, 10), (16, 16), (14, 22)], [(56, 40), (48, 46), (50, 56)], [(30, 4), (34, 14), (28, 18)]]
    for line in cracks[:state]:
        d.line([(u(x), u(y)) for x, y in line], fill=shade(stone, 0.3), width=iu(1.5))
    return finish(img)


def bossblock(kind):
    img, d = canvas()
    colour = [(70, 150, 220), (230, 180, 50), (210, 70, 70)][kind - 1] + (255,)
    d.rounded_rectangle(box(2, 2, 62, 62), iu(4), fill=shade(colour, 0.6), outline=shade(colour, 0.35), width=iu(3))
    mark = shade(colour, 1.35)
    if kind == 1:
        d.rectangle(box(20, 20, 44, 44), fill=mark)
    elif kind == 2:
        d.ellipse(box(18, 18, 46, 46), fill=mark)
    else:
        d.polygon([(u(32), u(16)), (u(48), u(46)), (u(16), u(46))], fill=mark)
    return finish(img)


def ballofdeath():
    img, d = canvas()
    for k in range(12):
        a = 2 * math.pi * k / 12
        tip = (32 + math.cos(a) * 31, 32 + math.sin(a) * 31)
        l = (32 + math.cos(a - 0.2) * 20, 32 + math.sin(a - 0.2) * 20)
        r = (32 + math.cos(a + 0.2) * 20, 32 + math.sin(a + 0.2) * 20)
        d.polygon([(u(tip[0]), u(tip[1])), (u(l[0]), u(l[1])), (u(r[0]), u(r[1]))], fill=(170, 170, 180, 255))
    d.ellipse(box(10, 10, 54, 54), fill=(60, 60, 70, 255), outline=(20, 20, 25, 255), width=iu(2))
    d.ellipse(box(18, 16, 30, 26), fill=(130, 130, 145, 255))
    return finish(img)


def machine_pictures():
    out = {
        "Turret.png": turret(False), "TurretSighted.png": turret(True),
        "electrotower1.png": electrotower(False), "electrotowersighted1.png": electrotower(True),
        "searchlight.png": searchlight(), "proxygrenade.png": proxygrenade(),
        "harddrive.png": harddrive(), "cpu.png": cpu(), "engineerenemy.png": engineer(),
        "destroyer1.png": destroyer(), "friendly.png": friendly(), "ballofdeath.png": ballofdeath(),
    }
    for n in (1, 2, 3):
        out["blockboss%d.png" % n] = blockboss(n)
        out["bossblock%d.png" % n] = bossblock(n)
    return out


def pictures():
    out = {
        "chaingunenemy1.png": grunt((110, 120, 60, 255), (250, 210, 60, 255), "chaingun"),
        "shotgunenemy1.png": grunt((130, 90, 60, 255), (255, 160, 80, 255), "shotgun"),
        "meleeenemy1.png": grunt((130, 130, 135, 255), (230, 60, 60, 255), "melee"),
        "sniperenemy1.png": grunt((60, 70, 90, 255), (255, 40, 40, 255), "sniper"),
        "kamikazeenemy1.png": kamikaze(),
        "spawnerenemy1.png": spawner(),
        "egglayerenemy1.png": egglayer(),
    }
    for n in range(1, 6):
        body = PLASMA[n - 1] + (255,)
        orb = PLASMA_ORB[n - 1] + (255,)
        out["plasmaenemy%d.png" % n] = grunt(body, orb, "plasma", n, orb)
    for n, body in ((1, (180, 50, 40, 255)), (2, (120, 25, 35, 255))):
        out["rocketenemy%d.png" % n] = grunt(body, (255, 200, 90, 255), "rocket", n)
    for n in range(1, 5):
        out["bacteria%d.png" % n] = bacteria(n)
    for n in (1, 2):
        out["egg%d.png" % n] = egg(n, False)
        out["eggcracked%d.png" % n] = egg(n, True)
        out["swarmer%d.png" % n] = swarmer(n)
    out.update(machine_pictures())
    return out


def main(argv):
    out = OUT
    if len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        sys.exit(__doc__)
    os.makedirs(out, exist_ok=True)
    for name, img in sorted(pictures().items()):
        path = os.path.join(out, name)
        img.save(path)
        print(path)


if __name__ == "__main__":
    main(sys.argv)
