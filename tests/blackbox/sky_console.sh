#!/usr/bin/env bash
# The skies as a player meets them, with real key presses: the shipped room shows its day sky
# past its west wall, "sky night" typed into the console switches to the night sky behind its
# fade, and a sky without a file is reported while the night stays.
#   sky_console.sh <brontavurex executable> <game directory> [timeout seconds]
# BX_BLACKBOX_PICTURES=<dir> keeps the pictures of both skies.
set -u

exe="${1:?usage: sky_console.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: sky_console.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

# West of the room's wall and above the ground it stands on, where only sky is seen from the start
# point (1024 by 768 window), below the HUD.
sky_area="120x220+20+140"

# channel_means <picture>: the mean red, green and blue (0 to 100) of the sky area.
channel_means() {
    convert "$1" -crop "$sky_area" +repage -format '%[fx:int(100*mean.r)] %[fx:int(100*mean.g)] %[fx:int(100*mean.b)]' \
        info: 2>/dev/null
}

# wait_for_sky <file> <what> <test on r g b>: pictures until the test holds for the area's means.
wait_for_sky() {
    local until=$((SECONDS + 30)) r g b
    while :; do
        shot "$1"
        read -r r g b <<<"$(channel_means "$1")"
        if [ -n "${b:-}" ] && eval "$3"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
        [ "$SECONDS" -lt "$until" ] || fail "$2 did not show within 30 s (means r=${r:-?} g=${g:-?} b=${b:-?})"
        sleep 0.05
    done
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 30 "the title text"
press space
wait_for_picture "$work/menu.png" "1024x26+0+741" 25 30 "the main interface after a key"

press grave
type_line "bind f7 playerinfo"
type_line "map test"
# Day: a light sky, blue above all.
wait_for_sky "$work/day.png" "the day sky west of the room" '[ "$b" -ge 50 ] && [ "$b" -gt "$r" ]'
keep_picture "$work/day.png" sky_day.png

press grave
type_line "sky night"
press grave
# The open console covers the sky area in black: the game must have its keys again first.
wait_for_frame F7 "the console to close"
# Night: dark, and blue rather than the black of the fade.
wait_for_sky "$work/night.png" "the night sky" '[ "$r" -le 12 ] && [ $((b - r)) -ge 6 ]'
keep_picture "$work/night.png" sky_night.png

press grave
type_line "sky nosuchsky"
wait_for_log "Tried to switch to a sky which hasn't been loaded: data/sky/nosuchsky.xml" "the unloaded sky's report"
grep -qxF "Could not load sky file: data/sky/nosuchsky.xml" "$work/outputlog.txt" ||
    fail "the missing sky file was not named"
if grep -F "Could not load sky file" "$work/outputlog.txt" | grep -vqF "nosuchsky"; then
    fail "a shipped sky did not load: $(grep -F "Could not load sky file" "$work/outputlog.txt")"
fi
press grave
wait_for_frame F7 "the console to close again"
wait_for_sky "$work/still.png" "the night sky after the failed switch" '[ "$r" -le 12 ] && [ $((b - r)) -ge 6 ]'

press grave
type_line "quit"
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "sky console session passed"
