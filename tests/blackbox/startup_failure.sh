#!/usr/bin/env bash
# A start-up that cannot get its window or its fonts says why in outputlog.txt and ends with a
# non-zero exit status, without the shut-down of a normal run.
#   startup_failure.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: startup_failure.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: startup_failure.sh <executable> <game dir> [timeout]}"
limit="${3:-120}"
source "$(dirname "$0")/lib.sh"

check_setup

# expect_failed_start <what> <message in the log>
expect_failed_start() {
    wait_for_exit
    [ "$status" -ne 0 ] || fail "$1: start-up failed but the exit status is 0"
    grep -qF -- "$2" "$work/outputlog.txt" || fail "$1: \"$2\" missing from outputlog.txt"
    grep -qxF "game starting" "$work/stdout.txt" || fail "$1: \"game starting\" missing from standard output"
    grep -qxF "Start-up failed, see outputlog.txt" "$work/stderr.txt" ||
        fail "$1: no word of the failure on standard error"
    [ ! -f "$work/data/config.txt" ] || fail "$1: a failed start-up wrote data/config.txt"
    if grep -q '^AVG FPS:' "$work/outputlog.txt"; then
        fail "$1: a failed start-up ran the shut-down"
    fi
}

# No video driver of that name: every try at the renderer fails.
make_work_dir
SDL_VIDEODRIVER=no-such-driver start_game
expect_failed_start "no video" "Error Initialising renderer: "
tries="$(grep -c "Error Initialising renderer: " "$work/outputlog.txt")"
[ "$tries" -gt 1 ] || fail "the renderer was tried only once"
rm -rf "$work"

# One of the four fonts is missing.
make_work_dir
rm "$work/data/fonts/verabd_18.xml"
start_game
expect_failed_start "missing font" "Error Initialising font renderer"

echo "PASS"
