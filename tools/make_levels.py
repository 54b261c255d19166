#!/usr/bin/env python3
"""Writes the shipped levels into game/maps/.

    python3 tools/make_levels.py [--out DIR]        # test.xml, cave.xml, big.xml, corridor.xml, outpost.xml,
                                                    # hazards.xml, bunker.xml, serverroom.xml, blockarena.xml,
                                                    # tankyard.xml
    python3 tools/make_levels.py --preview DIR      # also a PNG of each level in DIR
    python3 tools/make_levels.py --out DIR --waves DIR2   # the wave files into DIR2 too

Without --out the wave files the levels use go to game/data/waves/ as well;
with --out only when --waves names a directory.

test.xml is the room the "map" command loads without an argument, cave.xml a
small cave of irregular rock, big.xml a long level of a few thousand polygons
for the benchmarks, corridor.xml a short corridor with two grunts, outpost.xml
a corridor of gates, switches, triggers and teleporters with an exit to the
cave, hazards.xml a hall of liquids, hazards and races; bunker.xml,
serverroom.xml, blockarena.xml and tankyard.xml hold the emplacements, machines, bosses and
the allied fighter, and lead from one to the next (bunker, server room, tank yard, block arena). --out writes the levels somewhere else (the tests compare
that with the committed ones); --preview draws each level with its textures
(needs Debian's python3-pil) for checking by eye.

Every object is one convex counter-clockwise polygon in world units (y up; the
player is 16 by 16). Level geometry is a plain body ("default") of mass 0;
textures repeat with world-aligned coordinates, so neighbouring pieces of one
material join without seams. Each level has one spawn point marked as the
start point, its square the player's, one unit above the ground; cave.xml also
has the spawn point "eastledge", which only a level change naming it uses. The
numbers come from seeded generators, so every run writes the same files.
"""
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "maps")
WAVES_OUT = os.path.join(ROOT, "game", "data", "waves")
TEX = "data/images/levels/"

# The collision's axis table holds 32 axes for both polygons of a pair.
MAX_CORNERS = 8

# The camera sees 256 units above and below the player and 256 times the window's aspect to
# either side (341 at 4:3, 455 at 16:9, 1024 at 4:1). Round a closed room the textured slabs
# stay thin; past them lies bedrock out to that reach, untextured so that it costs little to
# draw (screens of textured slabs cost a software renderer much of its frame rate), fading
# over ROCK_FADE units from the slabs' tone to ROCK_FAR, the colour of the "rock" sky behind
# (tools/make_skies.py), so a window wider than 4:1 sees no edge either.
REACH_X, REACH_Y = 1024, 288
ROCK_FADE = 128
ROCK_NEAR = (66, 62, 58, 255)
ROCK_FAR = (20, 18, 17, 255)
# The sky of a level closed all round: never seen past the bedrock, and cheap to draw.
ROCK_SKY = "rock"


def fmt(v):
    v = round(v, 4)
    if v == int(v):
        return str(int(v))
    return ("%.4f" % v).rstrip("0").rstrip(".")


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def area(pts):
    return 0.5 * sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
                     for i in range(len(pts)))


def tidy(pts):
    """Drops repeated corners and corners on a straight line, so every edge has
    length and every turn is a real one."""
    pts = [(round(x, 2), round(y, 2)) for x, y in pts]
    changed = True
    while changed and len(pts) > 3:
        changed = False
        for i in range(len(pts)):
            a, b, c = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
            if math.hypot(b[0] - a[0], b[1] - a[1]) < 0.5 or abs(cross(a, b, c)) < 0.5:
                del pts[i]
                changed = True
                break
    return pts


def convex_problem(pts):
    if len(pts) < 3:
        return "fewer than three corners"
    if len(pts) > MAX_CORNERS:
        return "more than %d corners" % MAX_CORNERS
    if area(pts) < 1.0:
        return "clockwise or no area"
    for i in range(len(pts)):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
        if cross(a, b, c) <= 0.0:
            return "not convex at corner %d" % i
    return None


def hull(points):
    """Convex hull, counter-clockwise, starting at the lowest-leftmost point."""
    pts = sorted(set(points))
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def clamp255(v):
    return max(0, min(255, int(round(v))))


class Poly:
    def __init__(self, type, idname, pts, texture, scale, origin, colours, solid, visible, z, params, uv,
                 mass=0.0, targets=""):
        self.type, self.idname, self.pts = type, idname, pts
        self.texture, self.scale, self.origin = texture, scale, origin
        self.colours, self.solid, self.visible, self.z = colours, solid, visible, z
        self.params, self.uv = params, uv
        self.mass, self.targets = mass, targets


def texture_path(texture):
    """Level textures by file name; other pictures (switches) by their path under game/."""
    return texture if texture.startswith("data/") else TEX + texture


class Level:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.counts = {}

    def add(self, prefix, pts, texture=None, scale=128.0, origin=None, colour=(255, 255, 255, 255),
            solid=True, visible=True, z=0.0, type="default", params=None, uv=None, idname=None, mass=0.0,
            targets=""):
        """One object. colour is a tuple or a function of the corner; uv, when
        given, overrides the world-aligned texture coordinates; idname, when
        given, is used as it is instead of one made from the prefix; targets is
        the comma-separated id names the object triggers; mass above 0 makes it
        movable."""
        pts = tidy(pts)
        problem = convex_problem(pts)
        if problem:
            raise ValueError("%s %s: %s: %s" % (self.name, prefix, problem, pts))
        n = self.counts.get(prefix, 0)
        self.counts[prefix] = n + 1
        if idname is None:
            idname = prefix if n == 0 and prefix in ("floor", "ceiling", "start") else "%s%d" % (prefix, n + 1)
        colours = [tuple(colour(p)) if callable(colour) else tuple(colour) for p in pts]
        self.objects.append(Poly(type, idname, pts, texture, scale, origin, colours, solid, visible, z,
                                 params or {}, uv, mass, targets))

    def spawn(self, x, ground):
        """Spawn point for the player's 16 by 16 body standing at x on ground."""
        self.add("start", rect(x - 8, ground + 1, x + 8, ground + 17), colour=(80, 255, 80, 160),
                 solid=False, visible=False, type="spawnpoint", params={"startpoint": "true"})

    def named_spawn(self, name, x, ground):
        """A spawn point that is used only when a level change asks for it by
        name: not a start point."""
        self.add("spawn", rect(x - 8, ground + 1, x + 8, ground + 17), colour=(80, 160, 255, 160),
                 solid=False, visible=False, type="spawnpoint", params={"startpoint": "false"}, idname=name)

    def sky(self, skies, initial, x, y):
        """The level's skies: an invisible marker that loads them at level start."""
        self.add("skyinfo", rect(x, y, x + 16, y + 16), colour=(120, 180, 255, 160), solid=False, visible=False,
                 type="skyinfo", params={"skies": ",".join(skies), "initialsky": initial}, idname="skyinfo")

    def sky_transition(self, sky, x, bottom, top, width=16):
        """An invisible strip from bottom to top that shows `sky` when the player passes it."""
        self.add("skytransition", rect(x, bottom, x + width, top), colour=(120, 180, 255, 120), solid=False,
                 visible=False, type="skytransition", params={"sky": sky})

    def texcoords(self, o):
        if o.uv is not None:
            return o.uv
        ox, oy = o.origin if o.origin else (0.0, 0.0)
        uv = [((x - ox) / o.scale, (y - oy) / o.scale) for x, y in o.pts]
        if o.origin is None:
            # Whole repeats off, so the numbers stay small; the picture does not move.
            du = math.floor(min(u for u, _ in uv))
            dv = math.floor(min(v for _, v in uv))
            uv = [(u - du, v - dv) for u, v in uv]
        return uv

    def xml(self):
        lines = ['<?xml version="1.0" ?>', '<Level name="%s">' % self.name, "    <Objects>"]
        for o in self.objects:
            lines.append('        <P type="%s" idname="%s">' % (o.type, o.idname))
            # Details are scenery, not entities: saves leave them to the level file.
            entity = ' entity="false"' if o.type == "detail" else ""
            lines.append('            <params targets="%s" solid="%s"%s outlined="false" outlinecolour="0,0,0,255" '
                         'outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" '
                         'texture="%s" textured="%s" visible="%s" z-shift="%s" mass="%s" />'
                         % (o.targets, "true" if o.solid else "false", entity,
                            texture_path(o.texture) if o.texture else "",
                            "true" if o.texture else "false", "true" if o.visible else "false", fmt(o.z),
                            fmt(o.mass)))
            lines.append("            <verts>")
            uv = self.texcoords(o) if o.texture else None
            for i, (x, y) in enumerate(o.pts):
                c = ",".join(str(clamp255(v)) for v in o.colours[i])
                t = ' texcoords="%s,%s"' % (fmt(uv[i][0]), fmt(uv[i][1])) if uv else ""
                lines.append('                <v origin="%s,%s,0" colour="%s"%s />' % (fmt(x), fmt(y), c, t))
            lines.append("            </verts>")
            if o.params:
                lines.append("            <attributes>")
                for k in sorted(o.params):
                    lines.append('                <a name="%s" value="%s" />' % (k, o.params[k]))
                lines.append("            </attributes>")
            lines.append("        </P>")
        lines += ["    </Objects>", "</Level>", ""]
        return "\n".join(lines)


