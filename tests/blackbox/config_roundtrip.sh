#!/usr/bin/env bash
# The configuration written at exit brings back what a player typed and what a modder declared,
# word for word: string values with spaces, quotes and ";", binds with quoted words. Lines are
# typed into the console with real key presses; the second start reads the file back, and its
# own exit must write the same file again.
#   config_roundtrip.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: config_roundtrip.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: config_roundtrip.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool
make_work_dir

# A modder's string variable whose default would end the game if its ";" split the config line.
sed -i 's#</gamevars>#    <var name="playername" value="Jo  Smith;quit" type="string" description="test" />\n</gamevars>#' \
    "$work/data/gamevars.xml"
grep -qF 'name="playername"' "$work/data/gamevars.xml" || fail "could not declare the test variable"

start_game
wait_for_log "MAIN New Res: " "the main interface"
# Once the title scene has run a second, a key ends it.
sleep 1.5
press space
press grave
type_line 'con_colour "10, 20, 30, 255"'
type_line 'bind k say "a;b  c" // d'
type_line 'bind j +attack;+fire 2'
type_line 'condump first.txt'
wait_for_file first.txt "condump first.txt"
grep -qxF 'con_colour "10, 20, 30, 255"' "$work/first.txt" || fail "the typed line with quotes was not echoed whole"
type_line "quit"
wait_for_exit
[ "$status" -eq 0 ] || fail "the first start ended with status $status"

config="$work/data/config.txt"
[ -f "$config" ] || fail "data/config.txt was not written at exit"
layout="$(check_config_layout "$config")" || fail "data/config.txt: $layout"
for line in 'playername "Jo  Smith;quit"' 'con_colour "10, 20, 30, 255"' 'bind k say "a;b  c"' 'bind j +attack;+fire 2'; do
    grep -qxF "$line" "$config" || fail "config.txt lacks the line: $line"
done
cp "$config" "$work/first-config.txt"

printf '%s\n' "playername" "con_colour" "bind k" "bind j" "condump second.txt" "quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
[ -f "$work/second.txt" ] || fail "the second start's autoexec did not run"
for line in 'playername = Jo  Smith;quit' 'con_colour = 10, 20, 30, 255' 'k is say "a;b  c"' 'j is +attack;+fire 2'; do
    grep -qxF "$line" "$work/second.txt" || fail "the second start did not read back: $line"
done
if grep -qF "Unknown Command" "$work/second.txt"; then
    fail "reading config.txt ran part of a line as a command: $(grep -F "Unknown Command" "$work/second.txt")"
fi
diff "$work/first-config.txt" "$config" >"$work/config.diff" ||
    fail "the second exit wrote a different config.txt: $(cat "$work/config.diff")"

echo "PASS"
