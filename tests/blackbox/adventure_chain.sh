#!/usr/bin/env bash
# "Into the Caverns" played from the menus to its end with the mouse and real keys: "New Game",
# the adventure, "Begin!", its two opening scenes, the cave (saved as the run starts there), the
# vault exit (a key bound to "warpto" stands the player on it) with its scene, the vault (saved
# again), its exit at the far end with the closing scene, and the main menu back, from which
# "New Game" still opens.
#   adventure_chain.sh <brontavurex executable> <game directory> [timeout seconds]
# BX_BLACKBOX_PICTURES=<dir> keeps pictures of the scenes and levels.
set -u

exe="${1:?usage: adventure_chain.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: adventure_chain.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import convert
make_work_dir
rm -rf "$work/saves"/*.xml "$work/saves"/*.png

printf '%s\n' "bind f2 warpto vaultexit" "bind f3 warpto vaultend" >"$work/data/autoexec.txt"

# saved_level <level> <what>: waits for the run's save holding that level.
saved_level() {
    until grep -q "currentlevel=\"$1\"" "$work/saves/save001.xml" 2>/dev/null &&
        grep -q "</save>" "$work/saves/save001.xml" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
        past_deadline && fail "$2: saves/save001.xml holds $(grep -o 'currentlevel="[^"]*"' "$work/saves/save001.xml" 2>/dev/null || echo nothing)"
        sleep 0.1
    done
}

# The viewer's next button, the new game panel's second row and "Begin!", the main menu's
# "New Game" (panels centred in the 1024 by 768 window).
next_page() { click_at 569 741; }

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space

until_logged "newgame" "the new adventure panel" click_at 512 239
click_at 300 256
until_logged "Read cutscene file sucessfully: data/cutscenes/caverns_intro.xml" "the opening scene" click_at 532 509
shot "$work/intro.png"
keep_picture "$work/intro.png" adventure_intro.png
until_logged "Read cutscene file sucessfully: data/cutscenes/caverns_descent.xml" "the second scene" next_page
until_logged "Found on disk: maps/cave.xml" "the cave" next_page
saved_level cave "the save of the run's start in the cave"

until_logged "Read cutscene file sucessfully: data/cutscenes/cave_to_vault.xml" "the vault's scene" press F2
until_logged "Found on disk: maps/big.xml" "the vault" next_page
saved_level big "the save of the run in the vault"
# The save's picture is of the vault, not the black of the frame that loaded it. It is written
# after the save file, over the cave's: read until a whole picture newer than the file reads.
level=""
until [ -n "$level" ] && [ "$level" -ge 10 ] && ! [ "$work/saves/save001.xml" -nt "$work/saves/save001.png" ]; do
    past_deadline && fail "the vault's save picture is black or unreadable (grey level ${level:-none})"
    sleep 0.1
    level="$(grey "$work/saves/save001.png" "320x240+0+0" mean)"
done
keep_picture "$work/saves/save001.png" adventure_vault_save.png

until_logged "Read cutscene file sucessfully: data/cutscenes/vault_end.xml" "the closing scene" press F3
# The page's white text block over the level's rock and sky.
wait_for_grey "$work/ending.png" "200x60+300+420" mean 85 20 "the closing scene's text"
keep_picture "$work/ending.png" adventure_ending.png
next_page
next_page
# The main menu's grey "New Game" button where the page's dark picture was, under the viewer
# a click would never reach; then it opens its panel.
wait_for_grey "$work/menu.png" "160x30+432+225" mean 35 20 "the main menu after the closing scene"
keep_picture "$work/menu.png" adventure_menu.png
until_logged "newgame" "the new adventure panel after the end" click_at 512 239

grep -iE "could not|couldn't|can't|cannot|failed|error|runtime error|sanitizer" "$work/outputlog.txt" \
    "$work/stdout.txt" "$work/stderr.txt" | grep -vF "couldn't open file, exiting" && fail "the log tells of something wrong"
echo "PASS"