def bedrock(level, x0, y0, x1, y1, near=ROCK_NEAR):
    """Fills the view round the rectangle x0..x1, y0..y1 (the outer faces of a room's slabs)
    with bedrock: a ring that fades from near to ROCK_FAR, then a ring of ROCK_FAR out to the
    camera's reach. Each ring is four pieces mitred at the corners, so no two overlap."""
    def grow(r, dx, dy):
        return (r[0] - dx, r[1] - dy, r[2] + dx, r[3] + dy)

    def ring(a, b, inner, outer):
        def colour(p):
            on_a = a[0] <= p[0] <= a[2] and a[1] <= p[1] <= a[3]
            return inner if on_a else outer
        ax0, ay0, ax1, ay1 = a
        bx0, by0, bx1, by1 = b
        for pts in ([(bx0, by0), (bx1, by0), (ax1, ay0), (ax0, ay0)],
                    [(ax1, ay0), (bx1, by0), (bx1, by1), (ax1, ay1)],
                    [(ax0, ay1), (ax1, ay1), (bx1, by1), (bx0, by1)],
                    [(bx0, by0), (ax0, ay0), (ax0, ay1), (bx0, by1)]):
            level.add("bedrock", pts, solid=False, colour=colour)

    room = (x0, y0, x1, y1)
    fade = grow(room, ROCK_FADE, ROCK_FADE)
    ring(room, fade, near, ROCK_FAR)
    ring(fade, grow(room, REACH_X, REACH_Y), ROCK_FAR, ROCK_FAR)


def bedrock_below(level, x0, x1, y, near=ROCK_NEAR):
    """Bedrock under a room that stands in the open: from x0 to x1 below the height y, fading
    from near to ROCK_FAR, then ROCK_FAR down to the camera's reach."""
    level.add("bedrock", rect(x0, y - ROCK_FADE, x1, y), solid=False,
              colour=lambda p: near if p[1] >= y else ROCK_FAR)
    level.add("bedrock", rect(x0, y - REACH_Y, x1, y - ROCK_FADE), solid=False, colour=ROCK_FAR)


def moss_strip(level, a, b, below=3.0, above=13.0, z=0.05):
    """Grass fringe along the top edge a-b of ground (a left of b), not solid."""
    (xa, ya), (xb, yb) = a, b
    pts = [(xa, ya - below), (xb, yb - below), (xb, yb + above), (xa, ya + above)]
    # 64 units across a repeat, the picture's height over the strip.
    uv = [(xa / 64.0, 0.0), (xb / 64.0, 0.0), (xb / 64.0, 1.0), (xa / 64.0, 1.0)]
    shift = math.floor(xa / 64.0)
    uv = [(u - shift, v) for u, v in uv]
    level.add("moss", pts, "grass.png", solid=False, z=z, uv=uv)


# --- test.xml: a small room -------------------------------------------------

def make_test():
    L = Level("test")
    W, H = 1024, 512

    def wall_shade(p):
        # A little darker towards the ceiling.
        k = 1.0 - 0.35 * max(0.0, min(1.0, p[1] / H))
        return (235 * k, 230 * k, 225 * k, 255)

    L.add("backdrop", rect(0, 0, W, H), "panels.png", 256.0, solid=False, z=-2,
          colour=lambda p: (200 - 60 * p[1] / H, 205 - 60 * p[1] / H, 215 - 50 * p[1] / H, 255))
    # The room stands on the ground under its sky, which shows past its walls and roof.
    L.add("floor", rect(-REACH_X, -32, W + REACH_X, 0), "concrete.png", 256.0)
    L.add("ceiling", rect(-32, H, W + 32, H + 32), "concrete.png", 256.0, colour=(170, 170, 170, 255))
    L.add("wall", rect(-32, 0, 0, H), "bricks.png", 128.0, colour=wall_shade)
    L.add("wall", rect(W, 0, W + 32, H), "bricks.png", 128.0, colour=wall_shade)
    bedrock_below(L, -REACH_X, W + REACH_X, -32)

    # A mound with a slope each side, then steps of platforms a jump apart.
    L.add("ramp", [(128, 0), (416, 0), (352, 40), (192, 40)], "concrete.png", 256.0, colour=(215, 210, 200, 255))
    for x0, top in ((368, 64), (496, 88), (624, 112)):
        L.add("platform", rect(x0, top - 12, x0 + 96, top), "metal.png", 64.0)
        L.add("lip", rect(x0, top - 16, x0 + 96, top - 12), "hazard.png", 32.0)
    # A slope up into the right-hand corner and a tilted board in the air.
    L.add("ramp", [(832, 0), (W, 0), (W, 120)], "concrete.png", 256.0, colour=(215, 210, 200, 255))
    L.add("platform", [(560, 200), (720, 240), (720, 256), (560, 216)], "metal.png", 64.0)
    # Ledges from both walls.
    L.add("ledge", rect(0, 200, 176, 216), "metal.png", 64.0)
    L.add("ledge", [(0, 320), (240, 320), (240, 336), (0, 352)], "bricks.png", 128.0, colour=wall_shade)
    L.add("ledge", rect(816, 280, W, 296), "metal.png", 64.0)
    # Crates by the left wall, each showing one whole face of the picture.
    for x0, y0 in ((24, 0), (56, 0), (36, 32)):
        L.add("crate", rect(x0, y0, x0 + 32, y0 + 32), "crate.png", 32.0, origin=(x0, y0))

    L.spawn(112, 0)
    L.sky(["day"], "day", 160, 400)
    # The way on, on the floor before the right-hand slope: the proving ground's adventure
    # goes on at the outpost.
    L.add("exit", rect(760, 0, 800, 96), "panels.png", 64.0, origin=(760, 0), z=0.1, solid=False,
          colour=(120, 255, 140, 255), type="levelchange", idname="exit",
          params={"leveltarget": "outpost", "targetspawn": "start"})
    L.add("sign", rect(756, 104, 804, 124), solid=False, z=0.1, type="textbody", idname="exitsign",
          params={"text": "EXIT", "size": "14"})
    return L


# --- cave.xml: a small cave ----------------------------------------------------

def profile(rng, controls, step_min, step_max, jitter, calm):
    """Heights at column edges: the control points smoothly joined, columns of
    random width, small random bumps except within calm of either end (where
    the walls stand)."""
    xs = [controls[0][0]]
    while xs[-1] < controls[-1][0]:
        xs.append(min(controls[-1][0], xs[-1] + rng.randint(step_min, step_max)))
    if controls[-1][0] - xs[-2] < step_min:
        del xs[-2]
    out = []
    for i, x in enumerate(xs):
        for j in range(len(controls) - 1):
            (xa, ya), (xb, yb) = controls[j], controls[j + 1]
            if xa <= x <= xb:
                t = (x - xa) / float(xb - xa)
                t = t * t * (3 - 2 * t)
                y = ya + (yb - ya) * t
                break
        if controls[0][0] + calm < x < controls[-1][0] - calm:
            y += rng.uniform(-jitter, jitter)
        out.append((x, round(y)))
    return out


