#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/) from the shipped
# data, plus one small hostile input per reader. The save seeds come from the real game, so
# this needs a built game (default build/brontavurex) and starts Xvfb when there is no display.
#   bash tools/make_fuzz_seeds.sh [path/to/brontavurex]
set -euo pipefail
cd "$(dirname "$0")/.."
exe="$(realpath "${1:-build/brontavurex}")"
[ -x "$exe" ] || { echo "no game executable at $exe (build it first)"; exit 1; }
corpus=tests/fuzz/corpus
game=game
rm -rf "$corpus"
for t in zip level save console particles weapons sounds variables keynames fonts sky cutscene adventure wave image audio; do mkdir -p "$corpus/$t"; done

# Definition readers: the shipped files as they are.
cp "$game/data/particles/particles.xml" "$corpus/particles/shipped.xml"
cp "$game/data/weapons.xml" "$corpus/weapons/shipped.xml"
cp "$game/data/sounds/sounds.xml" "$corpus/sounds/shipped.xml"
cp "$game/data/gamevars.xml" "$corpus/variables/shipped.xml"
cp "$game/data/keymaps.xml" "$corpus/keynames/shipped.xml"
cp "$game/data/fonts/vera_12.xml" "$corpus/fonts/vera_12.xml"
cp "$game/data/fonts/verabd_24.xml" "$corpus/fonts/verabd_24.xml"
cp "$game/maps/test.xml" "$corpus/level/test.xml"
cp "$game/maps/cave.xml" "$corpus/level/cave.xml"
# The bunker with its search light turning backwards from angles far past a turn.
sed -e 's/name="speed" value="30"/name="speed" value="-1e9"/' -e 's/name="endangle" value="40"/name="endangle" value="99999999"/' \
    "$game/maps/bunker.xml" >"$corpus/level/bunker_light.xml"
cp "$game/data/sky/"*.xml "$corpus/sky/"
cp "$game/data/cutscenes/"*.xml "$corpus/cutscene/"
cp "$game/data/adventures/"*.xml "$corpus/adventure/"
cp "$game/data/waves/"*.xml "$corpus/wave/"

# Hostile values the readers must hold to their ranges.
# An alpha door shutting round the start spot on a thin shelf; outline colours of the wrong count.
cat >"$corpus/level/shutter.xml" <<'XML'
<?xml version="1.0" ?>
<Level name="shutter">
    <Objects>
        <P type="default" idname="floor">
            <params targets="" solid="true" outlined="true" outlinecolour="255,0,0" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-400,-40,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="800,-40,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="800,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="-400,0,0" colour="255,255,255,255" texcoords="0,0" />
            </verts>
            <attributes></attributes>
        </P>
        <P type="default" idname="shelf">
            <params targets="" solid="true" outlined="true" outlinecolour="1,2,3,4,5" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-8,-10,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="32,-10,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="32,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="-8,0,0" colour="255,255,255,255" texcoords="0,0" />
            </verts>
            <attributes></attributes>
        </P>
        <P type="spawnpoint" idname="start">
            <params targets="" solid="false" outlined="true" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="0,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="16,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="16,16,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="0,16,0" colour="255,255,255,255" texcoords="0,0" />
            </verts>
            <attributes><a name="startpoint" value="true" /></attributes>
        </P>
        <P type="alphadoor" idname="shutter">
            <params targets="" solid="true" outlined="true" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-12,2,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="28,2,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="28,62,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="-12,62,0" colour="255,255,255,255" texcoords="0,0" />
            </verts>
            <attributes><a name="startopen" value="true" /><a name="timeopen" value="100" /></attributes>
        </P>
        <P type="trigger" idname="shut">
            <params targets="shutter" solid="false" outlined="true" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-100,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="200,0,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="200,200,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="-100,200,0" colour="255,255,255,255" texcoords="0,0" />
            </verts>
            <attributes><a name="untriggertimer" value="50" /></attributes>
        </P>
    </Objects>
