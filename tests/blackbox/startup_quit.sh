#!/usr/bin/env bash
# Starts the real game from a scratch copy of game/ whose autoexec says "quit", then checks what a
# complete run leaves behind: the start-up steps in order in outputlog.txt, the average frame rate
# and the configuration written at exit.
#   startup_quit.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: startup_quit.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: startup_quit.sh <executable> <game dir> [timeout]}"
limit="${3:-240}"

source "$(dirname "$0")/lib.sh"

check_setup
make_work_dir
echo "quit" > "$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "exit status $status"

[ -f "$work/data/config.txt" ] || fail "data/config.txt was not written"
grep -qx "game starting" "$work/stdout.txt" || fail "\"game starting\" missing from standard output"
[ -f "$work/outputlog.txt" ] || fail "outputlog.txt was not written"
if grep -q "game starting" "$work/outputlog.txt"; then
    fail "\"game starting\" belongs on the real standard output, not in the log"
fi

# Each marker must come after the previous one.
markers=(
    "======== GAME INIT ========"
    "Found on disk: data/gamevars.xml"
    "Found on disk: data/keymaps.xml"
    "Initialised SDL"
    "Found on disk: data/defaultconfig.txt"
    "Found on disk: data/userconfig.txt"
    "Found on disk: data/autoexec.txt"
    "REND New Res: 1024 , 768"
    "Audio Format: 32784"
    "Found on disk: data/sounds/sounds.xml"
    "Found on disk: data/particles/particles.xml"
    "Found on disk: data/fonts/vera_12.xml"
    "MAIN New Res: "
    "AVG FPS:"
)
line=0
for marker in "${markers[@]}"; do
    found="$(tail -n +"$((line + 1))" "$work/outputlog.txt" | grep -n -F -m1 -- "$marker" | cut -d: -f1)"
    [ -n "$found" ] || fail "\"$marker\" missing from outputlog.txt, or out of order"
    line=$((line + found))
done
grep -Eq '^AVG FPS:(-?[0-9.]+(e[-+]?[0-9]+)?)$' "$work/outputlog.txt" || fail "malformed AVG FPS line"
[ "$(tail -n 1 "$work/outputlog.txt")" = "$(grep '^AVG FPS:' "$work/outputlog.txt")" ] ||
    fail "AVG FPS is not the last line of the log"

config="$work/data/config.txt"
[ "$(head -n 1 "$config")" = "//Brontavurex Config file generated automatically by Brontavurex, do not modify" ] ||
    fail "config.txt lacks the automatic header"
for expected in "//key bindings" "bind p pause" "bind tab +showmap" "//variables" "firstrun 0" "vidwidth 1024" \
    "movierecord 0"; do
    grep -qxF -- "$expected" "$config" || fail "config.txt lacks the line \"$expected\""
done

echo "PASS"