def slab(rng, x0, x1, top, depth, lean=0.0):
    """A rock ledge: flat top from x0 to x1 (rising by lean), a ragged
    underside, convex."""
    pts = [(x0, top), (x1, top + lean)]
    for k in range(4):
        x = x0 + (x1 - x0) * (0.12 + 0.76 * (k + rng.random()) / 4.0)
        pts.append((round(x), round(top - depth * (0.45 + 0.55 * rng.random()))))
    return hull(pts)


def boulder(rng, cx, cy, r):
    pts = []
    for k in range(7):
        a = 2 * math.pi * (k + 0.3 * rng.random()) / 7
        rr = r * (0.75 + 0.25 * rng.random())
        pts.append((round(cx + rr * math.cos(a)), round(cy + rr * 0.8 * math.sin(a))))
    return hull(pts)


def make_cave():
    L = Level("cave")
    rng = random.Random(2024)
    W = 2560
    LEFT, RIGHT, BOTTOM, TOP = -192, W + 192, -320, 960

    def shade(p, back=False):
        x, y = p
        # Cold and dark down low, a warm glow from the pit, a green tinge by the moss.
        depth = max(0.0, min(1.0, (y + 140) / 600.0))
        r, g, b = 120 + 110 * depth, 125 + 100 * depth, 150 + 70 * depth
        glow = math.exp(-((x - 1440) ** 2 + (y + 130) ** 2) / (2 * 170.0 ** 2))
        r, g, b = r + 140 * glow, g + 50 * glow, b - 60 * glow
        green = math.exp(-((x - 560) ** 2 + (y - 40) ** 2) / (2 * 220.0 ** 2))
        r, g, b = r - 30 * green, g + 30 * green, b - 20 * green
        k = 0.8 if back else 1.0
        return (r * k, g * k, b * k, 255)

    floor = profile(rng, [(LEFT, 0), (120, 0), (320, 24), (480, -8), (640, 40), (760, 96), (880, 116),
                          (1000, 72), (1120, 20), (1260, -70), (1380, -110), (1500, -104), (1620, -40),
                          (1760, 30), (1900, 64), (2040, 40), (2200, 16), (2440, 0), (RIGHT, 0)],
                    40, 88, 7, 320)
    ceiling = profile(rng, [(LEFT, 620), (120, 620), (300, 580), (480, 660), (640, 560), (840, 520),
                            (1020, 600), (1200, 700), (1400, 640), (1600, 520), (1800, 560), (2000, 660),
                            (2200, 600), (2440, 610), (RIGHT, 610)], 48, 96, 12, 320)

    # Backdrop far behind the rock.
    for x0 in range(LEFT, RIGHT, 512):
        for y0 in range(-256, TOP, 512):
            L.add("back", rect(x0, y0, min(x0 + 512, RIGHT), min(y0 + 512, TOP)), "rockdark.png", 256.0,
                  solid=False, z=-4, colour=lambda p: shade(p, True))

    for (xa, ya), (xb, yb) in zip(floor, floor[1:]):
        L.add("rock", [(xa, BOTTOM), (xb, BOTTOM), (xb, yb), (xa, ya)], "rock.png", 256.0, colour=shade)
        if 0 <= xa and xb <= W and abs(yb - ya) < 0.7 * (xb - xa) and not (1240 < xa < 1640):
            moss_strip(L, (xa, ya), (xb, yb))
    for (xa, ya), (xb, yb) in zip(ceiling, ceiling[1:]):
        L.add("rock", [(xa, ya), (xb, yb), (xb, TOP), (xa, TOP)], "rock.png", 256.0, colour=shade)

    # Irregular walls at both ends, standing on the flat end columns and meeting
    # the flat end of the ceiling.
    f0, c0 = floor[0][1], ceiling[0][1]
    ys = list(range(f0, c0, 64)) + [c0]
    gx = [0] + [rng.randint(-36, 28) for _ in ys[1:-1]] + [0]
    for k in range(len(ys) - 1):
        L.add("wall", [(LEFT, ys[k]), (gx[k], ys[k]), (gx[k + 1], ys[k + 1]), (LEFT, ys[k + 1])],
              "rock.png", 256.0, colour=shade)
    f1, c1 = floor[-1][1], ceiling[-1][1]
    ys = list(range(f1, c1, 64)) + [c1]
    gx = [W] + [W + rng.randint(-28, 36) for _ in ys[1:-1]] + [W]
    for k in range(len(ys) - 1):
        L.add("wall", [(gx[k], ys[k]), (RIGHT, ys[k]), (RIGHT, ys[k + 1]), (gx[k + 1], ys[k + 1])],
              "rock.png", 256.0, colour=shade)

    # Stalactites just into the ceiling, drawn over it.
    def ceiling_at(x):
        for (xa, ya), (xb, yb) in zip(ceiling, ceiling[1:]):
            if xa <= x <= xb:
                return ya + (yb - ya) * (x - xa) / float(xb - xa)
    for x in (260, 520, 700, 930, 1150, 1330, 1560, 1700, 1980, 2260):
        half, length = rng.randint(10, 22), rng.randint(40, 110)
        c = ceiling_at(x)
        top = max(ceiling_at(x - half), ceiling_at(x + half)) + 2
        L.add("stalactite", [(x - half, top), (x, round(c - length)), (x + half, top)], "rock.png", 256.0,
              colour=shade, z=0.01)

    # Ledges from the walls and in the air; boulders on the floor.
    ledges = [(-60, 200, 220, 26, 2), (520, 690, 300, 30, -4), (1090, 1250, 360, 34, 3), (1370, 1500, 170, 22, 0),
              (1880, 2020, 300, 28, -3), (2320, W + 60, 250, 30, 0)]
    for x0, x1, top, depth, lean in ledges:
        pts = slab(rng, x0, x1, top, depth, lean)
        L.add("ledge", pts, "rock.png", 256.0, colour=shade, z=0.01)
        moss_strip(L, (x0 + 4, top + lean * 4 / (x1 - x0)), (x1 - 4, top + lean - lean * 4 / (x1 - x0)), z=0.06)
    for cx, r in ((420, 30), (1700, 38), (2120, 22)):
        ground = min(y for x, y in floor if abs(x - cx) < r + 90)
        L.add("boulder", boulder(rng, cx, ground + r * 0.5, r), "rock.png", 256.0, colour=shade, z=0.01)

    L.spawn(80, 0)
    # On the flat ledge out of the right-hand wall, far from the start, for level changes
    # that name it.
    L.named_spawn("eastledge", 2440, 250)
    # The works sky in the west, night over the east; walking back restores the works.
    L.sky(["cave", "night"], "cave", 40, 300)
    L.sky_transition("cave", 900, BOTTOM, TOP)
    L.sky_transition("night", 1180, BOTTOM, TOP)
    # The way down to the vault, on the floor under the east ledge: a cut-scene, then big.
    ground = max(y for x, y in floor if 2320 <= x <= 2380) + 1
    L.add("exit", rect(2330, ground, 2370, ground + 96), "panels.png", 64.0, origin=(2330, 0), z=0.1, solid=False,
          colour=(120, 255, 140, 255), type="levelchange", idname="vaultexit",
          params={"iscutscene": "true", "cutscene": "data/cutscenes/cave_to_vault.xml", "leveltarget": "big"})
    L.add("sign", rect(2326, ground + 104, 2374, ground + 124), solid=False, z=0.1, type="textbody",
          idname="vaultsign", params={"text": "VAULT", "size": "14"})
    # The cave opens onto its sky at both ends, but under its rock lies more rock: from the
    # pit's floor the camera looks below the rock's bottom.
    bedrock_below(L, LEFT, RIGHT, BOTTOM, near=(62, 60, 66, 255))
    return L


# --- big.xml: a long level for the benchmarks ------------------------------------

