#!/usr/bin/env bash
# A config.txt damaged on disk (zero bytes, a junk line) and holding a window too small to see
# costs the player only the bad lines: the start says which file and line, the game opens a
# window that can be seen, and the exit writes every good setting back. A config the player made
# read-only is left as it is, and so is every config while data/gamevars.xml cannot be read.
#   config_damage.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: config_damage.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: config_damage.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup
make_work_dir

config="$work/data/config.txt"
{
    printf '//a config the disk damaged\n'
    printf 'bind k +attack\n'
    printf 'bind p \0\0\0\0pause\n'
    printf 'zzjunk 1\n'
    printf 'bind j +fire 1\n'
    printf 'volume 44\n'
    printf 'vidwidth 1\nvidheight 1\nvidfullscreen 0\n'
} >"$config"
printf '%s\n' "condump first.txt" "quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "the start with a damaged config ended with status $status"
for line in "Skipped a damaged line (zero bytes) (data/config.txt line 3)" \
    "Unknown Command: zzjunk (data/config.txt line 4)"; do
    grep -qxF "$line" "$work/first.txt" || fail "the console lacks: $line"
done
# The stored mode is set once the scripts have run.
for line in "Video mode 1 x 1 is too small to play in; using 640 x 480" "REND New Res: 640 , 480"; do
    grep -qxF "$line" "$work/outputlog.txt" || fail "outputlog.txt lacks: $line"
done
layout="$(check_config_layout "$config")" || fail "data/config.txt: $layout"
for line in "bind j +fire 1" "bind k +attack" "volume 44" "vidwidth 640" "vidheight 480"; do
    grep -qxF "$line" "$config" || fail "the exit lost the line: $line"
done
if grep -qaP '\x00' "$config"; then
    fail "the written config.txt holds zero bytes"
fi

cp "$config" "$work/locked.txt"
chmod 444 "$config"
printf '%s\n' "volume 12" "quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "the start with a read-only config ended with status $status"
grep -qxF "Couldn't write keybinds and variables to data/config.txt (the file is read-only)" "$work/outputlog.txt" ||
    fail "the kept read-only config was not reported"
cmp -s "$config" "$work/locked.txt" || fail "the read-only config.txt was replaced"

# A gamevars.xml a modder broke declares no variable: the exit would have written a config
# without a single setting, losing them for good once the file was mended.
chmod 644 "$config"
cp "$config" "$work/kept.txt"
head -c 2000 "$work/data/gamevars.xml" >"$work/gamevars.part"
mv "$work/gamevars.part" "$work/data/gamevars.xml"
printf '%s\n' "condump third.txt" "quit" >"$work/data/autoexec.txt"
start_game
wait_for_exit
[ "$status" -eq 0 ] || fail "the start with a broken gamevars.xml ended with status $status"
grep -qxF "Couldn't write keybinds and variables to data/config.txt (data/gamevars.xml could not be read, so the variables are unknown)" \
    "$work/outputlog.txt" || fail "the config kept for the broken gamevars.xml was not reported"
grep -qxF "data/gamevars.xml could not be read: no setting of this run will be saved, and data/config.txt is kept as it is" \
    "$work/third.txt" || fail "the console did not warn of the broken gamevars.xml"
cmp -s "$config" "$work/kept.txt" || fail "config.txt was written without the variables of the broken gamevars.xml"

echo "PASS"
