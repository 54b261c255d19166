#!/usr/bin/env bash
# A new player's first session, with the mouse and keys alone: after the title scene the main
# menu, "New Game", the first adventure with the proposed save name, "Begin!": its first level
# (the proving ground, maps/test) loads with the player on its start point. A save is made, the
# player flies off, ESCAPE brings the menu back, "Load Game" lists the save with its picture,
# and loading it puts the player back where the save was made.
#   menus_play.sh <brontavurex executable> <game directory> [timeout seconds]
# BX_BLACKBOX_PICTURES=<dir> keeps pictures of the menus.
set -u

exe="${1:?usage: menus_play.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: menus_play.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import convert
make_work_dir
rm -rf "$work/saves"/*.xml "$work/saves"/*.png

printf '%s\n' "bind f7 playerinfo" "bind f6 savegame save001" "bind f9 quit" >"$work/data/autoexec.txt"

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
size="$(grep -m1 -o 'MAIN New Res: [0-9]* , [0-9]*' "$work/outputlog.txt" | tail -n1)"
[ "$size" = "MAIN New Res: 1024 , 768" ] || fail "the window is not 1024 by 768: $size"

# Panels are centred in the 1024 by 768 window: the main menu's top-left corner at (412, 184),
# the new adventure panel's at (222, 184), the load game panel's at (237, 184).
until_logged "newgame" "the main menu's New Game" click_at 512 239
# The adventure list's empty white rows, where the main menu showed the bouncing smileys.
wait_for_grey "$work/newadventure.png" "150x200+250+300" minima 95 60 "the new adventure panel"
keep_picture "$work/newadventure.png" menus_newadventure.png
until_logged "Found on disk: maps/test.xml" "Begin!" click_at 532 509

player_values F7 x y
awk -v x="$x" -v y="$y" 'BEGIN { exit !(x >= 100 && x <= 124 && y >= -3 && y <= 21) }' ||
    fail "the player is at $x,$y, not on the proving ground's start point (104..120, 1..17)"
grep -q "^Current Level: test : " "$work/playerinfo.txt" || fail "another level is loaded: $(cat "$work/playerinfo.txt")"

# Saved under the name the menu proposed (the command itself names no save without one).
save_as F6 save001
wait_for_file "saves/save001.png" "the save game's picture"
thumbnail="$(readable_picture "$work/saves/save001.png" "the save game's picture")"
[ "$thumbnail" = "320x240" ] || fail "the save game's picture is $thumbnail, not 320x240"

# Fly up and right, away from the saved place, until the player is more than 5 units off it
# (a fixed hold may cover only a few frames on a loaded machine).
moved_away() {
    read -r mx my _ <<<"$(player_state)"
    awk -v x="$mx" -v y="$my" -v sx="$x" -v sy="$y" 'BEGIN { exit !((x - sx) ^ 2 + (y - sy) ^ 2 > 25) }'
}
focus_window
timeout 5 xdotool keydown w 2>/dev/null || fail "xdotool could not press w"
hold_until d 10 moved_away || fail "the player did not move away from the save ($mx,$my against $x,$y)"
timeout 5 xdotool keyup w 2>/dev/null

press Escape
wait_for_log "Show GUI" "the menu coming back"
until_logged "continuegame" "the main menu's Load Game" click_at 512 279
until_logged "intercepted sel change event" "the save's row" click_at 317 234
# The save's picture, the test room's sky at its left above the ground, takes the dark stand-in's
# place.
wait_for_grey "$work/loadgame.png" "100x100+440+240" mean 40 60 "the save's picture in the load panel"
keep_picture "$work/loadgame.png" menus_loadgame.png
until_logged "Loading save game: saves/save001.xml" "the load button" click_at 507 509

until=$((SECONDS + 20))
while :; do
    player_values F7 lx ly
    awk -v x="$lx" -v y="$ly" -v sx="$x" -v sy="$y" 'BEGIN { exit !((x - sx) ^ 2 + (y - sy) ^ 2 < 9) }' && break
    [ "$SECONDS" -lt "$until" ] || fail "after loading the player is at $lx,$ly, not at the saved $x,$y"
    sleep 0.3
done

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS"