def make_big():
    L = Level("big")
    rng = random.Random(777)
    W, COL, BOTTOM = 16384, 32, -384
    pillars = list(range(640, W - 400, 512))

    def raw(x):
        return (90 * math.sin(x / 700.0) + 50 * math.sin(x / 233.0 + 1.3) + 24 * math.sin(x / 91.0 + 0.4)
                + 120 * math.sin(x / 2900.0 + 2.0))

    def height(x):
        # Level ground under the start and around each pillar.
        h = raw(x)
        near = min(pillars, key=lambda p: abs(x - p))
        flat = 1.0 - smooth_step(48, 160, abs(x - near))
        h = h * (1.0 - flat) + raw(near) * flat
        start = 1.0 - smooth_step(64, 256, x)
        return round(h * (1.0 - start) + raw(0) * start)

    def material(x):
        return ("rock.png", 256.0) if (max(x, 0) // 4096) % 2 == 0 else ("concrete.png", 256.0)

    def shade(p):
        d = max(0.0, min(1.0, (p[1] - BOTTOM) / 400.0))
        return (110 + 145 * d, 110 + 140 * d, 120 + 130 * d, 255)

    # Backdrop walls behind the built-up stretches.
    for x0 in range(4096, W, 8192):
        for bx in range(x0, x0 + 4096, 512):
            for by in range(0, 1024, 512):
                L.add("back", rect(bx, by - 256, bx + 512, by + 256), "panels.png", 256.0, solid=False, z=-4,
                      colour=(150, 155, 165, 255))

    # Tiled terrain: a sloped surface tile per column over square tiles of filler.
    for x0 in range(-64, W + 64, COL):
        x1 = x0 + COL
        ha, hb = height(x0), height(x1)
        tex, scale = material(x0)
        L.add("ground", [(x0, ha - 32), (x1, hb - 32), (x1, hb), (x0, ha)], tex, scale, colour=shade)
        low = min(ha, hb) - 32
        full = int(math.floor((low - BOTTOM) / 64.0)) * 64 + BOTTOM
        if full < max(ha, hb) - 32:
            L.add("ground", [(x0, full), (x1, full), (x1, hb - 32), (x0, ha - 32)], tex, scale, colour=shade)
        for y in range(BOTTOM, full, 64):
            L.add("ground", rect(x0, y, x1, y + 64), tex, scale, colour=shade)
        if tex == "rock.png" and x0 >= 0 and abs(hb - ha) < 0.6 * COL:
            moss_strip(L, (x0, ha), (x1, hb))

    # Pillars of stacked blocks with a walkable cap, some carrying a bridge.
    taken = []
    for i, px in enumerate(pillars):
        blocks = 2 + (i * 7) % 5
        tex = "bricks.png" if i % 2 else "concrete.png"
        y = height(px)
        for b in range(blocks):
            L.add("pillar", rect(px - 24, y, px + 24, y + 64), tex, 128.0 if tex == "bricks.png" else 256.0,
                  colour=(230, 225, 220, 255))
            y += 64
        L.add("cap", rect(px - 48, y, px + 48, y + 16), "metal.png", 64.0)
        taken.append((px - 56, -1000, px + 56, y + 40))
        L.add("lip", rect(px - 48, y - 4, px + 48, y), "hazard.png", 32.0, z=0.01)
        nxt = px + 512
        if i % 3 == 0 and nxt < W - 400:
            nblocks = 2 + ((i + 1) * 7) % 5
            ny = height(nxt) + nblocks * 64
            # Bridge planks towards the next pillar's cap, on the straight line between the caps.
            for k in range(6):
                xa, xb = px + 48 + k * 69.33, px + 48 + (k + 1) * 69.33
                ta = y + 16 + (ny - y) * (xa - px - 48) / 416.0
                tb = y + 16 + (ny - y) * (xb - px - 48) / 416.0
                L.add("bridge", [(xa, ta - 8), (xb, tb - 8), (xb, tb), (xa, ta)], "metal.png", 64.0)
            taken.append((px + 40, min(y, ny) - 24, nxt - 40, max(y, ny) + 56))

    # Floating platforms in tiles of 64, in bands above the ground.
    for k in range(150):
        x0 = 256 + k * 108 + rng.randint(-20, 20)
        band = k % 4
        top = 260 + band * 170 + rng.randint(-30, 30)
        tiles = 1 + rng.randint(1, 3)
        box = (x0 - 24, top - 44, x0 + tiles * 64 + 24, top + 24)
        if box[2] > W or any(box[0] < b[2] and b[0] < box[2] and box[1] < b[3] and b[1] < box[3] for b in taken):
            continue
        for t in range(tiles):
            L.add("platform", rect(x0 + t * 64, top - 16, x0 + (t + 1) * 64, top), "metal.png", 64.0)
        L.add("lip", rect(x0, top - 20, x0 + tiles * 64, top - 16), "hazard.png", 32.0)

    # Rock islands high up: a flat top slab, a ragged underside in pieces.
    for k in range(36):
        cx = 400 + k * 450 + rng.randint(-60, 60)
        top = 1100 + rng.randint(0, 700)
        half = rng.randint(80, 180)
        L.add("island", slab(rng, cx - half, cx + half, top, 48, 0), "rock.png", 256.0, colour=shade)
        for j in range(3):
            w = half * (0.8 - 0.2 * j)
            L.add("island", boulder(rng, cx + rng.randint(-20, 20), top - 50 - 30 * j, w * 0.5), "rock.png",
                  256.0, colour=(170, 165, 175, 255), z=-0.01 * (j + 1))
        moss_strip(L, (cx - half + 4, top), (cx + half - 4, top))
    # End walls.
    L.add("wall", rect(-128, BOTTOM, -64, 2400), "concrete.png", 256.0)
    L.add("wall", rect(W + 64, BOTTOM, W + 128, 2400), "concrete.png", 256.0)

    L.spawn(64, height(64))
    L.sky(["dusk"], "dusk", 96, height(96) + 200)
    # The way out at the far end, before the east wall: the closing cut-scene of the adventures
    # that end in the vault, which leads back to the main menu.
    ground = max(height(x) for x in range(W - 160, W - 79, 8)) + 1
    L.add("exit", rect(W - 160, ground, W - 120, ground + 96), "panels.png", 64.0, origin=(W - 160, 0), z=0.1,
          solid=False, colour=(120, 255, 140, 255), type="levelchange", idname="vaultend",
          params={"iscutscene": "true", "cutscene": "data/cutscenes/vault_end.xml"})
    L.add("sign", rect(W - 164, ground + 104, W - 116, ground + 124), solid=False, z=0.1, type="textbody",
          idname="vaultendsign", params={"text": "EXIT", "size": "14"})
    return L

# --- hazards.xml: liquids, hazards and races --------------------------------------

IMG = "data/images/"


def make_hazards():
    """A hall of hazards from west to east: a lava pit right by the start, a pool of water, a
    cluster of barrels that set each other off, an electric grid on a timer in a narrow pass,
    an attractor among loose crates, a trap of steam and pain sprung by a trigger plate, a race
    with two checkpoints (and its reset up on a ledge), and a block race into a goal."""
    L = Level("hazards")
    W, H, BOTTOM = 3200, 640, -224

    def shade(p):
        k = 0.75 + 0.25 * max(0.0, min(1.0, p[1] / float(H)))
        return (225 * k, 225 * k, 230 * k, 255)

    # Backdrop, drawn behind everything and never in the way.
    for x0 in range(-64, W + 64, 512):
        L.add("back", rect(x0, BOTTOM, min(x0 + 512, W + 64), H), "panels.png", 256.0, solid=False, z=-2,
              type="detail", colour=(215, 215, 225, 255))
    L.add("ceiling", rect(-64, H, W + 64, H + 32), "concrete.png", 256.0, colour=(170, 170, 170, 255))
    L.add("wall", rect(-64, BOTTOM, 0, H), "bricks.png", 128.0, colour=shade)
    L.add("wall", rect(W, BOTTOM, W + 64, H), "bricks.png", 128.0, colour=shade)
    bedrock(L, -64, BOTTOM, W + 64, H + 32)

    # Ground with two basins cut into it: the lava pit and the pool.
    LAVA0, LAVA1, PIT = 200, 456, -112
    POOL0, POOL1, POOLBED = 600, 920, -176
    L.add("floor", rect(0, BOTTOM, LAVA0, 0), "concrete.png", 256.0)
    L.add("floor", rect(LAVA0, BOTTOM, LAVA1, PIT), "rockdark.png", 256.0)
    L.add("floor", rect(LAVA1, BOTTOM, POOL0, 0), "concrete.png", 256.0)
    L.add("floor", rect(POOL0, BOTTOM, POOL1, POOLBED), "rock.png", 256.0)
    L.add("floor", rect(POOL1, BOTTOM, W, 0), "concrete.png", 256.0)
    L.add("lip", rect(LAVA0 - 48, 0, LAVA0, 4), "hazard.png", 32.0, solid=False, z=0.01)
    L.add("lip", rect(LAVA1, 0, LAVA1 + 48, 4), "hazard.png", 32.0, solid=False, z=0.01)
    # The liquids fill their basins to a little below the ground and let bodies sink in.
    L.add("lava", rect(LAVA0, PIT, LAVA1, -16), IMG + "lava.png", 128.0, solid=False, z=0.02, type="lava")
    L.add("water", rect(POOL0, POOLBED, POOL1, -8), IMG + "water.png", 128.0, solid=False, z=0.02,
          type="water", colour=(255, 255, 255, 200))

    # Barrels 20 apart: one blast (32 units) sets off the next.
    for k, x in enumerate((1000, 1020, 1040, 1060)):
        L.add("barrel", rect(x - 8, 0, x + 8, 32), IMG + "barrel.png", 32.0, type="explodingbarrel",
              uv=[(0, 0), (1, 0), (1, 1), (0, 1)])
    L.add("barrel", rect(1022, 32, 1038, 64), IMG + "barrel.png", 32.0, type="explodingbarrel",
          uv=[(0, 0), (1, 0), (1, 1), (0, 1)])

    # A pass under a low block, closed by a grid that is on for 2 s and off for 1.5 s.
    L.add("overhang", rect(1200, 112, 1296, H), "bricks.png", 128.0, colour=shade)
    L.add("lip", rect(1200, 108, 1296, 112), "hazard.png", 32.0, solid=False, z=0.01)
    L.add("grid", rect(1240, 0, 1256, 108), solid=False, z=0.03, type="electrogrid",
          colour=(255, 222, 0, 255),
          params={"on": "true", "timeon": "2000", "timeoff": "1500", "pain": "20"})

    # An attractor hovering over loose crates; it pulls them (and the player) about.
    L.add("attractor", rect(1488, 152, 1520, 184), solid=False, visible=False, type="attractor",
          params={"force": "12", "radius": "220"})
    for k, (x0, y0) in enumerate(((1380, 0), (1420, 0), (1400, 24), (1580, 0), (1612, 0))):
        L.add("loosecrate", rect(x0, y0, x0 + 24, y0 + 24), "crate.png", 32.0, origin=(x0, y0), mass=4)

    # A trigger plate springs steam and scalding pain over the walkway for three seconds.
    L.add("trap", rect(1720, 0, 1736, 48), solid=False, visible=False, type="trigger",
          targets="steam1,pain1", params={"untriggertimer": "3500"})
    L.add("vent", rect(1768, 0, 1832, 6), "metal.png", 64.0, solid=False, z=0.01)
    L.add("steam", rect(1792, 4, 1808, 20), solid=False, visible=False, type="particlesystembody",
          idname="steam1", params={"systemid": "steamvent", "on": "false", "reverttimer": "3000"})
    L.add("pain", rect(1768, 0, 1832, 96), solid=False, visible=False, type="painbody", idname="pain1",
          params={"pain": "5", "on": "false", "reverttimer": "3000"})

    # The race: a start line, two checkpoints and the finish; its reset waits on a ledge.
    def line(prefix, x, kind, visible=True):
        L.add(prefix, rect(x, 0, x + 16, 160), IMG + "checkers.png", 32.0, solid=False, z=0.01, type=kind,
              visible=visible, params={"untriggertimer": "1000"})
    line("racestart", 1960, "racestart")
    line("racecheckpoint", 2160, "racecheckpoint")
    line("racecheckpoint", 2360, "racecheckpoint")
    line("raceend", 2560, "raceend")
    L.add("ledge", rect(2200, 260, 2320, 276), "metal.png", 64.0)
    L.add("racereset", rect(2252, 276, 2268, 308), IMG + "checkers.png", 16.0, solid=False, z=0.01,
          type="racereset", params={"untriggertimer": "2000"})

    # The block race: cross its start, then push the block into the goal by the east wall.
    line("blockstart", 2680, "racestart")
    L.add("raceblock", rect(2800, 0, 2832, 32), IMG + "raceblock.png", 32.0, type="raceblock", idname="block1",
          uv=[(0, 0), (1, 0), (1, 1), (0, 1)], mass=20)
    L.add("goal", rect(3040, 0, 3136, 64), IMG + "checkers.png", 32.0, solid=False, z=0.01,
          type="raceendblock", params={"blocks": "block1", "untriggertimer": "4000"})

    L.spawn(184, 0)
    L.sky([ROCK_SKY], ROCK_SKY, 120, 300)
    return L


def smooth_step(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / float(e1 - e0)))
    return t * t * (3 - 2 * t)