</Level>
XML
cat >"$corpus/particles/hostile.xml" <<'XML'
<particles><huge id="huge" maxParticles="2147483647" initialParticles="99999999999" flowRate="2000000000" glowSteps="-5" particleLifeTime="1e999" vel="1e39,nan,inf" /></particles>
XML
cat >"$corpus/weapons/hostile.xml" <<'XML'
<weapons><shotgun numshots="2147483647" damage="2147483647" delay="-1e30" knockback="8" range="1e999" spread="nan" /><grenade damage="120" delay="800" radius="72" mass="0" lifetime="2500" speed="320" bounceenergy="40" /></weapons>
XML
cat >"$corpus/sounds/hostile.xml" <<'XML'
<sounds><sound id="99999999999" path="data/sounds/test/test.ogg" channel="99999999999" volume="-7" positional="true" /><sound id="-1" path="/nonexistent.wav" /></sounds>
XML
cat >"$corpus/variables/hostile.xml" <<'XML'
<gamevars><var name="maxgibs" value="99999999999" type="int" /><var name="con_height" value="1e999" type="float" /></gamevars>
XML
cat >"$corpus/keynames/hostile.xml" <<'XML'
<keymaps><key sdlcode="99999999999" keyname="far" /><key sdlcode="-2147483649" keyname="below" /><key keyname="nocode" /></keymaps>
XML
cat >"$corpus/fonts/hostile.xml" <<'XML'
<font><descriptors><glyph charcode="0" image="vera_12.png" x="2147483647" y="-2147483648" width="2147483647" height="99999999999" top="7" xadvance="1e999" s="nan" /></descriptors><imageindex><image filename="vera_12.png" /></imageindex></font>
XML
cat >"$corpus/sky/hostile.xml" <<'XML'
<sky lensflare="true" lensflarepos="1e39,-1e39,nan" lensflarecolour="999,-5,nan,1e39"><rect pos="nan,1e39,-1e39" dimension="1e39,-1e39" textured="true" texture="data/images/sky/none.png" glow="true" glowsteps="2147483647" blendstyle="-7" mincol="300,300,300,300" maxcol="-1,-1,-1,-1" tlcol="1e39,0,0,0" tlcolvel="inf,-inf,nan,1e39" tltexcoord="1e39,nan" /><rect pos="0,0" /><particle id="nosuch" pos="nan,1e39,0" /><particle id="skydust" pos="1e39,-1e39,1e39" /></sky>
XML
# A scene whose end chains to itself, with pictures and texts far off the page and huge.
cat >"$corpus/cutscene/hostile.xml" <<'XML'
<cutscene onend="scene" level="data/cutscenes/fuzz.xml"><page><pic img="data/images/none.png" x="1e39" y="-2147483649" width="nan" height="99999999999" /><text x="-1e39" y="0" width="1" height="inf" text="a very long line that must wrap a very long line that must wrap a very long line" /></page><page /></cutscene>
XML
# A level whose start point lies inside an exit back to itself, beside a round polygon of more
# corners than a level object may have.
python3 -c 'import math, sys
corner = lambda x, y: "<v origin=\"%g,%g,0\" colour=\"255,255,255,255\" />" % (x, y)
params = "<params targets=\"\" solid=\"%s\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"true\" z-shift=\"0\" mass=\"0\" />"
box = lambda t, n, x, y, w, h, solid, a: "<P type=\"%s\" idname=\"%s\">%s<verts>%s</verts><attributes>%s</attributes></P>\n" % (t, n, params % solid, corner(x, y) + corner(x + w, y) + corner(x + w, y + h) + corner(x, y + h), a)
ring = "".join(corner(400 + 100 * math.cos(2 * math.pi * i / 257), 100 * math.sin(2 * math.pi * i / 257)) for i in range(257))
sys.stdout.write("<Level><Objects>\n" + box("default", "floor", -200, -32, 800, 32, "true", "")
    + box("spawnpoint", "start", 0, 1, 16, 16, "false", "<a name=\"startpoint\" value=\"true\" />")
    + box("levelchange", "back", -8, 0, 32, 32, "false", "<a name=\"leveltarget\" value=\"fuzz\" /><a name=\"targetspawn\" value=\"start\" />")
    + "<P type=\"default\" idname=\"ring\">" + params % "true" + "<verts>" + ring + "</verts></P>\n</Objects></Level>\n")' \
    >"$corpus/level/hostile.xml"
cat >"$corpus/cutscene/level_end.xml" <<'XML'
<cutscene onend="level" level="../maps/test" levelspawn="nowhere"><page><text x="0" y="0" width="600" height="400" text="Off to a level by a path that climbs out of maps." /></page></cutscene>
XML
python3 -c 'import sys
sys.stdout.write("<adventure name=\"" + "N" * 5000 + "\" startlevel=\"../../x\" introscene=\"data/cutscenes/none.xml\" description=\"" + "word " * 4000 + "\" />\n")' \
    >"$corpus/adventure/hostile.xml"
