#!/usr/bin/env bash
# The player's weapons in the real game, with the shipped default keys: after "give all" the
# number keys pick the railgun and the rocket launcher and left Ctrl fires them. What was fired
# shows in the ammunition the save game records, counted against each weapon's delay.
#   player_weapons.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: player_weapons.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: player_weapons.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

printf '%s\n' "bind f5 give all" "bind f6 savegame shots" "bind f7 playerinfo" "bind f9 quit" "map cave" >"$work/data/autoexec.txt"

# saved <attribute>: its value on the saved inventory element.
saved() {
    grep -o "<inventory [^>]*" "$work/saves/shots.xml" | grep -o " $1=\"[^\"]*\"" | cut -d'"' -f2
}
saved_ammo() {
    grep -o "<ammo [^>]*" "$work/saves/shots.xml" | grep -o " a$1=\"[^\"]*\"" | cut -d'"' -f2
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_frame F7 "the level to take the game's keys"

press F5
# The railgun waits 1.2 s between shots (data/weapons.xml): held for 2.6 s it fires three times.
press 8
hold_key Control_L 2.6
# The rocket launcher waits 0.9 s: held for 1.3 s, two rockets.
press 7
hold_key Control_L 1.3

# Keys are taken in order: the save comes after the release, with no shot between.
save_as F6 shots

active="$(saved activeweap)"
rails="$(saved_ammo 7)"
rockets="$(saved_ammo 6)"
numbers "the saved active weapon and ammunition" "$active" "$rails" "$rockets"
[ "$active" = "7" ] || fail "the rocket launcher (slot 7) is not the active weapon: activeweap=$active"
# One shot fewer or more than the nominal count allows for a busy machine's frame timing.
[ -n "$rails" ] && [ "$rails" -ge 995 ] && [ "$rails" -le 997 ] ||
    fail "the railgun's ammunition is $rails after three shots from 999"
[ -n "$rockets" ] && [ "$rockets" -ge 996 ] && [ "$rockets" -le 998 ] ||
    fail "the rocket launcher's ammunition is $rockets after two shots from 999"
[ "$(saved_ammo 4)" = "999" ] || fail "the chaingun, never fired, has $(saved_ammo 4) rounds"
grep -q "NULL PLAYER" "$work/outputlog.txt" && fail "a weapon found no player: $(grep -m1 'NULL PLAYER' "$work/outputlog.txt")"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: player_weapons (railgun $rails, rockets $rockets left of 999)"
