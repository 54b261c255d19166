#!/usr/bin/env bash
# The shipped block boss arena with real keys: the player flies right and pushes the row of
# boss blocks against the boss; the block its first damage state accepts takes its health,
# which the save game shows; ten seconds into the fight the boss has changed to its second
# state, which the next save and the screenshot show.
#   boss_arena.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: boss_arena.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: boss_arena.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f4 savegame pushed" "bind f6 savegame early" "bind f7 savegame later" "bind f8 god" "bind f9 quit" \
    "bind f10 playerinfo" "map blockarena" >"$work/data/autoexec.txt"

# boss <name> <attribute>: that attribute of the block boss in the save game.
boss() {
    sed -n '/<P [^>]*type="blockboss"/,/<\/P>/p' "$work/saves/$1.xml" | grep -o " $2=\"[-0-9.]*\"" | head -n 1 |
        cut -d'"' -f2
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_frame F10 "the level to take the game's keys"
press F8

save_as F6 early
[ "$(boss early health)" = "1000" ] || fail "a level-1 block boss starts with 1000 health, not $(boss early health)"
[ "$(boss early damagestate)" = "0" ] || fail "the boss starts in damage state 0, not $(boss early damagestate)"

# Fly right, pushing the row of blocks against the boss: the one nearest to it is the block its
# first state accepts, and held there it hurts the boss every half second.
# Pushing three blocks is slow work, and slower still on a busy machine: push until the boss
# has been hurt or the run's time is up.
while :; do
    hold_key d 2
    save_as F4 pushed
    hurt="$(boss pushed health)"
    [ -n "$hurt" ] && [ "$hurt" -lt 1000 ] && break
    past_deadline && break
done
# At once: the chase camera never lags more than 128 units, so the row and the boss are in view,
# and the fight keeps the player moving, so the camera would not come to rest on it.
shot "$work/fight.png" && keep_picture "$work/fight.png" boss_fight.png
[ -n "$hurt" ] && [ "$hurt" -lt 1000 ] && [ $(((1000 - hurt) % 75)) -eq 0 ] ||
    fail "the matching block should take the boss's health down by 75s, not to ${hurt:-none}"

# The boss changes its state ten seconds into the level.
while :; do
    save_as F7 later
    state="$(boss later damagestate)"
    [ "$state" = "1" ] && break
    past_deadline && fail "the boss never reached its second damage state (state ${state:-none})"
    # Each try writes a whole save game and its picture.
    sleep 1
done
shot "$work/state.png" && keep_picture "$work/state.png" boss_state.png

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: boss_arena (the pushed block took the boss to $hurt and it changed its state)"
