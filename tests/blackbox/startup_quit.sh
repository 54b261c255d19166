#!/usr/bin/env bash
# Starts the real game from a scratch copy of game/ whose autoexec says "quit", then checks what a
# complete run leaves behind: the start-up steps in order in outputlog.txt, the average frame rate
# and the configuration written at exit.
#   startup_quit.sh <brontavurex executable> <game directory> [timeout seconds]
set -u

exe="${1:?usage: startup_quit.sh <executable> <game dir> [timeout]}"
gamedir="${2:?usage: startup_quit.sh <executable> <game dir> [timeout]}"
limit="${3:-240}"

source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

work=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
    stop_xvfb
    [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in outputlog.txt stdout.txt stderr.txt; do
        if [ -n "$work" ] && [ -f "$work/$f" ]; then
            echo "---- $f"
            cat "$work/$f"
        fi
    done
    exit 1
}

launch_xvfb || fail "could not start Xvfb for the game's window"
[ -x "$exe" ] || fail "no executable at $exe"
[ -d "$gamedir/data" ] || fail "no game directory at $gamedir"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"

work="$(mktemp -d)"
cp -r "$gamedir/." "$work/" || fail "could not copy $gamedir"
# A developer's own run leaves these behind; the test plays a first start.
rm -f "$work/data/config.txt" "$work/outputlog.txt" "$work/leveltimes.txt"
echo "quit" > "$work/data/autoexec.txt"

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# A sanitizer build reports Mesa's own allocations at exit as leaks of an unknown module once
# SDL has unloaded the driver; keeping the driver loaded lets tests/lsan.supp name them.
preload=""
asan="$(ldd "$exe" 2>/dev/null | awk '$1 ~ /^libasan\.so/ { print $3; exit }')"
if [ -n "$asan" ]; then
    dri="${LIBGL_DRIVERS_PATH:-/usr/lib/x86_64-linux-gnu/dri}"
    dri="${dri%%:*}/swrast_dri.so"
    [ -f "$dri" ] && preload="$asan $dri"
fi
if [ -n "$preload" ]; then
    (cd "$work" && LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" exec "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") &
else
    (cd "$work" && exec "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") &
fi
pid=$!

# Poll for the file and then for the process; the deadline only guards against a hang.
deadline=$((SECONDS + limit))
while [ ! -f "$work/data/config.txt" ]; do
    kill -0 "$pid" 2>/dev/null || break
    [ "$SECONDS" -lt "$deadline" ] || fail "data/config.txt not written within ${limit}s"
    sleep 0.1
done
while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the game did not exit within ${limit}s"
    sleep 0.1
done
wait "$pid"
status=$?
pid=""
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
grep -Eq '^AVG FPS:(-?[0-9.]+(e[-+]?[0-9]+)?|inf|nan)$' "$work/outputlog.txt" || fail "malformed AVG FPS line"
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