cat >"$corpus/wave/hostile.xml" <<'XML'
<wave><event time="1e39" target="hatch" /><event time="-1e39" target="drill" /><event time="nan" target="gate" /><event time="100" target="" /><event time="200" target="nobody" /><event time="300" target="waves" /><event time="400" target="note" /><other time="1" target="hatch" /></wave>
XML

# Every glyph as wide as a descriptor may make it: a long text measures more than an int.
python3 -c 'import sys
g = "".join("<glyph charcode=\"%d\" image=\"vera_12.png\" width=\"9\" height=\"12\" xadvance=\"99999\"/>" % c for c in range(128))
sys.stdout.write("<font><descriptors>" + g + "</descriptors><imageindex><image filename=\"vera_12.png\"/></imageindex></font>\n")' \
    >"$corpus/fonts/wide.xml"

# Found by the fuzzer: an attribute value of UTF-8 first bytes running to the end of the file.
base64 -d >"$corpus/variables/utf8_lead_at_end.xml" <<'B64'
PD94bWwgdmVyc2lvbj0iMS4wIiA/Pgo8Z2FtZXZhcnM+CgogIGfp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp
6enp6enp6enp6enp6elsb3d0cyB0aGUgY2FtZXJhIHRyYSAvPgogICAgPHZhciBuYW1lPSJmcnVzdHVtY3VsbCIgdmFsdWU9IjEi
IHR5cGU9ImkudCIgZGVzY3JpcHRpb249IkRyYXcgb25seWVlcHMgaXQgb24gdGhlIHBsPGdhbWV2YXJzPnQiIC8+PHZhciBuYW1l
bmFtZT0ibWF4Z2licyIgdmFsdWU9Iis5w8PDw8PDw3QiIGRlc2NyaXB0aW9uPSJEcmF3IG9ubHkgdGhlIGJvZGllcyB0aGUgc3Bh
dCthbCBpbmRleCBmaW5kcyBpbnNpZGUgdGhlIG5kIHRoZSBwbGF5ZXIsIDAga2VlcHMg6enp6enp6enp6enp6enp6enp6enp6enp
6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp
6enp6enp6enp6enp6enp6enp6enp6enp6enp6elpJiBvbiB0aGUgcGw8Z2FsdGggaWFycyIgLz48dmFyIG5hbWVuYW1lPSJtYXhn
aWJzIiB2YWx1ZT0iKznDw8PDw8PDw8PDwzxnww==
B64

# Console text: the shipped configurations, and scripts that exec each other (parts after
# lines of "%%" become fuzz1.cfg, fuzz2.cfg, ...).
cp "$game/data/defaultconfig.txt" "$corpus/console/defaultconfig.txt"
cp "$game/data/userconfig.txt" "$corpus/console/userconfig.txt"
printf '%s\n' 'exec fuzz1.cfg' 'give cash 2147483647' '%%' 'give all' 'exec fuzz2.cfg' 'upgrade health' '%%' \
    'give health -2147483648' 'volumeup 2147483647' 'exec fuzz1.cfg' >"$corpus/console/nested.txt"
printf '%s\n' 'map cave' 'set maxgibs 99999999999' 'toggle noclip' 'warp 1e39 -1e39' 'savegame fuzzseed' \
    'loadgame fuzzseed' 'give quad' 'fireplayer' >"$corpus/console/play.txt"
# The player fired at places that are none: not-a-number and past a float.
printf '%s\n' 'map cave' 'fireplayer nan,0,0 500' 'fireplayer 1e39,-1e39,0 1e39' 'fireplayer 0,0,inf 500' \
    'playerinfo' 'fireplayer 1e15,0,0 500' >"$corpus/console/hostile_fireplayer.txt"