# --- corridor.xml: a short corridor held by one grunt ------------------------------

def make_corridor():
    """A low concrete corridor: the player starts by the west wall with a plasma grunt
    ahead of him in easy reach, and a second one waits past a bend of crates."""
    L = Level("corridor")
    W, H = 1280, 112

    def shade(p):
        k = 1.0 - 0.3 * max(0.0, min(1.0, p[1] / H))
        return (225 * k, 225 * k, 230 * k, 255)

    L.add("backdrop", rect(0, 0, W, H), "panels.png", 256.0, solid=False, z=-2,
          colour=lambda p: (170 - 40 * p[1] / H, 175 - 40 * p[1] / H, 190 - 30 * p[1] / H, 255))
    L.add("floor", rect(-32, -32, W + 32, 0), "concrete.png", 256.0)
    L.add("ceiling", rect(-32, H, W + 32, H + 32), "concrete.png", 256.0, colour=(160, 160, 160, 255))
    L.add("wall", rect(-32, 0, 0, H), "bricks.png", 128.0, colour=shade)
    L.add("wall", rect(W, 0, W + 32, H), "bricks.png", 128.0, colour=shade)
    bedrock(L, -32, -32, W + 32, H + 32)
    for x0, y0 in ((720, 0), (752, 0), (736, 32)):
        L.add("crate", rect(x0, y0, x0 + 32, y0 + 32), "crate.png", 32.0, origin=(x0, y0))
    L.spawn(40, 0)
    L.sky([ROCK_SKY], ROCK_SKY, 100, 60)
    return L


# --- enemies, spawners and scenery details ------------------------------------

# Enemies are drawn just in front of the level pieces, and weigh as much as the player.
ENEMY_Z = 0.03
ENEMY_MASS = 100
ENEMY_IMAGES = {
    "chaingungrunt": "chaingunenemy1.png", "plasmagrunt": "plasmaenemy%d.png", "rocketgrunt": "rocketenemy%d.png",
    "shotgungrunt": "shotgunenemy1.png", "meleegrunt": "meleeenemy1.png", "sniper": "sniperenemy1.png",
    "kamikazegrunt": "kamikazeenemy1.png", "spawnergrunt": "spawnerenemy1.png", "egglayer": "egglayerenemy1.png",
    "bacteria": "bacteria%d.png", "egg": "egg%d.png", "swarmer": "swarmer%d.png",
}
# The levels each picture series has; others keep the kind's first picture.
IMAGE_LEVELS = {"plasmagrunt": 5, "rocketgrunt": 2, "bacteria": 4, "egg": 2, "swarmer": 2}


def detail_scenery(level):
    """Backdrops and moss neither collide nor may hide the player from enemies: a plain
    non-solid polygon would block their sight, a "detail" lets it through."""
    for o in level.objects:
        if o.type == "default" and not o.solid:
            o.type = "detail"


def clear_spot(level, x, y, half):
    """(x, y) moved up in steps of 8 until a box of that half size touches no solid piece."""
    boxes = [(min(px for px, _ in o.pts), min(py for _, py in o.pts), max(px for px, _ in o.pts),
              max(py for _, py in o.pts)) for o in level.objects if o.solid and o.type == "default"]
    while any(x - half - 2 < b[2] and b[0] < x + half + 2 and y - half - 2 < b[3] and b[1] < y + half + 2
              for b in boxes):
        y += 8
    return y


