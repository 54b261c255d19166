#!/usr/bin/env bash
# A hand that moves the pointer onto a button in one quick stroke and clicks at once, without
# another twitch of the mouse: the main menu's "Options" and then the taskbar's "Options" each
# open on that click alone. Then the console opened and closed while the mouse button is held on
# the main menu's title bar: the release went to the console, and the menu must not follow the
# pointer afterwards.
#   menus_pointer.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: menus_pointer.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: menus_pointer.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import convert
make_work_dir

start_game
wait_for_log "MAIN New Res: 1024 , 768" "the main interface in a 1024 by 768 window"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
# The main menu's grey body (its top-left corner at 412, 184) over the dark background.
wait_for_grey "$work/main.png" "120x100+452+420" minima 22 30 "the main menu"

# jump_and_click <from x> <from y> <to x> <to y>: the pointer rests at the first point, goes to
# the second in a single motion and clicks there.
jump_and_click() {
    point_at "$1" "$2"
    timeout 5 xdotool mousemove --window "$window" "$3" "$4" click 1 2>/dev/null || fail "xdotool could not click"
}

# exact_lines <line>: how many lines of the log are exactly that.
exact_lines() {
    local n
    n="$(grep -cxF -- "$1" "$work/outputlog.txt" 2>/dev/null)"
    echo "${n:-0}"
}

# wait_for_line <line> <what>: a log line that is exactly the text.
wait_for_line() {
    until [ "$(exact_lines "$1")" -gt 0 ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
        past_deadline && fail "$2 never came: the click was lost"
        sleep 0.05
    done
}

jump_and_click 900 650 512 319
wait_for_line "options" "the main menu's Options"
jump_and_click 700 600 136 753
wait_for_line "lolz23: options" "the taskbar's Options"

# Held on the title bar while the console opens; let go there; the console closes and the main
# menu is shown again. The pointer then wanders across the screen with no button held, comes to
# rest on "Options" and clicks: the menu stayed where it was laid out, so the click finds it.
until_logged "lolz23: mainmenu" "the taskbar's Main Menu" click_at 45 753
point_at 470 200
timeout 5 xdotool mousedown 1 2>/dev/null || fail "xdotool could not press the button"
press grave
timeout 5 xdotool mouseup 1 2>/dev/null || fail "xdotool could not release the button"
press grave
for x in 480 560 640 720 800; do
    timeout 5 xdotool mousemove --window "$window" "$x" 420 2>/dev/null
done
before="$(exact_lines "options")"
click_at 512 319
until [ "$(exact_lines "options")" -gt "$before" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the main menu's Options after the console"
    past_deadline && fail "the main menu's Options was not where it was laid out: it followed the pointer"
    sleep 0.05
done

# Out through the menu, as a player leaves.
until_logged "lolz23: mainmenu" "the taskbar's Main Menu" click_at 45 753
click_at 512 359
wait_for_exit
[ "$status" -eq 0 ] || fail "the game exited with status $status"
echo "PASS: clicks right after one stroke onto a button open their panels"