# A script that execs itself three times a line (an exec runs at most 256 scripts), colours
# and heights past a float, and mixer frequencies SDL cannot convert sounds for. The typed
# part is one line: only ';' separates typed commands.
printf '%s\n' 'exec fuzz1.cfg' '%%' 'exec fuzz1.cfg' 'exec fuzz1.cfg' 'exec fuzz1.cfg' >"$corpus/console/exec_fanout.txt"
printf '%s\n' 'con_colour 1e39,-1e39,inf,nan' 'con_height 1e999' >"$corpus/console/hostile_colour.txt"
printf '%s' 'soundfrequency 2000000000;soundrestart;playsound' >"$corpus/console/mixer_frequency_huge.txt"
printf '%s' 'soundfrequency 1;soundrestart;playsound' >"$corpus/console/mixer_frequency_one.txt"

# Archives of shipped files, stored and deflated, with fixed dates so every run writes the
# same bytes.
python3 - "$game" "$corpus/zip" <<'PY'
import sys, zipfile
game, out = sys.argv[1], sys.argv[2]
sets = {
    "text.zip": ["data/gamevars.xml", "data/keymaps.xml", "data/weapons.xml"],
    "fonts.zip": ["data/fonts/vera_12.xml", "data/fonts/vera_12.png"],
}
for name, members in sets.items():
    for method, suffix in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
        with zipfile.ZipFile(f"{out}/{suffix}_{name}", "w", method) as archive:
            for member in members:
                info = zipfile.ZipInfo(member, date_time=(2026, 1, 1, 0, 0, 0))
                info.compress_type = method
                with open(f"{game}/{member}", "rb") as f:
                    archive.writestr(info, f.read())
PY

# Save games written by the game itself: start it in a scratch copy with a start-up script
# that loads a level and saves, and stop it once the save is there.
source tools/xvfb.sh
[ -n "${DISPLAY:-}" ] || start_xvfb
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
make_save() {
    local level="$1" name="$2" work pid
    work="$(mktemp -d)"
    cp -r "$game/." "$work/"
    rm -f "$work/data/config.txt"
    printf 'firstrun 0\nvidwidth 320\nvidheight 240\nvidfullscreen 0\n' >"$work/data/config.txt"
    printf 'map %s\ngive all\ngive cash 60\nsavegame %s\n' "$level" "$name" >"$work/data/autoexec.txt"
    (cd "$work" && exec "$exe" >/dev/null 2>&1) &
    pid=$!
    for _ in $(seq 1 1200); do
        [ -s "$work/saves/$name.xml" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    # The file is written whole before the picture; give the picture a moment, then stop.
    sleep 0.5
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -s "$work/saves/$name.xml" ] || { echo "the game wrote no save of $level"; rm -rf "$work"; exit 1; }
    cp "$work/saves/$name.xml" "$corpus/save/$name.xml"
    rm -rf "$work"
}
make_save test test
make_save cave cave
# Levels full of enemies and level objects, so that their saved states are read too.
make_save hazards hazards
make_save outpost outpost
# Saved counts and times edited out of range: a race start's last touch beyond a float, a
# spawner's counts at both ends of an int.
python3 - "$corpus/save" <<'PY'
import re, sys
out = sys.argv[1]
def edit(source, target, idname, change):
    text = open(f"{out}/{source}").read()
    start = text.index(f'idname="{idname}"')
    begin = text.index("<custom ", start)
    end = text.index(">", begin)
    open(f"{out}/{target}", "w").write(text[:begin] + change(text[begin:end]) + text[end:])
def counts(custom):
    custom = re.sub(r' numspawned="[^"]*"', ' numspawned="-2147483648"', custom)
    return re.sub(r' numalive="[^"]*"', ' numalive="2147483647"', custom)
edit("hazards.xml", "hostile_race_lasttouch.xml", "racestart1",
     lambda custom: re.sub(r' lasttouch="[^"]*"', "", custom).replace("<custom ", '<custom lasttouch="1e999" ', 1))
edit("cave.xml", "hostile_spawner_counts.xml", "eastgate", counts)
PY
# The cave's egg layer with its eggs counted as less than none and a limit past any level's.
python3 - "$corpus/save/cave.xml" "$corpus/save/cave_layer.xml" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
layer = re.search(r'<P [^>]*type="egglayer">.*?</P>', text, re.S).group(0)
counted = re.sub(r' numalive="[^"]*" maxalive="[^"]*"', ' numalive="-2147483648" maxalive="2147483647"', layer)
open(sys.argv[2], "w").write(text.replace(layer, counted))
PY
make_save bunker bunker
# The bunker's search light caught mid-rest with the player in its light, at times past any
# level's length and no number at all; its turrets aimed nowhere and far past the level.
sed -e 's/ pauseduntil="[^"]*"/ pauseduntil="1e30"/' -e 's/ untriggertime="[^"]*"/ untriggertime="nan" targetsince="-1e30"/' \
    -e '0,/ aimdirection="[^"]*"/s// aimdirection="0,0,0"/' -e 's/ aimdirection="-1,0,0"/ aimdirection="1e39,-inf,nan"/' \
    "$corpus/save/bunker.xml" >"$corpus/save/bunker_light.xml"
