#!/usr/bin/env bash
# Quick save and quick load on keys of the player's own, in the real game: a save bound to F5
# and its load to F8 bring the player back to where F5 was pressed; a second F5 under the same
# name replaces the first, picture and all; a load with the player far away, and a load of the
# same save from another level, land there too. Both saves are made on the flat floor either
# side of the start: on the slope further right the player creeps downhill, never quite at
# rest, and how far a flight carries him there depends on how busy the machine is.
#   quick_save.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: quick_save.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: quick_save.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f5 savegame quick" "bind f8 loadgame quick" "bind f4 killvelocity" "bind f6 map corridor" \
    "bind f7 playerinfo" "bind f9 quit" "map cave" >"$work/data/autoexec.txt"

# position <names of two variables>: x and y from a fresh player dump; its clock in dump_time.
dump_time=0
position() {
    player_values F7 "$1" "$2" _ _ dump_time
}

# stopped_at <names of two variables>: the player set down on the floor and brought to rest
# there, and his place; the clock of that dump in rest_time.
rest_time=0
stopped_at() {
    hold_key s 0.5
    press F4
    wait_for_rest F7
    position "$@"
    rest_time="$dump_time"
}

# saved_at <names of two variables>: the player's place as the quick save holds it; his saved
# speed in saved_speed.
saved_speed=0
saved_at() {
    local pos vel
    pos="$(grep -o '<Player [^>]*' "$work/saves/quick.xml" | grep -o ' pos="[^"]*"' | cut -d'"' -f2)"
    vel="$(grep -o '<Player [^>]*' "$work/saves/quick.xml" | grep -o ' vel="[^"]*"' | cut -d'"' -f2)"
    numbers "the saved place \"$pos\" and speed \"$vel\"" "$(echo "$pos" | cut -d, -f1)" \
        "$(echo "$pos" | cut -d, -f2)" "$(echo "$vel" | cut -d, -f1)" "$(echo "$vel" | cut -d, -f2)"
    read -r "$@" <<<"$(echo "$pos" | cut -d, -f1) $(echo "$pos" | cut -d, -f2)"
    saved_speed="$(awk -v v="$vel" 'BEGIN { split(v, c, ","); print sqrt(c[1] ^ 2 + c[2] ^ 2) }')"
}

# near <x> <y> <x'> <y'> <what>: the loaded place near the saved one. Loaded, the player goes
# on at his saved speed (he rests on a slope, so a few units a second) until the dump is
# written, which on a busy machine can be a second of game time after the load: five units,
# plus the saved speed over the game time since the save's rest dump, with room to spare.
near() {
    awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v v="$saved_speed" -v t="$rest_time" -v u="$dump_time" '
        BEGIN { dt = (u - t) / 1000; if (dt < 0) dt = 0; r = 5 + 1.5 * v * dt
                exit !((a - c) ^ 2 + (b - d) ^ 2 < r * r) }' ||
        fail "$5 ($1,$2 against $3,$4; saved speed $saved_speed, clocks $rest_time and $dump_time)"
}

# loaded <what>: F8 pressed, the load made and the game stepped on after it.
loaded() {
    local before
    before="$(logged "Loading save game: saves/quick.xml")"
    press F8
    until [ "$(logged "Loading save game: saves/quick.xml")" -gt "$before" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $1"
        past_deadline && fail "timed out waiting for $1"
        sleep 0.05
    done
    grep -qF "Can't load save file" "$work/outputlog.txt" &&
        fail "the quick save was refused: $(grep -m1 "Can't load save file" "$work/outputlog.txt")"
    wait_for_frame F7 "the game after $1"
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_frame F7 "the level to take the game's keys"

stopped_at _ _
save_as F5 quick
saved_at x0 y0
size="$(readable_picture "$work/saves/quick.png" "the quick save's picture")"
[ "$size" = "320x240" ] || fail "the quick save's picture is $size, not 320x240"
cp "$work/saves/quick.png" "$work/first.png"

# flown_off and flown_left: the dump just taken shows the player more than 20 units right, or
# left, of the start.
flown_off() {
    local x
    read -r x _ <<<"$(player_state)"
    awk -v a="$x0" -v b="$x" 'BEGIN { exit !(b > a + 20) }'
}
flown_left() {
    local x
    read -r x _ <<<"$(player_state)"
    awk -v a="$x0" -v b="$x" 'BEGIN { exit !(b < a - 20) }'
}

# Each try of the hold is a dump through the real window, which takes seconds on a busy machine.
hold_until d 30 flown_off || fail "the player did not fly off (x $x0 to $(player_state | cut -d' ' -f1))"
loaded "the first quick load"
position x2 y2
near "$x0" "$y0" "$x2" "$y2" "the quick load did not bring the player back to the saved place"

# Saved again under the same name, somewhere else: the second save is the one that loads.
hold_until a 30 flown_left || fail "the player did not fly left (x $x0 to $(player_state | cut -d' ' -f1))"
stopped_at _ _
# The picture is written after the save file: without the first one, the one read is the new.
rm -f "$work/saves/quick.png"
save_as F5 quick
saved_at x3 y3
awk -v a="$x0" -v b="$x3" 'BEGIN { exit !(b < a - 20) }' || fail "the player did not fly left (x $x0 to $x3)"
readable_picture "$work/saves/quick.png" "the second quick save's picture" >/dev/null
cmp -s "$work/first.png" "$work/saves/quick.png" && fail "the second save kept the first save's picture"
hold_until d 30 flown_off || fail "the player did not fly off the second save (x $x3 to $(player_state | cut -d' ' -f1))"
loaded "the quick load of the second save"
position x4 y4
near "$x3" "$y3" "$x4" "$y4" "the quick load did not bring the player to the second save's place"

# From another level, the quick load brings back the saved one.
press F6
wait_for_log "Found on disk: maps/corridor.xml" "the corridor"
wait_for_frame F7 "the corridor to run"
loaded "the quick load from the corridor"
grep -q '^Current Level: cave : ' "$work/playerinfo.txt" ||
    fail "the quick load from another level did not bring back the cave: $(grep -m1 '^Current Level' "$work/playerinfo.txt")"
position x5 y5
near "$x3" "$y3" "$x5" "$y5" "the quick load from the corridor did not bring the player to the saved place"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: quick_save (saved at $x0,$y0 then $x3,$y3; loaded at $x2,$y2, $x4,$y4 and $x5,$y5)"
