#!/usr/bin/env bash
# The shipped level "outpost" played with real key presses: holding D flies the player east
# over the switch, which opens the first gate, through the trigger, which opens the second,
# into the checkpoint, whose save game records both gates open, through the teleporter and
# into the exit, after which the cave loads at its east ledge and the exit's line is in
# leveltimes.txt.
#   level_objects.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: level_objects.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: level_objects.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f7 playerinfo" "bind f9 quit" "recordleveltimes 1" "map outpost" >"$work/data/autoexec.txt"

# door_open <save file> <id name>: the door's saved state says it is opening or open.
door_open() {
    awk -v id="$2" '
        index($0, "idname=\"" id "\"") { inside = 1 }
        inside && /<custom / {
            print (index($0, "isopen=\"true\"") || index($0, "isopening=\"true\"") ? "open" : "shut"); exit
        }
    ' "$1"
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_log "Found on disk: maps/outpost.xml" "the outpost level"
wait_for_frame F7 "the level to take the game's keys"
wait_for_rest F7
[ ! -f "$work/saves/temp.xml" ] || fail "a save game exists before the checkpoint"

key_down d

# The checkpoint lies past both gates: its save game must find them open (or still rising).
wait_for_file "saves/temp.xml" "the checkpoint's save game"
wait_for_log "Saving save game: saves/temp.xml" "the save game to be written"
for gate in gate1 gate2; do
    state=""
    until [ -n "$state" ]; do
        state="$(door_open "$work/saves/temp.xml" "$gate")"
        [ -n "$state" ] || { past_deadline && fail "no saved state for $gate"; sleep 0.05; }
    done
    [ "$state" = "open" ] || fail "$gate is not open in the checkpoint's save game: $(grep -A3 "idname=\"$gate\"" "$work/saves/temp.xml")"
done
shot "$work/outpost.png" && keep_picture "$work/outpost.png" outpost.png

wait_for_log "Found on disk: maps/cave.xml" "the next level after the exit"
release
grep -q '^outpost : temp : [0-9.]* : Cash: 0$' "$work/leveltimes.txt" ||
    fail "no level time for the outpost: $(cat "$work/leveltimes.txt" 2>/dev/null)"
[ "$(grep -c '^outpost : ' "$work/leveltimes.txt")" -eq 1 ] || fail "more than one line for one exit"
# The cave comes in behind a fade from black, the camera trailing the player from afar.
wait_for_centred_player "$work/cave.png" 160 "the cave after the exit"
keep_picture "$work/cave.png" cave.png

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: level_objects (switch and trigger opened both gates; the exit led to the cave)"
