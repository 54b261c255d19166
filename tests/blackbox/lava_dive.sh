#!/usr/bin/env bash
# In the shipped level "hazards" the player starts at the edge of a lava pit. With the default
# keys, D carries the player over the edge and S thrusts down into the lava; the health the save
# games record falls from the start's 100, and the game writes no fault into its log.
#   lava_dive.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: lava_dive.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: lava_dive.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f5 savegame before" "bind f6 savegame after" "bind f7 playerinfo" "bind f9 quit" \
    "map hazards" >"$work/data/autoexec.txt"

# saved_health <save name>: the health on the saved player, once the file is complete.
saved_health() {
    local file="$work/saves/$1.xml"
    wait_for_file "saves/$1.xml" "the save game $1"
    until grep -q "</save>" "$file" 2>/dev/null; do
        past_deadline && fail "the save game $1 was never completed"
        sleep 0.05
    done
    grep -o "<Player [^>]*" "$file" | grep -o ' health="[^"]*"' | cut -d'"' -f2
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_log "Found on disk: maps/hazards.xml" "the hazards level"
wait_for_frame F7 "the level to take the game's keys"

player_values F7 x0 y0
awk -v x="$x0" -v y="$y0" 'BEGIN { exit !(x > 150 && x < 200 && y > 0 && y < 20) }' ||
    fail "the player does not start on the edge of the pit: ($x0, $y0)"
press F5
before="$(saved_health before)"
[ "$before" = "100" ] || fail "the player starts with health $before"

# Over the edge, then down into the lava; wait until the player is in the pit.
hold_key d 0.5
hold_key s 1.0
x1="" y1=""
until_pit=$((SECONDS + 20))
while :; do
    player_values F7 x1 y1
    awk -v y="$y1" 'BEGIN { exit !(y < -20) }' && break
    [ "$SECONDS" -lt "$until_pit" ] || fail "the player never went down into the pit: ($x1, $y1)"
    hold_key s 0.3
done
awk -v x="$x1" 'BEGIN { exit !(x > 200 && x < 456) }' || fail "the player is in the ground, not the pit: ($x1, $y1)"
# At once: the dump puts the player in the pit, within the camera's lag of the centre, and the
# lava may kill it soon after. On a slow machine it may already have: a save is refused while
# the player lies dead, and a death in the lava shows the burn as well as a lower health does.
press F6
refused="Can't save game to saves/after.xml: the player is dead"
until [ -f "$work/saves/after.xml" ] || grep -qF -- "$refused" "$work/outputlog.txt" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the second save"
    past_deadline && fail "timed out waiting for the second save or its refusal"
    sleep 0.05
done
if grep -qF -- "$refused" "$work/outputlog.txt"; then
    after="dead"
else
    after="$(saved_health after)"
    numbers "the second save's player health" "$after"
    # The lava burns 10 at most every 200 ms.
    [ "$after" -lt 100 ] || fail "the health did not fall in the lava: $before -> $after"
fi
shot "$work/lava.png"
keep_picture "$work/lava.png" lava_dive.png
grep -qiw "segmentation\|exception\|nan" "$work/outputlog.txt" && fail "the log shows a fault"
grep -q "Defaulting to Body for" "$work/outputlog.txt" && fail "a kind of the level is missing: $(grep -m1 "Defaulting to Body for" "$work/outputlog.txt")"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: lava_dive (health $before -> $after at ($x1, $y1))"
