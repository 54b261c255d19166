#!/usr/bin/env bash
# Keys held down in the real window past SDL's key-repeat delay: in play a bound key runs its
# command once, a held ESCAPE shows the menu once and a held backquote opens the console once,
# while the console still types a held letter again and again.
#   held_keys.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: held_keys.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: held_keys.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool
make_work_dir

# An unknown command says so in the log each time it runs.
printf '%s\n' "bind f7 playerinfo" "bind k zzheld" "map test" >"$work/data/autoexec.txt"

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_frame F7 "the level to take the game's keys"

# SDL repeats a key held for half a second.
hold_key k 1.2
# The dump comes after every event of the hold has been handled.
player_dump F7 "the player dump after holding K"
runs="$(logged "Unknown Command: zzheld")"
[ "$runs" -eq 1 ] || fail "holding K ran its bind $runs times"

hold_key Escape 1.2
hold_key grave 1.2
focus_window
timeout 10 xdotool type --delay 30 -- "zzend" 2>/dev/null || fail "xdotool could not type"
hold_key x 1.5
press Return
wait_for_log "Unknown Command: zzend" "the line typed into the console held open"
shown="$(logged "Show GUI")"
hidden="$(logged "Hide GUI")"
[ "$shown" -eq 1 ] && [ "$hidden" -eq 0 ] ||
    fail "holding ESCAPE showed the menu $shown times and hid it $hidden times"
# The console took the repeats, so the hold was long enough for SDL to repeat the keys above.
grep -Eq "Unknown Command: zzendx{2,}" "$work/outputlog.txt" ||
    fail "a letter held in the console was typed only once: $(grep -F "zzend" "$work/outputlog.txt")"

type_line "quit"
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS"
