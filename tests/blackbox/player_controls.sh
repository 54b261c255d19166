#!/usr/bin/env bash
# The player steered with the shipped default keys, as a first start finds them (no config.txt):
# in the level "cave", holding D flies the player to the right and holding W lifts it, and the
# thrust stops once the key is let go. Positions come from the rules' player dump.
#   player_controls.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: player_controls.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: player_controls.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

# Only keys the default binds leave free; movement comes from data/defaultconfig.txt.
printf '%s\n' "bind f7 playerinfo" "bind f9 quit" "map cave" >"$work/data/autoexec.txt"

start_game
wait_for_log "MAIN New Res: " "the main interface"
grep -qF "Found on disk: data/defaultconfig.txt" "$work/outputlog.txt" ||
    fail "the shipped default binds were not read"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_frame F7 "the level to take the game's keys"
wait_for_rest F7

# flown_right / lifted: the dump just taken shows the player moved on from (x0, y3) by D / W.
flown_right() {
    read -r x1 _ vx1 _ <<<"$(player_state)"
    awk -v a="$x0" -v b="$x1" -v v="$vx1" 'BEGIN { exit !(b > a + 15 && v > 50) }'
}
lifted() {
    read -r _ y4 _ vy4 _ <<<"$(player_state)"
    awk -v a="$y3" -v b="$y4" -v v="$vy4" 'BEGIN { exit !(b > a + 5 && v > 20) }'
}

player_values F7 x0 y0 _ _
x1="" vx1=""
hold_until d 10 flown_right || fail "holding D did not fly the player right (x from $x0 to $x1, x speed $vx1)"

# Let go: the thrusters stop. The player glides on (the drag is slight), but with D stuck the
# thrust would add another 300 units/s of speed every second. Two seconds of play to see that.
player_values F7 x1 y1 vx1 _
sleep 2
player_values F7 x2 y2 vx2 vy2
awk -v a="$vx1" -v b="$vx2" -v c="$vy2" 'BEGIN { exit !(b * b + c * c < (a + 60) * (a + 60)) }' ||
    fail "the player still speeds up after D was let go (x speed from $vx1 to $vx2, y speed $vy2)"

player_values F7 _ y3 _ _
y4="" vy4=""
hold_until w 10 lifted || fail "holding W did not lift the player (y from $y3 to $y4, y speed $vy4)"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
grep -qxF "bind d +moveright" "$work/data/config.txt" || fail "config.txt lost the default binds"
echo "PASS: player_controls (right $x0 -> $x1 at $vx1/s, up $y3 -> $y4 at $vy4/s)"