# The test level's save with swarmers: one as saved, one with a life end past any life, one
# without any.
python3 - "$corpus/save/test.xml" "$corpus/save/swarmers.xml" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
grunt = re.search(r'( *<P idname="plasmagrunt1" type="plasmagrunt">.*?</P>\n)', text, re.S).group(1)
next_id = int(re.search(r'nextbodyid="(\d+)"', text).group(1))
text = text.replace(f'nextbodyid="{next_id}"', f'nextbodyid="{next_id + 3}"', 1)
made = []
for i, end in enumerate(('7000.000000', '1e30', None)):
    p = grunt.replace('idname="plasmagrunt1" type="plasmagrunt"', f'idname="swarmer{i}" type="swarmer"')
    p = re.sub(r' autoid="\d+"', f' autoid="{next_id + i}"', p)
    if end:
        p = p.replace(' level="1" />', f' level="1" lifeend="{end}" />')
    made.append(p)
open(sys.argv[2], "w").write(text.replace(grunt, grunt + "".join(made)))
PY
# The outpost's drill running, its events kept per receiver: one that was reached, one that
# never existed, and pieces that are no numbers or beyond an int.
python3 - "$corpus/save/outpost.xml" "$corpus/save/outpost_drill.xml" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
drill = re.search(r'<P idname="drill" type="wavecontroller">.*?</P>', text, re.S).group(0)
running = drill.replace(' active="false" starttime="0.000000"', ' active="true" starttime="-1e30"')
running = re.sub(r' pendingevents="[^"]*"', ' pendingevents="0:-1,1:2147483647,2:-2147483648,:,x:y,99999999999:3,2:,1"',
                 running)
open(sys.argv[2], "w").write(text.replace(drill, running))
PY
# Images and sounds as shipped, a few of each kind, and files that lie about themselves.
for f in particles/spark.png images/checkers.png gui/test.png particles/beam.tga; do
    cp "$game/data/$f" "$corpus/image/$(basename "$f")"
done
for f in gui/MouseTick.wav player/empty_click.wav test/test.ogg; do
    cp "$game/data/sounds/$f" "$corpus/audio/$(basename "$f")"
done
python3 - "$corpus" <<'PY'
import struct, sys
out = sys.argv[1]
spark = open(f"{out}/image/spark.png", "rb").read()
# Cut inside its picture data.
open(f"{out}/image/cut.png", "wb").write(spark[: len(spark) // 2])
# A run-length Targa whose packets cover the picture exactly, and one whose header claims
# no bits a pixel over the widest picture the format holds.
rle = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 4, 4, 32, 0x28) + (b"\x8f" + b"\x10\x20\x30\xff")
open(f"{out}/image/rle.tga", "wb").write(rle)
open(f"{out}/image/wide.tga", "wb").write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 65535, 65535, 0, 0))
# A wave file whose chunk sizes claim far more than it holds, and one with no samples at all.
fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, 1, 22050, 44100, 2, 16)
open(f"{out}/audio/liar.wav", "wb").write(b"RIFF" + struct.pack("<I", 0x7fffffff) + b"WAVE" + fmt +
                                         b"data" + struct.pack("<I", 0x7ffffff0) + b"\0\1" * 8)
open(f"{out}/audio/empty.wav", "wb").write(b"RIFF" + struct.pack("<I", 36) + b"WAVE" + fmt + b"data" +
                                          struct.pack("<I", 0))
