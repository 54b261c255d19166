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

# A save asked for together with the quit is written before the game goes.
rm -f "$work/data/config.txt"
printf '%s\n' "map test" "savegame leaving; quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "saving and quitting: exit status $status"
grep -q "</save>" "$work/saves/leaving.xml" 2>/dev/null ||
    fail "\"savegame leaving; quit\" wrote no save: $(grep -i "sav" "$work/outputlog.txt")"
size="$(readable_picture "$work/saves/leaving.png" "the picture of the save made at the quit")"
[ -n "$size" ] || fail "the save made at the quit has no picture"
echo "quit" >"$work/data/autoexec.txt"

# Started with standard output closed, as some launchers start programs: the log is still
# written whole, and nothing printed lands in a file the game opens later.
rm -f "$work/outputlog.txt" "$work/data/config.txt"
preload="$(sanitizer_preload)"
(cd "$work" && LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" exec "$exe" >&- 2>"$work/stderr.txt") &
pid=$!
wait_for_exit
[ "$status" -eq 0 ] || fail "with standard output closed: exit status $status"
grep -qxF "======== GAME INIT ========" "$work/outputlog.txt" && grep -q '^AVG FPS:' "$work/outputlog.txt" ||
    fail "with standard output closed the log was lost: $(head -c 300 "$work/outputlog.txt")"
[ "$(head -n 1 "$work/data/config.txt")" = "//Brontavurex Config file generated automatically by Brontavurex, do not modify" ] ||
    fail "with standard output closed config.txt begins: $(head -n 2 "$work/data/config.txt")"

# A log that cannot be opened is named on standard error, and the log goes to standard output.
rm -f "$work/outputlog.txt"
mkdir "$work/outputlog.txt"
(cd "$work" && LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" exec "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") &
pid=$!
wait_for_exit
[ "$status" -eq 0 ] || fail "with no log file: exit status $status"
grep -qF "Could not open outputlog.txt (Is a directory); the log goes to standard output" "$work/stderr.txt" ||
    fail "no word on standard error of the log that could not be opened: $(cat "$work/stderr.txt")"
grep -q '^AVG FPS:' "$work/stdout.txt" || fail "with no log file the log did not go to standard output"

echo "PASS"
