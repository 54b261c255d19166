#!/usr/bin/env bash
# A start-up script may call any command that exists by then. The first start lists them; the
# second runs every one of them from data/autoexec.txt, with "clear" first, "map" whether it
# exists yet or not, and "quit" last, and must come through to a clean exit.
#   startup_scripts.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: startup_scripts.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: startup_scripts.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
make_work_dir

printf '%s\n' "listcmds" "condump commands.txt" "quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "the listing start ended with status $status"
[ -f "$work/commands.txt" ] || fail "the listing start wrote no commands.txt"

# "    name : description" lines between the heading and the count.
commands="$(awk '/^    Command Listings$/ { on = 1; next }
                 /^    Found [0-9]+ Commands$/ { on = 0 }
                 on && / : / { sub(/^    /, ""); sub(/ : .*/, ""); print }' "$work/commands.txt" |
            grep -vxF -e quit -e clear -e cmdname)"
for expected in exec listcmds bind writeconfig condump; do
    grep -qxF "$expected" <<<"$commands" || fail "listcmds does not list \"$expected\": $commands"
done
grep -qxF map <<<"$commands" || commands="$commands"$'\n'"map"

{
    echo "condump before.txt"
    echo "clear"
    echo "condump cleared.txt"
    printf '%s\n' "$commands"
    echo "condump after.txt"
    echo "quit"
} >"$work/data/autoexec.txt"
rm -f "$work/data/config.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "running every command at start-up ended with status $status"$'\n'"$(cat "$work/data/autoexec.txt")"

for f in before.txt cleared.txt after.txt; do
    [ -f "$work/$f" ] || fail "autoexec did not get as far as writing $f"
done
grep -qF "Found: data/autoexec.txt" "$work/before.txt" || fail "before.txt lacks the start-up lines"
if grep -qF "Found: data/" "$work/cleared.txt"; then
    fail "\"clear\" left the console lines in place"
fi
# "quit" from a start-up script: no title scene, no frame, a normal shut-down.
grep -Eq '^AVG FPS:' "$work/outputlog.txt" || fail "no AVG FPS line, so no normal shut-down"
[ -f "$work/data/config.txt" ] || fail "data/config.txt was not written at exit"
layout="$(check_config_layout "$work/data/config.txt")" || fail "data/config.txt: $layout"

echo "PASS"
