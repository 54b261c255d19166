#!/usr/bin/env bash
# Every shipped level but the benchmark's "big" played in turn with real keys: the first comes
# from a start-up script, each next one from a script run by a key; in each the player flies
# east and west and fires. No level may print an error, warning or missing-file line, the game
# must live through all of them, and the first level's effects must have their images bound
# in the window the game ends up with (a start-up "map" runs before the window takes its mode).
#   shipped_levels.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: shipped_levels.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: shipped_levels.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
need_tools xdotool import
make_work_dir

levels=()
for file in "$work"/maps/*.xml; do
    name="$(basename "$file" .xml)"
    [ "$name" = big ] || levels+=("$name")
done
[ "${#levels[@]}" -ge 2 ] || fail "fewer than two shipped levels in $gamedir/maps"

# F2 runs data/next.txt, which names the next level; F3 dumps the texture cache.
printf '%s\n' "bind f2 exec next.txt" "bind f3 dumptextures" "bind f7 playerinfo" "bind f8 god" "bind f9 quit" \
    "map ${levels[0]}" >"$work/data/autoexec.txt"

# Lines of the logs that tell of something wrong. Every start reports the data.zip it does not
# find; the shipped data lies on disk.
bad_lines() {
    cat "$work/outputlog.txt" "$work/stdout.txt" "$work/stderr.txt" 2>/dev/null |
        grep -iE "couldn|could not|can't|cannot|missing|unknown|null|fail|error|defaulting|not found|hasn't been|skipped|runtime error|sanitizer" |
        grep -vxF "couldn't open file, exiting"
}

# loaded <level>: how often the log tells that level was read.
loaded() {
    grep -cF "Found on disk: maps/$1.xml" "$work/outputlog.txt" 2>/dev/null
}

start_game
wait_for_log "MAIN New Res: " "the main interface"
wait_for_picture "$work/title.png" "500x80+300+340" 30 10 "the title text"
press space
wait_for_log "Found on disk: maps/${levels[0]}.xml" "the first level"

first=1
for level in "${levels[@]}"; do
    if [ -z "$first" ]; then
        before="$(loaded "$level")"
        echo "map $level" >"$work/data/next.txt"
        press F2
        until [ "$(loaded "$level")" -gt "$before" ]; do
            kill -0 "$pid" 2>/dev/null || fail "the game ended while loading $level"
            past_deadline && fail "the level $level never loaded"
            sleep 0.05
        done
    fi
    wait_for_frame F7 "the level $level to run"
    grep -q "^Current Level: $level : " "$work/playerinfo.txt" ||
        fail "the player dump names another level than $level: $(grep '^Current Level' "$work/playerinfo.txt")"

    if [ -n "$first" ]; then
        press F8
        rm -f "$work/texturecachedump.txt"
        press F3
        wait_for_file "texturecachedump.txt" "the texture cache dump"
        until grep -q '^Blur Texture ID: ' "$work/texturecachedump.txt" 2>/dev/null; do
            past_deadline && fail "the texture cache dump was never completed"
            sleep 0.05
        done
        grep -q 'particles' "$work/texturecachedump.txt" ||
            fail "no effect image of $level is bound after the start-up: $(cat "$work/texturecachedump.txt")"
    fi

    for key in d a; do
        key_down "$key"
        sleep 1.5
        hold_key Control_L 0.5
        release
    done
    wait_for_frame F7 "the level $level to run on"
    shot "$work/$level.png" && keep_picture "$work/$level.png" "level_$level.png"
    bad="$(bad_lines)"
    [ -z "$bad" ] || fail "the level $level (or one before it) logged: $bad"
    first=""
done

press F9
wait_for_exit
[ "$status" -eq 0 ] || fail "quit ended the game with status $status"
echo "PASS: shipped_levels (${levels[*]}: loaded, flown and shot through without an error line)"
