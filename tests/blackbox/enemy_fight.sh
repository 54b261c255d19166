#!/usr/bin/env bash
# A fight in the shipped corridor level "corridor" with real keys and the real mouse: the plasma
# grunt ahead of the start shoots the player, which the save game's player health shows;
# then the player, invincible from here on, aims right (the world mouse in the player dump shows
# where), fires rockets with left Ctrl and kills it, which the next save shows by the grunt
# missing from its objects; a later save catches rockets in flight, all heading right.
#   enemy_fight.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: enemy_fight.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: enemy_fight.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f5 give all" "bind f6 savegame hurt" "bind f7 savegame won" "bind f8 playerinfo" "bind f9 quit" \
    "bind f10 god" "bind f3 savegame flight" "map corridor" \
    >"$work/data/autoexec.txt"

# player_health <name>: the health the save game records for the player.
player_health() {
    sed -n '/<Player/,$p' "$work/saves/$1.xml" | grep -o ' health="[-0-9]*"' | head -n 1 | cut -d'"' -f2
}

# grunts <name>: how many plasma grunts the save game holds.
grunts() {
    grep -c '<P [^>]*type="plasmagrunt"' "$work/saves/$1.xml"
}

# rockets <name>: "vx vy" of every rocket in flight in the save game, one a line.
rockets() {
    awk '/<P [^>]*type="rocketprojectile"/ { rocket = 1 }
        rocket && /<custom / {
            match($0, / vel="[^"]*"/)
            split(substr($0, RSTART + 6, RLENGTH - 7), v, ",")
            print v[1], v[2]
            rocket = 0
        }' "$work/saves/$1.xml"
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_frame F8 "the level to take the game's keys"

# The grunt 200 units ahead sees the player at once; its bolts take a while to land.
health=100
while :; do
    save_as F6 hurt
    health="$(player_health hurt)"
    [ -n "$health" ] || fail "the save game holds no player health"
    [ "$health" -lt 100 ] && break
    past_deadline && fail "the grunt never hurt the player (health $health)"
    # Each try writes a whole save game and its picture.
    sleep 0.5
done
shot "$work/hurt.png" && keep_picture "$work/hurt.png" enemy_hurt.png
[ "$(grunts hurt)" = "2" ] || fail "the corridor should hold two grunts before the fight, not $(grunts hurt)"

# Aim right along the corridor (the camera keeps the player in the middle) and fire rockets.
find_window
eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
[ -n "${WIDTH:-}" ] || fail "no geometry for the game window"
press F5
press 7
# On a slow machine the grunt walks up while the bursts go on, and the blasts at point blank
# would kill the player, whose saves are then refused: he fights invincible.
press F10
point_at $((WIDTH * 3 / 4)) $((HEIGHT / 2))
# The weapons fire along the aim of the frame before: a whole frame after the move aims there.
wait_for_frame F8 "a frame aimed at the pointer"
# A quarter of the window right of the player (two thirds of a unit a pixel at the camera's
# distance: about 170), on its level; the camera may still be closing in a little.
read -r px py _ <<<"$(player_state)"
aim="$(grep -m1 '^Player Mouse Pos: ' "$work/playerinfo.txt")"
aim="${aim#Player Mouse Pos: }"
ax="$(echo "$aim" | cut -d, -f1)"
ay="$(echo "$aim" | cut -d, -f2)"
numbers "the world mouse \"$aim\"" "$ax" "$ay"
awk -v ax="$ax" -v ay="$ay" -v px="$px" -v py="$py" 'BEGIN {
    exit !(ax - px > 130 && ax - px < 210 && (ay - py) ^ 2 < 900) }' ||
    fail "the pointer put right of the player aims at $ax,$ay, the player is at $px,$py"
won=""
# Bursts until the grunt is gone: on a busy machine a frame may hold back game time, so a burst
# of two seconds can be a short one. Rockets still in the air when a save finds the grunt alive
# land during the next burst.
while :; do
    hold_key Control_L 2
    save_as F7 won
    if [ "$(grunts won)" = "1" ]; then
        won=yes
        break
    fi
    past_deadline && break
done
shot "$work/fight.png" && keep_picture "$work/fight.png" enemy_fight.png
[ -n "$won" ] || fail "the grunt by the start is still alive after the rockets ($(grunts won) grunts saved)"

# The rockets fly where the pointer is: caught in flight down the long corridor, every one
# heads right and level.
key_down Control_L
while :; do
    save_as F3 flight
    flying="$(rockets flight)"
    [ -n "$flying" ] && break
    past_deadline && fail "no save caught a rocket in flight"
done
release
while read -r vx vy; do
    numbers "a rocket's velocity" "$vx" "$vy"
    awk -v x="$vx" -v y="$vy" 'BEGIN { exit !(x > 300 && y * y < x * x / 16) }' ||
        fail "a rocket aimed right flies at $vx,$vy"
done <<<"$flying"
left="$(player_health won)"
numbers "the player's health after the fight" "$left"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: enemy_fight (the grunt took the player to $health, the player won with $left left)"