def enemy(level, kind, x, y, strength=1, size=24, params=None):
    """An enemy of that kind and level with its picture, set clear of the rock."""
    half = size / 2.0
    y = clear_spot(level, x, y, half)
    image = ENEMY_IMAGES[kind]
    if "%d" in image:
        image = image % min(strength if strength >= 1 else 1, IMAGE_LEVELS[kind])
    p = {"level": str(strength)}
    p.update(params or {})
    x0, y0 = x - half, y - half
    level.add(kind, rect(x0, y0, x0 + size, y0 + size), "data/images/" + image, size, origin=(x0, y0),
              type=kind, params=p, z=ENEMY_Z, mass=ENEMY_MASS)


def spawner(level, idname, x, y, kind, params):
    """An invisible spawner that releases `kind` once a trigger fires it."""
    p = {"spawnedtype": kind}
    p.update(params)
    level.add("spawner", rect(x - 8, y - 8, x + 8, y + 8), solid=False, visible=False, type="spawner",
              params=p, idname=idname)


def tripwire(level, x0, y0, x1, y1, targets, params=None):
    """An invisible trigger volume the player sets off by walking into it."""
    level.add("trigger", rect(x0, y0, x1, y1), solid=False, visible=False, type="trigger", params=params or {},
              targets=targets)


def populate_test(L):
    # A plasma grunt over the tilted board and a chaingunner on the right-hand ledge; the
    # middle of the floor sends kamikaze grunts down from the top right corner.
    enemy(L, "plasmagrunt", 640, 300)
    enemy(L, "chaingungrunt", 920, 320, 2)
    tripwire(L, 600, 0, 640, 190, "droppod", {"untriggertimer": "8000"})
    spawner(L, "droppod", 960, 440, "kamikazegrunt",
            {"maxalive": "2", "maxspawned": "3", "spawndelay": "4000"})


def populate_cave(L):
    # A sniper keeps the west ledge, a shotgunner the hump, germs breed over the glowing pit,
    # an egg layer roams before the east end, where a rocket grunt waits and melee grunts
    # pour out once the player passes the narrows.
    enemy(L, "sniper", 605, 318)
    enemy(L, "shotgungrunt", 900, 260)
    enemy(L, "bacteria", 1440, 40)
    enemy(L, "egglayer", 1750, 280, size=32)
    enemy(L, "rocketgrunt", 2150, 320)
    enemy(L, "egg", 1960, 330, size=16)
    tripwire(L, 2200, 60, 2240, 400, "eastgate", {"untriggertimer": "10000"})
    spawner(L, "eastgate", 2450, 420, "meleegrunt", {"spawnlevel": "2", "maxalive": "2", "maxspawned": "4",
                                                     "spawndelay": "3000"})


def populate_big(L):
    # A few of every grunt along the way, far apart so the start stays quiet.
    kinds = ["chaingungrunt", "plasmagrunt", "shotgungrunt", "rocketgrunt", "meleegrunt", "kamikazegrunt",
             "sniper", "spawnergrunt"]
    for k, x in enumerate(range(3000, 15000, 1500)):
        kind = kinds[k % len(kinds)]
        params = {"spawntype": "swarmer", "maxalive": "3", "spawndelay": "3000"} if kind == "spawnergrunt" else None
        enemy(L, kind, x, 980, 1 + k % 3 if kind in ("plasmagrunt", "rocketgrunt") else 1,
              size=32 if kind == "spawnergrunt" else 24, params=params)


def populate_corridor(L):
    enemy(L, "plasmagrunt", 240, 14)
    enemy(L, "plasmagrunt", 1000, 14, 2)


POPULATE = {"test": populate_test, "cave": populate_cave, "big": populate_big, "corridor": populate_corridor}


# --- outpost.xml: gates, switches, triggers and a way out -------------------------

# The timed script the outpost's alarm starts (written to data/waves/outpost.xml): the
# hatch in the dividing wall opens with a message, and a last message ends the drill.
OUTPOST_WAVE = [(1500, "hatch"), (1500, "hatchnote"), (7000, "drillover")]


def make_outpost():
    """A corridor the player crosses from west to east: a switch opens the first
    gate, a trigger volume the second (and sets off the alarm, a target group that
    tells a messenger and starts the wave controller), a checkpoint saves, a
    teleporter carries the player through the dividing wall (a second one leads
    back), and the exit leads on to the cave's east ledge. West of the start a
    jump pad throws the player up onto the loft."""
    L = Level("outpost")
    W0, W1, H = -400, 1500, 320

    def plate(p):
        k = 1.0 - 0.3 * max(0.0, min(1.0, p[1] / H))
        return (215 * k, 220 * k, 230 * k, 255)

    def volume(prefix, x0, y0, x1, y1, type, params=None, targets="", idname=None):
        L.add(prefix, rect(x0, y0, x1, y1), colour=(255, 255, 0, 90), solid=False, visible=False, type=type,
              params=params, targets=targets, idname=idname)

    def gate(name, x0):
        # The door slides up behind the wall above it (drawn further back).
        L.add("lintel", rect(x0, 160, x0 + 32, H), "bricks.png", 128.0, colour=plate)
        L.add("door", rect(x0, 0, x0 + 32, 160), "metal.png", 64.0, origin=(x0, 0), z=-0.5, type="door",
              params={"openoffset": "0,160", "speed": "150", "timeopen": "0"}, idname=name)

    L.add("backdrop", rect(W0, 0, W1, H), "panels.png", 256.0, solid=False, z=-2,
          colour=lambda p: (150 - 40 * p[1] / H, 160 - 40 * p[1] / H, 175 - 30 * p[1] / H, 255))
    L.add("floor", rect(W0 - 32, -32, W1 + 32, 0), "concrete.png", 256.0)
    L.add("ceiling", rect(W0 - 32, H, W1 + 32, H + 32), "concrete.png", 256.0, colour=(170, 170, 170, 255))
    L.add("wall", rect(W0 - 32, 0, W0, H), "bricks.png", 128.0, colour=plate)
    L.add("wall", rect(W1, 0, W1 + 32, H), "bricks.png", 128.0, colour=plate)
    bedrock(L, W0 - 32, -32, W1 + 32, H + 32)

    # West: the loft and the jump pad that reaches it.
    L.add("loft", rect(W0, 200, -220, 216), "metal.png", 64.0)
    L.add("lip", rect(W0, 196, -220, 200), "hazard.png", 32.0)
    L.add("pad", rect(-200, 0, -160, 6), "hazard.png", 32.0, z=0.1, type="jumppad", params={"speed": "-60,230"},
          idname="loftpad")
    volume("note", W0, 216, -220, 280, "messagebody", {"message": "Nothing up here but dust."}, idname="loftnote")

    L.spawn(64, 0)
    volume("note", 120, 0, 200, 96, "messagebody", {"message": "Outpost seven. The switch opens the gate."},
           idname="welcome")
    L.add("switch", rect(272, 8, 296, 40), "data/images/switch_off.png", origin=(272, 8), scale=24.0, z=0.1,
          solid=False, type="switch", targets="gate1", idname="gateswitch",
          params={"untriggeredimage": "data/images/switch_off.png", "triggeredimage": "data/images/switch_on.png",
                  "triggeronce": "true"})
    gate("gate1", 400)

    # Past the first gate: the trigger opens the second one and raises the alarm.
    volume("trigger", 480, 0, 520, 160, "trigger", {"triggeronce": "true"}, targets="gate2,alarm",
           idname="gatetrigger")
    volume("group", 540, 200, 556, 216, "targetgroup", targets="siren,drill", idname="alarm")
    volume("message", 560, 200, 576, 216, "messengerbody", {"message": "Alarm! Intruder past the second gate."},
           idname="siren")
    volume("waves", 580, 200, 596, 216, "wavecontroller", {"wavefile": "data/waves/outpost.xml"}, idname="drill")
    gate("gate2", 600)
    volume("checkpoint", 660, 0, 700, 96, "checkpoint", {"triggeronce": "true"}, idname="savepoint")

    # The dividing wall with its hatch, and the teleporters through it.
    volume("arrive", 712, 1, 728, 17, "teleportervisual", idname="arriveA")
    L.add("teleporter", rect(760, 0, 792, 48), "panels.png", 64.0, origin=(760, 0), z=0.1, solid=False,
          colour=(120, 170, 255, 255), type="teleporter", targets="arriveB", idname="teleA")
    L.add("wall", rect(880, 64, 940, H), "bricks.png", 128.0, colour=plate)
    L.add("hatch", rect(880, 0, 940, 64), "crate.png", 64.0, origin=(880, 0), type="alphadoor",
          params={"timeopen": "5000"}, idname="hatch")
    volume("message", 880, 200, 896, 216, "messengerbody", {"message": "The hatch is open: five seconds!"},
           idname="hatchnote")
    volume("message", 900, 200, 916, 216, "messengerbody", {"message": "Drill over. The hatch is sealed."},
           idname="drillover")
    L.add("teleporter", rect(990, 0, 1022, 48), "panels.png", 64.0, origin=(990, 0), z=0.1, solid=False,
          colour=(255, 170, 120, 255), type="teleporter", targets="arriveA", idname="teleB")
    volume("arrive", 1092, 1, 1108, 17, "teleportervisual", idname="arriveB")

    # East: the way out.
    L.add("exit", rect(1400, 0, 1440, 96), "panels.png", 64.0, origin=(1400, 0), z=0.1, solid=False,
          colour=(120, 255, 140, 255), type="levelchange", idname="exit",
          params={"leveltarget": "cave", "targetspawn": "eastledge"})
    L.add("sign", rect(1396, 104, 1444, 124), solid=False, z=0.1, type="textbody", idname="exitsign",
          params={"text": "EXIT", "size": "14"})
    L.sky([ROCK_SKY], ROCK_SKY, 60, 100)
    return L


