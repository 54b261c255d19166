#!/usr/bin/env bash
# A checkpoint with the default timer right where the player starts, in the real game: it saves
# once when he arrives and not again while he stays on it, and loading that save (a key bound to
# "loadgame temp") puts him back on it without another save; the save's picture shows the level.
#   checkpoint_stay.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: checkpoint_stay.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: checkpoint_stay.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

# obj <type> <idname> <x> <y> <w> <h> <solid> <entity> <attributes>: one level object.
obj() {
    local x2=$(($3 + $5)) y2=$(($4 + $6))
    printf '<P type="%s" idname="%s"><params targets="" solid="%s" entity="%s" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0"/><verts>' \
        "$1" "$2" "$7" "$8"
    printf '<v origin="%s,%s,0" colour="255,255,255,255" texcoords="0,0"/>' "$3" "$4" "$x2" "$4" "$x2" "$y2" "$3" "$y2"
    printf '</verts><attributes>%s</attributes></P>' "$9"
}
{
    printf '<Level><Objects>'
    obj default floor -400 -40 1200 40 true false ''
    obj spawnpoint start 0 0 16 16 false false '<a name="startpoint" value="true"/>'
    obj checkpoint perch -24 0 64 64 false true ''
    printf '</Objects></Level>\n'
} >"$work/maps/perch.xml"
printf '%s\n' "bind f7 playerinfo" "bind f8 loadgame temp" "bind f9 quit" "map perch" >"$work/data/autoexec.txt"

saves() { logged "Saving save game: saves/temp.xml"; }

# stay <ms> <what>: player dumps until the level's clock has gone that far; the save count
# must not have grown meanwhile.
stay() {
    local start now count
    count="$(saves)"
    player_values F7 _ _ _ _ start
    now="$start"
    while awk -v a="$start" -v b="$now" -v d="$1" 'BEGIN { exit !(b < a + d) }'; do
        player_values F7 _ _ _ _ now
        [ "$(saves)" -eq "$count" ] || fail "$2: saved again at clock $now (from $start)"
    done
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_log "Found on disk: maps/perch.xml" "the level with the checkpoint"
wait_for_log "Saving save game: saves/temp.xml" "the checkpoint's save on arrival"
until grep -q "</save>" "$work/saves/temp.xml" 2>/dev/null; do
    past_deadline && fail "the checkpoint's save was never completed"
    sleep 0.05
done
stay 2000 "standing on the checkpoint"
[ "$(saves)" -eq 1 ] || fail "$(saves) saves for one arrival"
size="$(readable_picture "$work/saves/temp.png" "the checkpoint save's picture")"
[ "$size" = "320x240" ] || fail "the checkpoint save's picture is $size, not 320x240"

until_logged "Loading save game: saves/temp.xml" "the load of the checkpoint's save" press F8
grep -qF "Can't load save file" "$work/outputlog.txt" &&
    fail "the checkpoint's save was refused: $(grep -m1 "Can't load save file" "$work/outputlog.txt")"
stay 1500 "loaded onto the checkpoint"
[ "$(saves)" -eq 1 ] || fail "the load on the checkpoint saved again"

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: checkpoint_stay (one save for the stay on the checkpoint, none at the load onto it)"
