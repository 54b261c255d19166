#!/usr/bin/env bash
# Synthesises every sound sample of the game with sox and writes the sound
# definitions file game/data/sounds/sounds.xml from the key table below.
#
#     bash tools/make_sounds.sh
#
# Output: 22050 Hz, 16-bit, mono WAV (test/test.ogg is Ogg Vorbis).
# sox runs in repeatable mode (-R) without dither (-D), so its noise is the
# same on every run and the files come out byte for byte identical.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/game/data/sounds"
RATE=22050

need_sox() {
  if command -v sox >/dev/null && sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis'; then
    return
  fi
  echo "make_sounds.sh needs sox with Ogg Vorbis support (Debian: sox libsox-fmt-all)" >&2
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y sox libsox-fmt-all
}
need_sox

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

sx() { sox -R -D -V1 "$@"; }

# layer NAME SYNTH-AND-EFFECTS...: one float layer in $TMP/NAME.wav.
layer() {
  local name=$1
  shift
  sx -n -r "$RATE" -c 1 -e floating-point -b 32 "$TMP/$name.wav" "$@"
}

# quiet NAME SECONDS: a silent float layer, for gaps in sequences.
quiet() {
  sx -n -r "$RATE" -c 1 -e floating-point -b 32 "$TMP/$1.wav" trim 0 "$2"
}

# joined NAME PART...: the parts one after another.
joined() {
  local name=$1 part
  shift
  local inputs=()
  for part in "$@"; do inputs+=("$TMP/$part.wav"); done
  sx "${inputs[@]}" "$TMP/$name.wav"
}