LEVELS = [make_test, make_cave, make_big, make_corridor, make_outpost, make_hazards]


# --- emplacements, machines, bosses and allies --------------------------------

ENEMY_IMAGES.update({
    "turret": "Turret.png", "electrotower": "electrotower1.png", "searchlight": "searchlight.png",
    "proxygrenade": "proxygrenade.png", "harddrive": "harddrive.png", "cpu": "cpu.png",
    "engineer": "engineerenemy.png", "destroyer": "destroyer1.png", "friendly": "friendly.png",
    "blockboss": "blockboss1.png", "ballofdeath": "ballofdeath.png",
})
# Fixed kinds never move: like level geometry they weigh nothing (a ball of death moves by
# itself, weight or not).
FIXED_KINDS = ("turret", "electrotower", "searchlight", "harddrive", "cpu", "ballofdeath")
# Light things that still fall or get pushed.
LIGHT_MASS = {"proxygrenade": 10, "friendly": 10}
# Heavy enough that a pushed block does not shove the boss far from its home.
BOSS_MASS = 500


def placed(level, kind, x, y, size, params=None, idname=None, targets="", z=ENEMY_Z):
    """A kind standing with its bottom edge at y, centred on x, with its picture."""
    p = {"level": "1"}
    p.update(params or {})
    x0 = x - size / 2.0
    mass = 0 if kind in FIXED_KINDS else BOSS_MASS if kind == "blockboss" else LIGHT_MASS.get(kind, ENEMY_MASS)
    level.add(kind, rect(x0, y, x0 + size, y + size), "data/images/" + ENEMY_IMAGES[kind], size, origin=(x0, y),
              type=kind, params=p, z=z, mass=mass, idname=idname, targets=targets)


def room(name, W, H, floor_tex="concrete.png", wall_tex="bricks.png", back_tex="panels.png", tint=(170, 175, 190),
         sky=ROCK_SKY):
    """A closed room W by H above y = 0 with a backdrop, the start by the west wall and its sky."""
    L = Level(name)

    def back(p):
        k = 1.0 - 0.25 * p[1] / H
        return (tint[0] * k, tint[1] * k, tint[2] * k, 255)

    L.add("backdrop", rect(0, 0, W, H), back_tex, 256.0, solid=False, z=-2, colour=back)
    L.add("floor", rect(-32, -32, W + 32, 0), floor_tex, 256.0)
    L.add("ceiling", rect(-32, H, W + 32, H + 32), floor_tex, 256.0, colour=(150, 150, 150, 255))
    L.add("wall", rect(-32, 0, 0, H), wall_tex, 128.0)
    L.add("wall", rect(W, 0, W + 32, H), wall_tex, 128.0)
    bedrock(L, -32, -32, W + 32, H + 32)
    L.spawn(40, 0)
    L.sky([sky], sky, 100, 60)
    return L


def exit_to(L, x0, H, level, cutscene=None):
    """An exit 40 units wide on the floor at x0 with its sign: to the start of `level`, or
    the cut-scene that closes an adventure."""
    params = {"leveltarget": level, "targetspawn": "start"} if level else {"iscutscene": "true", "cutscene": cutscene}
    L.add("exit", rect(x0, 0, x0 + 40, min(96, H - 40)), "panels.png", 64.0, origin=(x0, 0), z=0.1, solid=False,
          colour=(120, 255, 140, 255), type="levelchange", idname="exit", params=params)
    top = min(96, H - 40)
    L.add("sign", rect(x0 - 4, top + 8, x0 + 44, top + 28), solid=False, z=0.1, type="textbody", idname="exitsign",
          params={"text": "EXIT", "size": "14"})


def make_bunker():
    """A bunker of watchers: a minefield, an electro tower guarding a low corridor, a turret
    nest on crates, a search light over the far hall that calls grunts out of a side door,
    and a ball of death grinding up and down the last shaft."""
    W, H = 2600, 256
    L = room("bunker", W, H)
    for x in (330, 410, 490, 570, 650):
        placed(L, "proxygrenade", x, 0, 16)
    # The corridor: a low ceiling from 900 to 1260 with the tower in its middle.
    L.add("lintel", rect(900, 72, 1260, H), "metal.png", 128.0, colour=(140, 140, 150, 255))
    placed(L, "electrotower", 1080, 0, 32)
    # The nest: one turret on the floor before a stack of crates, two on top of it.
    for x0 in (1540, 1572, 1604, 1636):
        L.add("crate", rect(x0, 0, x0 + 32, 32), "crate.png", 32.0, origin=(x0, 0))
    placed(L, "turret", 1480, 0, 24)
    placed(L, "turret", 1572, 32, 24)
    placed(L, "turret", 1636, 32, 24)
    # The hall: the lamp hangs under the ceiling and sweeps the floor. Its cone reaches from the
    # lamp's centre, 244 above the floor, to the floor below it, so that it finds a player
    # walking there and not only one flying up into it.
    placed(L, "searchlight", 2050, H - 24, 24,
           {"startangle": "0", "minangle": "-40", "endangle": "40", "speed": "30", "conelength": "250",
            "conewidth": "50", "untriggertimer": "4000", "timepaused": "800"}, targets="hallalarm")
    spawner(L, "hallalarm", 2300, 40, "chaingungrunt", {"maxalive": "2", "maxspawned": "4", "spawndelay": "2500"})
    placed(L, "ballofdeath", 2480, 8, 32, {"openoffset": "0,150,0", "speed": "90", "timeopen": "700"})
    # Past the shaft the way on, down to the servers.
    exit_to(L, 2540, H, "serverroom")
    return L


def make_serverroom():
    """The enemy's servers: hard drives and CPUs along the floor with engineers tending them,
    an allied fighter at the player's side, and an exit door that opens once the main CPU
    is destroyed, with the way on to the tank yard behind it."""
    W, H = 1500, 200
    L = room("serverroom", W, H, floor_tex="metal.png", tint=(150, 170, 200))
    placed(L, "friendly", 90, 40, 16)
    for kind, x, health in (("harddrive", 560, "300"), ("cpu", 660, "400"), ("harddrive", 760, "300"),
                            ("cpu", 980, "600")):
        idname = "maincpu" if x == 980 else None
        placed(L, kind, x, 0, 32, {"health": health}, idname=idname, targets="exitdoor" if idname else "")
    enemy(L, "engineer", 710, 12, 1)
    enemy(L, "engineer", 1040, 12, 2)
    L.add("door", rect(1380, 0, 1412, H), "hazard.png", 64.0, type="door", idname="exitdoor",
          params={"openoffset": "0,190,0", "speed": "120", "timeopen": "0"}, z=0.02)
    # Behind the door the way out, up to the yard where the destroyer waits.
    L.add("exit", rect(1440, 0, 1480, 96), "panels.png", 64.0, origin=(1440, 0), z=0.1, solid=False,
          colour=(120, 255, 140, 255), type="levelchange", idname="exit",
          params={"leveltarget": "tankyard", "targetspawn": "start"})
    L.add("sign", rect(1436, 104, 1484, 124), solid=False, z=0.1, type="textbody", idname="exitsign",
          params={"text": "EXIT", "size": "14"})
    return L


