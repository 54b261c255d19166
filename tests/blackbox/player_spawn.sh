#!/usr/bin/env bash
# The real game with its rules: autoexec loads the shipped level "cave", whose start point lies
# away from the origin. After the title scene the player must stand there: the rules' player
# dump says so, and the game's own screenshot shows the player's body drawn where the camera
# looks, on the cave floor. Keys bound in autoexec take the screenshot, dump the player and quit.
#   player_spawn.sh <brontavurex executable> <game directory> [timeout seconds]
# BX_BLACKBOX_PICTURES=<dir> keeps the screenshot.
set -u

exe="${1:?usage: player_spawn.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: player_spawn.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import convert
make_work_dir

# The start point of maps/cave.xml (its spawn point marked "startpoint"), in world units.
start_x=80
start_y=9
printf '%s\n' "bind f7 playerinfo" "bind f8 screenshot" "bind f9 quit" "map cave" >"$work/data/autoexec.txt"

# green_count <picture> <area>: pixels of the level's grass in the area.
green_count() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- 2>/dev/null | awk '
        /^#/ { next }
        { gsub(/[()]/, "", $2); split($2, c, ","); if (c[2] > 100 && c[2] > c[1] + 40 && c[2] > c[3] + 40) n++ }
        END { print n + 0 }'
}

centre_box="160x160+$((centre_x - 80))+$((centre_y - 80))"

start_game
wait_for_log "Found on disk: maps/cave.xml" "the level file being read"
wait_for_log "MAIN New Res: " "the main interface"
# The level was loaded by autoexec during start-up, with the rules already installed.
rules_line="$(grep -n -m1 -F "============ INIT GAMEPLAY ============" "$work/outputlog.txt" | cut -d: -f1)"
map_line="$(grep -n -m1 -F "Found on disk: maps/cave.xml" "$work/outputlog.txt" | cut -d: -f1)"
[ -n "$rules_line" ] || fail "the rules were not installed"
[ "$rules_line" -lt "$map_line" ] || fail "the level was read before the rules were installed"
# ... and with the effects and sounds its objects look up as they are made.
for defs in data/particles/particles.xml data/sounds/sounds.xml; do
    defs_line="$(grep -n -m1 -F "Found on disk: $defs" "$work/outputlog.txt" | cut -d: -f1)"
    [ -n "$defs_line" ] && [ "$defs_line" -lt "$map_line" ] || fail "the level was read before $defs"
done
! grep -F "Couldn't find particle def" "$work/outputlog.txt" || fail "the level's objects missed their effects"

# A key ends the title scene once its text shows; the level then runs behind no GUI. (Without
# the key the scene ends by itself a few seconds later.)
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
# The pointer comes to the window's middle while the title plays, and then rests.
point_at "$centre_x" "$centre_y"
press space
# Wait until the picture shows the player centred: the camera trails it after the level start
# (slow under the sanitizers on a busy machine).
wait_for_centred_player "$work/window.png" 160 "the player after the title scene"

press F8
wait_for_file "screenshots/screenshot0000.png" "the screenshot"
wait_for_log "Writing screenshot to screenshots/screenshot0000.png" "the screenshot message"
picture="$work/screenshots/screenshot0000.png"
size="$(readable_picture "$picture" "the screenshot")"
keep_picture "$picture" player_spawn.png
[ "$size" = "1024x768" ] || fail "the screenshot is $size, not the 1024x768 window"

# The player's body, a 16 by 16 square drawn with its texture, at the centre of the view...
read -r count mx my <<<"$(player_pixels "$picture" "$centre_box")"
numbers "the player's pixels in the screenshot" "$count" "$mx" "$my"
[ "$count" -ge 80 ] || fail "no player drawn near the centre of the screenshot ($count yellow pixels)"
[ "$count" -le 1200 ] || fail "far more yellow near the centre than one player body ($count pixels)"
centred "$mx" "$my" || fail "the player is drawn at $mx,$my instead of the centre $centre_x,$centre_y"
# ...and nowhere else in the world below the HUD's top row.
read -r whole _ _ <<<"$(player_pixels "$picture" "1024x640+0+128")"
numbers "the yellow pixels of the world" "$whole"
[ "$((whole - count))" -le 20 ] || fail "yellow pixels away from the player: $((whole - count))"
# It stands on the grass of the cave floor at the start point, not in the air or in the rock.
below="$(green_count "$picture" "60x14+$((centre_x - 30))+$((centre_y + 8))")"
numbers "the grass below the player" "$below"
[ "$below" -ge 40 ] || fail "no grass under the player (only $below green pixels)"
above="$(green_count "$picture" "60x40+$((centre_x - 30))+$((centre_y - 60))")"
numbers "the grass above the player" "$above"
[ "$above" -le 10 ] || fail "grass above the player: it is not standing on the floor ($above green pixels)"

# Where the rules say the player is.
player_dump F7 "the player dump"
read -r px py _ _ _ <<<"$(player_state)"
awk -v x="$px" -v y="$py" -v sx="$start_x" -v sy="$start_y" 'BEGIN { exit !((x - sx) ^ 2 < 4 && (y - sy) ^ 2 < 4) }' ||
    fail "the player is at $px,$py, not at the start point $start_x,$start_y"
grep -q "^Current Level: cave : " "$work/playerinfo.txt" || fail "the dump names another level: $(cat "$work/playerinfo.txt")"
# The crosshair is under the pointer, at the middle of the view where the player stands, although
# the mouse has not moved since the title scene.
aim="$(grep -m1 '^Player Mouse Pos: ' "$work/playerinfo.txt")"
aim="${aim#Player Mouse Pos: }"
ax="$(echo "$aim" | cut -d, -f1)"
ay="$(echo "$aim" | cut -d, -f2)"
numbers "the aim point \"$aim\"" "$ax" "$ay"
awk -v x="$px" -v y="$py" -v ax="$ax" -v ay="$ay" 'BEGIN { exit !((x - ax) ^ 2 + (y - ay) ^ 2 < 400) }' ||
    fail "the crosshair aims at $ax,$ay, not under the resting pointer by the player at $px,$py"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
shutdown_line="$(grep -n -m1 -F "============ SHUTDOWN GAMEPLAY ============" "$work/outputlog.txt" | cut -d: -f1)"
fps_line="$(grep -n -m1 '^AVG FPS:' "$work/outputlog.txt" | cut -d: -f1)"
[ -n "$shutdown_line" ] || fail "the rules were not shut down"
[ -n "$fps_line" ] && [ "$shutdown_line" -lt "$fps_line" ] || fail "the rules' shut-down does not come before the quit step"
[ -f "$work/data/config.txt" ] || fail "data/config.txt was not written at exit"
grep -qxF "bind f8 screenshot" "$work/data/config.txt" || fail "config.txt lost the binds of the rules' input"

echo "PASS"