# An Ogg stream cut after its first page.
ogg = open(f"{out}/audio/test.ogg", "rb").read()
open(f"{out}/audio/cut.ogg", "wb").write(ogg[: ogg.find(b"OggS", 4)])
# The cave's save with three of the player's drones: one as the swarm weapon leaves them at the
# top level, one with a strike past any level's and a strike time past a float's reach, one
# with a strike below none and no strike time at all.
python3 - "$corpus/save/cave.xml" "$corpus/save/cave_drones.xml" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
next_id = int(re.search(r'nextbodyid="(\d+)"', text).group(1))
text = text.replace(f'nextbodyid="{next_id}"', f'nextbodyid="{next_id + 3}"', 1)
drone = """        <P idname="" type="swarmmember">
            <params targets="" solid="true" entity="true" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1.000000" texhshift="0.000000" texvscale="1.000000" texvshift="0.000000" texrotate="0.000000" textured="true" texture="data/images/swarmmember.png" visible="true" z-shift="0" mass="10.000000" />
            <verts>
                <v origin="-11.2416,32.6244,0" colour="255,255,255,255" texcoords="0,0" />
                <v origin="4.75844,32.6244,0" colour="255,255,255,255" texcoords="1,0" />
                <v origin="4.75844,48.6244,0" colour="255,255,255,255" texcoords="1,1" />
                <v origin="-11.2416,48.6244,0" colour="255,255,255,255" texcoords="0,1" />
            </verts>
            <attributes />
            <custom renderpos="-3.41488,40.898,0" oldpos="-3.67486,41.3083,0" pos="-3.24156,40.6244,0" vel="17.332,-27.3582,0" frozenvel="17.332,-27.3582,0" constantvelocity="0,0,0" nonmassmover="false" isfiring="false" nextthink="0.000000" gravitymultiplier="0.000000" liquidfriction="0.000000" inliquid="false" inliquidlastframe="false" cancleanup="false" texture="data/images/swarmmember.png" autoid="ID" health="200" maxhealth="200" armour="0" maxarmour="200" takedamage="true" showdamage="true" dying="false" deathtime="15000.000000" deathdelay="5000.000000" nextpaintime="0.000000" notarget="false" numalive="0" maxalive="0" ownerid="0" hasquad="false" quadtime="0.000000" damagefactor="1.000000" hasinvinc="false" invinctime="0.000000" damagetakenfactor="1.000000" numlives="1" inlimbo="false" revivetime="0.000000" initialhealth="100" lifetime="15000.000000" STRIKE />
        </P>
"""
strikes = ('strikedamage="40" nextstrike="500.000000"', 'strikedamage="2147483647" nextstrike="1e39"',
           'strikedamage="-9"')
made = "".join(drone.replace('"ID"', f'"{next_id + i}"').replace("STRIKE", strike) for i, strike in enumerate(strikes))
open(sys.argv[2], "w").write(text.replace("    </Objects>", made + "    </Objects>", 1))
PY
# Sound files whose headers SDL's loaders trust: rates and channel counts its converter cannot
# take (a wave file at 1 Hz made the game jump to a broken address), sizes far past the file,
# and ADPCM blocks of no length, beside a sound of each kind that plays.
python3 - "$game/data/sounds/gui/MouseTick.wav" "$corpus/audio" <<'PY'
import base64, struct, sys
wav = open(sys.argv[1], "rb").read()
out = sys.argv[2]
pcm = wav[wav.find(b"data") + 8:]
pcm = pcm[: len(pcm) // 2 * 2]
def riff(body):
    return b"RIFF" + struct.pack("<I", len(body) + 4) + b"WAVE" + body
def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body
def pcm_wav(rate, channels):
    return riff(chunk(b"fmt ", struct.pack("<HHIIHH", 1, channels, rate, rate * 2, 2, 16)) + chunk(b"data", pcm))
open(f"{out}/slow.wav", "wb").write(pcm_wav(1, 1))
open(f"{out}/nochannels.wav", "wb").write(pcm_wav(22050, 0))
# A length field that reads "WAVE", which SDL takes as a header without one.
open(f"{out}/nolength.wav", "wb").write(b"RIFFWAVE" + b"fmt " + struct.pack("<I", 0xfffffff0) + pcm[:64])
def ima(align):
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, 22050, 11100, align, 4, 2, 505)
    return riff(chunk(b"fmt ", fmt) + chunk(b"data", bytes(512)))
open(f"{out}/ima.wav", "wb").write(ima(256))
open(f"{out}/ima_noblock.wav", "wb").write(ima(0))
coefficients = struct.pack("<14h", 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232)
def msadpcm(align):
    fmt = struct.pack("<HHIIHHHHH", 2, 1, 22050, 11100, align, 4, 32, 1012, 7) + coefficients
    return riff(chunk(b"fmt ", fmt) + chunk(b"data", bytes(1024)))