def make_blockarena():
    """The block boss's hall: the boss keeps to the middle of the floor; three boss blocks,
    one for each of its states, wait in a row between it and the entrance, the one its
    first state accepts nearest to it; two gates high on the walls release its guards."""
    W, H = 1100, 360
    L = room("blockarena", W, H, tint=(180, 160, 150))
    for i, x in enumerate((300, 260, 220)):
        x0 = x - 16
        L.add("bossblock", rect(x0, 0, x0 + 32, 32), "data/images/bossblock%d.png" % (i + 1), 32.0, origin=(x0, 0),
              type="bossblock", params={"blocktype": str(i)}, z=0.02, mass=ENEMY_MASS)
    placed(L, "blockboss", 560, 4, 64, {"adds1": "westgate", "adds2": "eastgate"}, idname="blockboss")
    spawner(L, "westgate", 120, 300, "meleegrunt", {"maxalive": "2", "maxspawned": "6", "spawndelay": "1500"})
    spawner(L, "eastgate", 1000, 300, "shotgungrunt", {"maxalive": "2", "maxspawned": "6", "spawndelay": "1500"})
    # Beyond the boss the way out, which closes the works' adventure.
    exit_to(L, 1040, H, None, cutscene="data/cutscenes/works_end.xml")
    return L


def make_tankyard():
    """An open yard where a destroyer patrols behind low walls; the friendly fighter comes
    along from the start."""
    W, H = 1800, 260
    L = room("tankyard", W, H, floor_tex="rock.png", wall_tex="rockdark.png", tint=(190, 170, 140))
    placed(L, "friendly", 100, 40, 16)
    for x0 in (520, 1500):
        L.add("barrier", rect(x0, 0, x0 + 48, 40), "metal.png", 64.0, colour=(170, 170, 170, 255))
    placed(L, "destroyer", 1100, 0, 32)
    # At the far end of the yard the gate to the block boss's hall.
    exit_to(L, 1740, H, "blockarena")
    return L


LEVELS += [make_bunker, make_serverroom, make_blockarena, make_tankyard]


# --- preview ------------------------------------------------------------------

def preview(level, path, window=None, width=1600):
    try:
        from PIL import Image, ImageChops, ImageDraw
    except ImportError:
        if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        sys.exit("--preview needs Pillow: apt-get install python3-pil")
    xs = [x for o in level.objects for x, _ in o.pts]
    ys = [y for o in level.objects for _, y in o.pts]
    x0, y0, x1, y1 = window if window else (min(xs), min(ys), max(xs), max(ys))
    k = width / float(x1 - x0)
    h = int((y1 - y0) * k) + 1
    im = Image.new("RGBA", (width, h), (30, 40, 70, 255))
    textures = {}

    def to_px(p):
        return ((p[0] - x0) * k, (y1 - p[1]) * k)

    for o in sorted(level.objects, key=lambda o: o.z):
        px = [to_px(p) for p in o.pts]
        bx0, by0 = int(max(0, min(x for x, _ in px))), int(max(0, min(y for _, y in px)))
        bx1, by1 = int(min(width, max(x for x, _ in px) + 1)), int(min(h, max(y for _, y in px) + 1))
        if bx1 <= bx0 or by1 <= by0 or not o.visible:
            continue
        avg = tuple(int(sum(c[i] for c in o.colours) / len(o.colours)) for i in range(4))
        mask = Image.new("L", (bx1 - bx0, by1 - by0), 0)
        ImageDraw.Draw(mask).polygon([(x - bx0, y - by0) for x, y in px], fill=255)
        if o.texture:
            if o.texture not in textures:
                textures[o.texture] = Image.open(os.path.join(ROOT, "game", texture_path(o.texture))).convert("RGBA")
            tex = textures[o.texture]
            uv = level.texcoords(o)
            # World size of one repeat, from the first edge with a change in u and v.
            su = o.scale if o.uv is None else 64.0
            sv = o.scale if o.uv is None else (o.pts[3][1] - o.pts[0][1])
            tw, th = max(1, int(round(su * k))), max(1, int(round(sv * k)))
            tile = tex.resize((tw, th))
            fill = Image.new("RGBA", mask.size)
            # World point of texture coordinate (0, 0), in pixels.
            wx = o.pts[0][0] - uv[0][0] * su
            wy = o.pts[0][1] - uv[0][1] * sv
            ox, oy = to_px((wx, wy))
            ox, oy = int(round(ox)) - bx0, int(round(oy)) - by0 - th
            ox, oy = ox % tw - tw, oy % th - th
            for ty in range(oy, mask.size[1], th):
                for tx in range(ox, mask.size[0], tw):
                    fill.paste(tile, (tx, ty))
            fill = ImageChops.multiply(fill, Image.new("RGBA", mask.size, avg[:3] + (255,)))
            alpha = ImageChops.multiply(fill.getchannel("A"), mask)
            fill.putalpha(alpha)
        else:
            fill = Image.new("RGBA", mask.size, avg)
            fill.putalpha(ImageChops.multiply(mask, Image.new("L", mask.size, avg[3])))
        region = im.crop((bx0, by0, bx1, by1))
        region.alpha_composite(fill)
        im.paste(region, (bx0, by0))
    draw = ImageDraw.Draw(im)
    for o in level.objects:
        if o.type == "spawnpoint":
            px = [to_px(p) for p in o.pts]
            draw.polygon(px, outline=(255, 60, 60, 255))
            cx = sum(x for x, _ in px) / len(px)
            cy = sum(y for _, y in px) / len(px)
            draw.line([(cx - 12, cy), (cx + 12, cy)], fill=(255, 60, 60, 255))
            draw.line([(cx, cy - 12), (cx, cy + 12)], fill=(255, 60, 60, 255))
    im.save(path)
    print("preview", path, "%dx%d" % im.size)


def wave_xml(events):
    lines = ['<?xml version="1.0" ?>', "<wave>"]
    lines += ['    <event time="%d" target="%s" />' % (t, target) for t, target in events]
    lines += ["</wave>", ""]
    return "\n".join(lines)


# Wave files by name, written next to the levels' other data.
WAVES = {"outpost.xml": OUTPOST_WAVE}


def write_waves(directory):
    os.makedirs(directory, exist_ok=True)
    for name, events in sorted(WAVES.items()):
        path = os.path.join(directory, name)
        with open(path, "w", newline="\n") as f:
            f.write(wave_xml(events))
        print("wrote", os.path.relpath(path, ROOT) if path.startswith(ROOT) else path, "%d events" % len(events))


def main():
    global OUT
    args = sys.argv[1:]
    preview_dir = None
    waves_dir = None
    out_given = False
    while args:
        if args[0] == "--out" and len(args) > 1:
            OUT = os.path.abspath(args[1])
            out_given = True
        elif args[0] == "--waves" and len(args) > 1:
            waves_dir = os.path.abspath(args[1])
        elif args[0] == "--preview" and len(args) > 1:
            preview_dir = os.path.abspath(args[1])
        else:
            sys.exit(__doc__)
        args = args[2:]
    # With --out the committed wave files are left alone unless --waves says where to write.
    if waves_dir is None and not out_given:
        waves_dir = WAVES_OUT
    if waves_dir:
        write_waves(waves_dir)
    os.makedirs(OUT, exist_ok=True)
    for make in LEVELS:
        level = make()
        detail_scenery(level)
        POPULATE.get(level.name, lambda L: None)(level)
        path = os.path.join(OUT, level.name + ".xml")
        with open(path, "w", newline="\n") as f:
            f.write(level.xml())
        print("wrote", os.path.relpath(path, ROOT) if path.startswith(ROOT) else path,
              "%d objects" % len(level.objects))
        if preview_dir:
            os.makedirs(preview_dir, exist_ok=True)
            preview(level, os.path.join(preview_dir, level.name + ".png"))
            if level.name == "big":
                preview(level, os.path.join(preview_dir, "big-start.png"), (-160, -400, 3000, 2000))


if __name__ == "__main__":
    main()