# put FILE PEAK-DB PART [GAIN PART]...: mixes the parts (each scaled by its
# gain; the first has gain 1) and writes the finished sample, peak at PEAK-DB.
put() {
  local file=$1 peak=$2
  shift 2
  local inputs=(-v 1 "$TMP/$1.wav")
  shift
  while [ $# -gt 0 ]; do
    inputs+=(-v "$1" "$TMP/$2.wav")
    shift 2
  done
  mkdir -p "$(dirname "$OUT/$file")"
  if [ ${#inputs[@]} -eq 3 ]; then
    sx "${inputs[@]}" -r "$RATE" -c 1 -e signed-integer -b 16 "$OUT/$file" norm "$peak"
  else
    sx -m "${inputs[@]}" -r "$RATE" -c 1 -e signed-integer -b 16 "$OUT/$file" norm "$peak"
  fi
}

# Sounds played by key. "= text" starts a group (its comment in sounds.xml);
# a key line is: key, file under data/sounds/, channel, volume, positional.
# Channel -1 is any free channel. Volume (a percentage) only changes
# positional sounds. The player's own feedback is not positional, so it
# never fades when the listener lags behind the player.
KEYS='
= Explosions: grenades, rockets, barrels, kamikaze grunts, turrets, electro towers, machines and mines
0 weapons/explosion.wav -1 120 true
= Shots: railgun, pistol, chaingun (one of 5 to 8 at random), shotgun, lightning gun (looped while it fires), plasma gun, melee strike
4 weapons/railgun.wav -1 100 true
5 weapons/pistol.wav -1 100 true
6 weapons/chaingun1.wav -1 100 true
7 weapons/chaingun2.wav -1 100 true
8 weapons/chaingun3.wav -1 100 true
21 weapons/shotgun.wav -1 110 true
22 weapons/lightning_loop.wav -1 90 true
23 weapons/plasma_gun.wav -1 100 true
36 weapons/melee.wav -1 100 true
= Launches and projectiles: rocket (also the swarm), grenade, grappling hook out and stuck, plasma bolt out and hitting
1 weapons/rocket_launch.wav -1 100 true
2 weapons/grenade_launch.wav -1 100 true
3 weapons/hook_launch.wav -1 90 true
20 weapons/hook_stick.wav -1 90 true
34 weapons/plasma_bolt.wav -1 100 true
35 weapons/plasma_hit.wav -1 100 true
= Bounces of gibs and grenades, one of the two at random
12 world/bounce1.wav -1 60 true
13 world/bounce2.wav -1 60 true
= The player: weapon switch, empty weapon, cash, power-up taken (also the screen wiper), firing with quad damage, quad damage ends, upgrade reached
9 player/weapon_switch.wav -1 100 false
10 player/empty_click.wav -1 100 false
24 player/cash.wav -1 100 false
25 player/powerup.wav -1 100 false
26 player/quad_fire.wav -1 100 false
27 player/quad_end.wav -1 100 false
30 player/upgrade.wav -1 100 false
= Pickups: ammunition, armour, weapon, health, mega health taken; a pickup comes back, a race block returns or the player revives
14 items/ammo.wav -1 100 true
16 items/armour.wav -1 100 true
17 items/weapon.wav -1 100 true
18 items/health.wav -1 100 true
29 items/megahealth.wav -1 100 true
15 items/respawn.wav -1 90 true
= Level objects: water splash, teleport (at both ends) and bodies set down by spawners and egg layers, switch pressed or bacteria split, electric grid switched on and off
11 world/water_splash.wav -1 90 true
19 world/teleport.wav -1 100 true
33 world/switch.wav -1 90 true
38 world/grid_on.wav -1 80 true
39 world/grid_off.wav -1 80 true
= Jump pad, and a hit by an electric grid or ball of death: they sound on every touch, so each keeps a reserved channel where a new touch restarts it instead of piling up copies
28 world/jumppad.wav 8 80 true
37 world/electric_hit.wav 7 90 true
= Enemies: alert of turrets, electro towers and search lights, kamikaze grunt sees the player, egg cracks, egg hatches, engineer repairs a machine
31 enemies/alert.wav -1 100 true
32 enemies/kamikaze.wav -1 100 true
40 enemies/egg_crack.wav -1 90 true
41 enemies/egg_hatch.wav -1 100 true
42 enemies/repair.wav -1 70 true
'

# Samples played by file name only: menus and widgets, pause and resume, the
# console's test sound, and ambient loops for sound bodies in levels. None of
# them may also have a key: the game loads a file once and keeps the settings
# of its first use, so a keyed positional sample would fade in the menus.
BY_FILE='
gui/FluxWideDown.wav
gui/MenuSmoothClose.wav
gui/MouseTick.wav
gui/MouseSquare.wav
gui/MousePulse.wav
gui/SineHear.wav
events/Off3.wav
events/On3.wav
test/test.ogg
ambient/machine_hum.wav
ambient/wind.wav
ambient/drip.wav
'

# Start clean, so a renamed sample leaves nothing behind.
for dir in weapons world player items enemies gui events test ambient; do
  rm -rf "${OUT:?}/$dir"
done
mkdir -p "$OUT"

# ---- explosions and weapons ----

layer boom_noise synth 1.1 brownnoise highpass 25 lowpass 700 fade h 0.005 1.1 1.05
layer boom_thump synth 0.6 sine 90/32 fade l 0 0.6 0.6
layer boom_crack synth 0.15 whitenoise lowpass 3000 fade l 0 0.15 0.15
put weapons/explosion.wav -1 boom_noise 0.9 boom_thump 0.5 boom_crack

layer rocket_hiss synth 0.7 pinknoise highpass 400 lowpass 4000 fade t 0.04 0.7 0.6
layer rocket_whump synth 0.35 sine 220/60 fade l 0 0.35 0.35
put weapons/rocket_launch.wav -1 rocket_hiss 0.8 rocket_whump

layer gl_thunk synth 0.18 sine 160/70 fade l 0 0.18 0.18
layer gl_pop synth 0.06 whitenoise lowpass 1500 fade l 0 0.06 0.06
put weapons/grenade_launch.wav -2 gl_thunk 0.7 gl_pop

layer hook_zip synth 0.2 sine 500/1900 fade t 0.005 0.2 0.08
layer hook_air synth 0.2 whitenoise highpass 2500 fade t 0.02 0.2 0.15
put weapons/hook_launch.wav -3 hook_zip 0.25 hook_air

layer stick_a synth 0.2 square 1180 fade l 0 0.2 0.2
layer stick_b synth 0.2 sine 2630 fade l 0 0.2 0.2
layer stick_tick synth 0.02 whitenoise fade l 0 0.02 0.02
put weapons/hook_stick.wav -3 stick_a 0.7 stick_b 0.6 stick_tick

layer rail_zap synth 0.6 sawtooth 2400:180 tremolo 28 60 fade t 0 0.6 0.45
layer rail_ring synth 0.6 sine 1320 fade l 0 0.6 0.6
layer rail_crack synth 0.08 whitenoise fade l 0 0.08 0.08
put weapons/railgun.wav -1 rail_zap 0.6 rail_ring 0.7 rail_crack

# Pistol and chaingun: noise bursts with a fast decay; each chaingun shot
# sits in its own band so the rapid fire does not sound like one loop.
shot() {
  local file=$1 len=$2 lo=$3 hi=$4 thump=$5
  layer "${file//\//_}_n" synth "$len" whitenoise highpass "$lo" lowpass "$hi" fade l 0 "$len" "$len"
  layer "${file//\//_}_t" synth "$len" sine "$thump" fade l 0 "$len" "$len"
  put "$file" -1 "${file//\//_}_n" 0.6 "${file//\//_}_t"
}
shot weapons/pistol.wav 0.22 300 5000 180/80
shot weapons/chaingun1.wav 0.14 500 3500 150/90
shot weapons/chaingun2.wav 0.14 900 6000 200/110
shot weapons/chaingun3.wav 0.14 350 2500 130/70

layer sg_blast synth 0.45 whitenoise lowpass 3000 fade l 0 0.45 0.45
layer sg_body synth 0.5 brownnoise highpass 25 lowpass 900 fade l 0 0.5 0.5
layer sg_boom synth 0.3 sine 100/40 fade l 0 0.3 0.3
put weapons/shotgun.wav -1 sg_blast 0.8 sg_body 0.8 sg_boom

# The lightning gun loops its sample: whole cycles of every tone and no
# fades, so the seam does not click.
layer lg_buzz synth 0.5 sawtooth 110 tremolo 20 70
layer lg_crackle synth 0.5 whitenoise highpass 1800 tremolo 38 90
layer lg_hum synth 0.5 square 220 vol 0.3
put weapons/lightning_loop.wav -3 lg_buzz 0.7 lg_crackle 0.5 lg_hum

layer pg_pew synth 0.25 sine 1900/380 fade t 0 0.25 0.2
layer pg_edge synth 0.25 square 950:190 fade l 0 0.25 0.25
put weapons/plasma_gun.wav -2 pg_pew 0.3 pg_edge

layer pb_bloop synth 0.14 sine 700/1500 fade t 0.005 0.14 0.06
layer pb_buzz synth 0.14 triangle 350/750 fade t 0.005 0.14 0.06
put weapons/plasma_bolt.wav -3 pb_bloop 0.6 pb_buzz

layer ph_fizz synth 0.3 whitenoise highpass 1500 fade l 0 0.3 0.3
layer ph_drop synth 0.25 sine 650/180 fade t 0 0.25 0.2
put weapons/plasma_hit.wav -2 ph_fizz 0.8 ph_drop

layer melee_swish synth 0.12 pinknoise highpass 600 fade t 0.04 0.12 0.08
layer melee_hit synth 0.22 brownnoise highpass 25 lowpass 800 fade l 0 0.22 0.22
layer melee_thud synth 0.22 sine 130/50 fade l 0 0.22 0.22
quiet melee_gap 0.08
joined melee_late melee_gap melee_hit
joined melee_late_thud melee_gap melee_thud
put weapons/melee.wav -1 melee_swish 1 melee_late 1 melee_late_thud

# ---- bounces ----

layer b1_thud synth 0.12 sine 240/150 fade l 0 0.12 0.12
layer b1_tap synth 0.03 pinknoise lowpass 2500 fade l 0 0.03 0.03
put world/bounce1.wav -4 b1_thud 0.5 b1_tap

layer b2_thud synth 0.1 sine 330/190 fade l 0 0.1 0.1
layer b2_tap synth 0.03 brownnoise highpass 25 lowpass 1800 fade l 0 0.03 0.03
put world/bounce2.wav -4 b2_thud 0.6 b2_tap

# ---- the player ----

layer sw_click1 synth 0.025 whitenoise highpass 1500 fade l 0 0.025 0.025
layer sw_clack synth 0.05 square 420 fade l 0 0.05 0.05
quiet sw_gap 0.06
joined weapon_switch sw_click1 sw_gap sw_clack
put player/weapon_switch.wav -4 weapon_switch

layer empty_click synth 0.04 square 2200 highpass 1200 fade l 0 0.04 0.04
put player/empty_click.wav -6 empty_click

layer cash_1 synth 0.09 sine 1318.5 fade l 0 0.09 0.09
layer cash_2 synth 0.3 sine 1760 fade l 0 0.3 0.3
layer cash_2h synth 0.3 sine 3520 fade l 0 0.3 0.15
joined cash_seq cash_1 cash_2
quiet cash_gap 0.09
joined cash_hi cash_gap cash_2h
put player/cash.wav -3 cash_seq 0.3 cash_hi

layer pu_sweep synth 0.9 sine 300/1600 tremolo 12 40 fade t 0.02 0.9 0.3
layer pu_sparkle synth 0.9 triangle 600/3200 fade t 0.3 0.9 0.3
put player/powerup.wav -2 pu_sweep 0.4 pu_sparkle

layer qf_growl synth 0.3 sawtooth 70 tremolo 16 60 fade t 0.01 0.3 0.15
layer qf_sub synth 0.3 sine 55 fade t 0.01 0.3 0.15
put player/quad_fire.wav -3 qf_growl 0.8 qf_sub

layer qe_fall synth 0.7 sawtooth 800:120 lowpass 2000 fade t 0 0.7 0.4
layer qe_tone synth 0.7 sine 400/60 fade t 0 0.7 0.4
put player/quad_end.wav -2 qe_fall 0.8 qe_tone

fanfare_note() {
  layer "$1" synth "$2" square "$3" lowpass 3000 fade t 0.005 "$2" "$4"
  layer "$1_s" synth "$2" sine "$3" fade t 0.005 "$2" "$4"
}
fanfare_note fan_1 0.14 523.25 0.03
fanfare_note fan_2 0.14 659.26 0.03
fanfare_note fan_3 0.14 783.99 0.03
fanfare_note fan_4 0.8 1046.5 0.6
joined fan_sq fan_1 fan_2 fan_3 fan_4
joined fan_si fan_1_s fan_2_s fan_3_s fan_4_s
put player/upgrade.wav -2 fan_sq 1.2 fan_si

# ---- pickups: rising chimes, each kind in its own timbre ----

chime() {
  local name=$1 wave=$2 len=$3
  shift 3
  local parts=() i=0 f
  for f in "$@"; do
    i=$((i + 1))
    layer "${name}_$i" synth "$len" "$wave" "$f" fade t 0.004 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.7 }')"
    parts+=("${name}_$i")
  done
  joined "$name" "${parts[@]}"
}
chime ammo square 0.08 660 990
layer ammo_clack synth 0.03 whitenoise lowpass 3000 fade l 0 0.03 0.03
put items/ammo.wav -4 ammo 0.6 ammo_clack

chime armour triangle 0.11 440 659.26 987.77
layer armour_ring synth 0.5 sine 1975.5 fade l 0.2 0.5 0.3
put items/armour.wav -2 armour 0.25 armour_ring

chime weapon sawtooth 0.1 220 330 440
layer weapon_rack synth 0.06 brownnoise highpass 25 lowpass 1200 fade l 0 0.06 0.06
put items/weapon.wav -3 weapon 0.8 weapon_rack

chime health sine 0.12 523.25 659.26 783.99
put items/health.wav -2 health

chime mega sine 0.13 392 523.25 659.26 783.99 1046.5
chime mega_oct triangle 0.13 784 1046.5 1318.5 1568 2093
put items/megahealth.wav -2 mega 0.35 mega_oct

layer resp_shimmer synth 0.6 sine 300/1200 tremolo 18 50 fade t 0.05 0.6 0.3
layer resp_air synth 0.6 pinknoise highpass 3000 fade t 0.2 0.6 0.3
put items/respawn.wav -3 resp_shimmer 0.25 resp_air

# ---- level objects ----

layer splash_body synth 0.6 whitenoise bandpass 1200 900 tremolo 9 40 fade l 0.01 0.6 0.55
layer splash_plop synth 0.15 sine 500/180 fade l 0 0.15 0.15
put world/water_splash.wav -2 splash_body 0.7 splash_plop

layer tele_warble synth 0.7 sine 1600/180 tremolo 30 70 fade t 0.02 0.7 0.3
layer tele_phase synth 0.7 sawtooth 200/1400 lowpass 2500 fade t 0.1 0.7 0.4
put world/teleport.wav -2 tele_warble 0.5 tele_phase

layer switch_low synth 0.05 square 300 fade l 0 0.05 0.05
layer switch_high synth 0.04 whitenoise highpass 2500 fade l 0 0.04 0.04
quiet switch_gap 0.04
joined switch switch_low switch_gap switch_high
put world/switch.wav -3 switch

layer pad_boing synth 0.28 sine 140/620 tremolo 25 30 fade t 0.005 0.28 0.15
layer pad_whoosh synth 0.28 pinknoise highpass 800 fade t 0.05 0.28 0.2
put world/jumppad.wav -3 pad_boing 0.4 pad_whoosh

layer zap_buzz synth 0.25 sawtooth 60 tremolo 50 90 overdrive 10 fade l 0 0.25 0.25
layer zap_snap synth 0.25 whitenoise highpass 2000 tremolo 33 100 fade l 0 0.25 0.25
put world/electric_hit.wav -2 zap_buzz 0.7 zap_snap

layer grid_up synth 0.45 sawtooth 50/130 lowpass 1500 fade t 0.2 0.45 0.1
layer grid_up_s synth 0.45 whitenoise highpass 3000 tremolo 60 80 fade t 0.3 0.45 0.1
put world/grid_on.wav -3 grid_up 0.3 grid_up_s

layer grid_down synth 0.45 sawtooth 130:40 lowpass 1500 fade t 0 0.45 0.35
layer grid_down_s synth 0.1 whitenoise highpass 3000 fade l 0 0.1 0.1
put world/grid_off.wav -3 grid_down 0.3 grid_down_s

# ---- enemies ----

layer alert_hi synth 0.12 square 880 lowpass 4000 fade t 0.005 0.12 0.01
layer alert_lo synth 0.12 square 660 lowpass 4000 fade t 0.005 0.12 0.01
joined alert alert_hi alert_lo alert_hi alert_lo
put enemies/alert.wav -4 alert

layer kami_siren synth 0.6 sawtooth 350/1500 tremolo 11 50 lowpass 4000 fade t 0.02 0.6 0.1
layer kami_tone synth 0.6 sine 175/750 fade t 0.02 0.6 0.1
put enemies/kamikaze.wav -3 kami_siren 0.6 kami_tone

layer crack_1 synth 0.03 whitenoise highpass 1200 fade l 0 0.03 0.03
layer crack_2 synth 0.05 pinknoise highpass 600 fade l 0 0.05 0.05
quiet crack_gap1 0.04
quiet crack_gap2 0.06
joined egg_crack crack_1 crack_gap1 crack_2 crack_gap2 crack_1 crack_gap1 crack_2
put enemies/egg_crack.wav -3 egg_crack

layer hatch_squelch synth 0.45 pinknoise lowpass 900 tremolo 14 60 fade t 0.01 0.45 0.3
layer hatch_warble synth 0.45 sine 320/140 tremolo 7 40 fade t 0.01 0.45 0.3
put enemies/egg_hatch.wav -2 hatch_squelch 0.8 hatch_warble

layer weld_sparks synth 0.4 whitenoise highpass 3000 tremolo 24 95 fade t 0.01 0.4 0.15
layer weld_tone synth 0.4 sine 2000 tremolo 24 95 fade t 0.01 0.4 0.15
put enemies/repair.wav -4 weld_sparks 0.2 weld_tone

# ---- front end and pause ----

layer flux_sweep synth 0.16 sine 1300/420 fade t 0.003 0.16 0.1
layer flux_wide synth 0.16 square 650:210 lowpass 3000 fade t 0.003 0.16 0.1
put gui/FluxWideDown.wav -6 flux_sweep 0.3 flux_wide

layer close_glide synth 0.22 sine 720/300 fade h 0.02 0.22 0.15
put gui/MenuSmoothClose.wav -6 close_glide

layer tick synth 0.02 square 3000 highpass 1500 fade l 0 0.02 0.02
put gui/MouseTick.wav -9 tick

layer square_blip synth 0.06 square 660 lowpass 3500 fade t 0.003 0.06 0.02
put gui/MouseSquare.wav -8 square_blip

layer pulse_a synth 0.04 square 520 fade t 0.002 0.04 0.01
quiet pulse_gap 0.03
joined pulse pulse_a pulse_gap pulse_a
put gui/MousePulse.wav -8 pulse

layer sine_hear synth 0.3 sine 440/880 fade h 0.01 0.3 0.12
put gui/SineHear.wav -6 sine_hear

layer off_1 synth 0.1 sine 660 fade t 0.005 0.1 0.02
layer off_2 synth 0.16 sine 440 fade t 0.005 0.16 0.1
joined pause_off off_1 off_2
put events/Off3.wav -6 pause_off

layer on_tail synth 0.12 sine 660 fade t 0 0.12 0.1
joined pause_on_full off_2 on_tail
put events/On3.wav -6 pause_on_full

# The console's test sound.
layer test_1 synth 0.25 triangle 523.25 fade t 0.005 0.25 0.1
layer test_2 synth 0.25 triangle 659.26 fade t 0.005 0.25 0.1
layer test_3 synth 0.6 triangle 783.99 fade t 0.005 0.6 0.45
joined test test_1 test_2 test_3
mkdir -p "$OUT/test"
sx "$TMP/test.wav" -r "$RATE" -c 1 -C 3 "$OUT/test/test.ogg" norm -3

# ---- ambient loops for sound bodies in levels (whole cycles, no fades) ----

layer hum_1 synth 1.6 sine 55
layer hum_2 synth 1.6 sine 110 tremolo 2.5 30
layer hum_3 synth 1.6 brownnoise highpass 25 lowpass 400
put ambient/machine_hum.wav -6 hum_1 0.6 hum_2 0.5 hum_3

layer wind synth 2 pinknoise lowpass 900 tremolo 0.5 60
put ambient/wind.wav -8 wind

layer drip_plip synth 0.09 sine 1400/600 fade t 0.002 0.09 0.07
quiet drip_rest 0.6
quiet drip_rest2 0.45
layer drip_plip2 synth 0.08 sine 1100/520 fade t 0.002 0.08 0.06
joined drip drip_plip drip_rest drip_plip2 drip_rest2
put ambient/drip.wav -8 drip

# ---- the definitions file ----

xml="$OUT/sounds.xml"
{
  echo '<?xml version="1.0" ?>'
  echo '<!-- Generated by tools/make_sounds.sh; edit the script, not this file. -->'
  echo '<!-- id: the key the game plays; path: the sample; channel: -1 any free channel, 0 to 9 a reserved one;'
  echo '     volume: percentage for positional sounds; positional: "true" fades with distance from the player. -->'
  echo '<sounds>'
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    if [ "${line:0:2}" = "= " ]; then
      echo "    <!-- ${line:2} -->"
      continue
    fi
    read -r key file channel volume positional <<<"$line"
    printf '    <sound id="%s" path="data/sounds/%s" channel="%s" volume="%s" positional="%s" />\n' \
      "$key" "$file" "$channel" "$volume" "$positional"
  done <<<"$KEYS"
  echo '</sounds>'
} >"$xml"

# Every listed sample must exist and every written sample must be listed.
status=0
listed="$TMP/listed"
{
  grep -E '^[0-9]' <<<"$KEYS" | awk '{print $2}'
  grep -v '^$' <<<"$BY_FILE"
} | sort >"$listed"
(cd "$OUT" && find . -type f ! -name sounds.xml | sed 's|^\./||' | sort) >"$TMP/written"
if ! diff -u "$listed" "$TMP/written" >&2; then
  echo "make_sounds.sh: listed and written samples differ" >&2
  status=1
fi
dupes=$(grep -E '^[0-9]' <<<"$KEYS" | awk '{print $1}' | sort -n | uniq -d)
if [ -n "$dupes" ]; then
  echo "make_sounds.sh: keys listed twice: $dupes" >&2
  status=1
fi

# Silent or off-centre samples are mistakes of this script (some sox sweeps
# of non-sine waves drift, so falling sweeps here are linear).
while IFS= read -r file; do
  stats=$(sox "$OUT/$file" -n stat 2>&1)
  rms=$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stats")
  mean=$(awk '/^Mean +amplitude/ { print $3 }' <<<"$stats")
  if ! awk -v r="$rms" -v m="$mean" 'BEGIN { exit !(r > 0.01 && m < 0.02 && m > -0.02) }'; then
    echo "make_sounds.sh: $file has RMS $rms and mean $mean" >&2
    status=1
  fi
done <"$TMP/written"
[ $status -eq 0 ] || exit $status

keys=$(grep -cE '^[0-9]' <<<"$KEYS")
files=$(wc -l <"$TMP/written")
bytes=$(du -cb "$OUT" | tail -1 | cut -f1)
echo "wrote $keys keys and $files samples ($bytes bytes) under game/data/sounds/"