open(f"{out}/msadpcm.wav", "wb").write(msadpcm(512))
open(f"{out}/msadpcm_noblock.wav", "wb").write(msadpcm(0))
def form(kind, chunks):
    body = kind + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body)) + body
def bechunk(tag, body):
    return tag + struct.pack(">I", len(body)) + body + b"\0" * (len(body) & 1)
big = b"".join(struct.pack(">h", v) for v in struct.unpack(f"<{len(pcm) // 2}h", pcm))
rate22050 = bytes([0x40, 0x0d, 0xac, 0x44, 0, 0, 0, 0, 0, 0])
def aiff(frames, rate):
    return form(b"AIFF", [bechunk(b"COMM", struct.pack(">HIH", 1, frames, 16) + rate),
                          bechunk(b"SSND", struct.pack(">II", 0, 0) + big)])
open(f"{out}/tick.aiff", "wb").write(aiff(len(big) // 2, rate22050))
open(f"{out}/liar.aiff", "wb").write(aiff(0x7fffffff, rate22050))
open(f"{out}/slow.aiff", "wb").write(aiff(len(big) // 2, bytes([0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0])))
svx = lambda rate: form(b"8SVX", [bechunk(b"VHDR", struct.pack(">IIIHBBI", len(pcm) // 2, 0, 0, rate, 1, 0, 65536)),
                                  bechunk(b"BODY", bytes(b >> 8 & 0xff for b in struct.unpack(f"<{len(pcm) // 2}h", pcm)))])
open(f"{out}/tick.8svx", "wb").write(svx(22050))
open(f"{out}/norate.8svx", "wb").write(svx(0))
def voc(blocks):
    return b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010a, 0x1129) + blocks + b"\0"
def block(kind, body):
    return bytes([kind]) + struct.pack("<I", len(body))[:3] + body
open(f"{out}/tick.voc", "wb").write(voc(block(1, bytes([211, 0]) + bytes(128 + (b >> 8) & 0xff for b in struct.unpack(f"<{len(pcm) // 2}h", pcm)))))
open(f"{out}/slow.voc", "wb").write(voc(block(9, struct.pack("<IBB6x", 1, 16, 1) + pcm)))
open(f"{out}/nochannels.voc", "wb").write(voc(block(9, struct.pack("<IBB6x", 22050, 16, 0) + pcm)))
# Sound past the end block and behind a block of none, which SDL reads past what it set aside.
open(f"{out}/pastend.voc", "wb").write(voc(block(1, bytes([211, 0]) + bytes(100)) + b"\0" + block(2, bytes(4000))))
open(f"{out}/emptyblock.voc", "wb").write(voc(block(1, bytes([211, 0])) + block(2, bytes(4000))))
# A marker, whose two bytes SDL reads besides its length, hiding an end block and sound after it
# (found by the fuzzer).
open(f"{out}/marker.voc", "wb").write(voc(block(1, bytes([211, 0]) + bytes(100)) + block(4, bytes(2)) + bytes(3) +
                                          block(2, bytes(4000))))
# The test sound at 1 Hz, its first page's checksum made anew so that the decoder reads it.
ogg = bytearray(open(f"{out}/test.ogg", "rb").read())
struct.pack_into("<I", ogg, ogg.find(b"\x01vorbis") + 12, 1)
page_end = 27 + ogg[26] + sum(ogg[27:27 + ogg[26]])
ogg[22:26] = bytes(4)
crc = 0
for byte in ogg[:page_end]:
    crc ^= byte << 24
    for _ in range(8):
        crc = (crc << 1 ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
struct.pack_into("<I", ogg, 22, crc)
open(f"{out}/slow.ogg", "wb").write(ogg)
# Found by the fuzzer: a FLAC stream without its stream information, which SDL converted from a
# format it never set.
open(f"{out}/noinfo.flac", "wb").write(base64.b64decode(
    "ZkxhQ4UAAAAAAAD/Xl5eXgEeXnZnUwAAJQ9nUwAGAAAAAd4tnF5PZ2dTAAAAAADOAR4Bdm9yYmlzAACpAV5eXl5eHgF2Z1MAACUPAXZvcmJpcwAA"
    "AAABAAAAAKmpAfNuPTwASACdAAAI"))
PY
echo "Seed corpora written to $corpus"
