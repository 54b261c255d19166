# Shared by the black-box scripts: a scratch copy of game/, the game started in it, waiting on
# files and log lines, real key presses through xdotool and pictures of the window.
# A script sets exe, gamedir and limit, then sources this file.

source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

work=""
pid=""
window=""
status=""
deadline=$((SECONDS + ${limit:-120}))

# A helper run inside $(...) is a subshell: its exit alone would end only that subshell and
# leave its "FAIL" text to be read as a value. fail signals the script itself instead.
main_pid=$$
trap 'exit 1' USR1

cleanup() {
    release
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    stop_xvfb
    [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

fail() {
    # In a subshell standard output is the caller's capture; the report goes to standard error.
    local to=1
    [ "$BASHPID" = "$main_pid" ] || to=2
    {
        echo "FAIL: $*"
        for f in outputlog.txt stdout.txt stderr.txt; do
            if [ -n "$work" ] && [ -f "$work/$f" ]; then
                echo "---- $f"
                tail -n 80 "$work/$f"
            fi
        done
    } >&"$to"
    [ "$BASHPID" = "$main_pid" ] || kill -USR1 "$main_pid"
    exit 1
}

# numbers <what> <value>...: fails unless every value is a decimal number (sign, digits, an
# optional fraction and exponent), so a broken read is never compared as a value.
numbers() {
    local what="$1" v
    shift
    for v in "$@"; do
        [[ "$v" =~ ^[-+]?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$ ]] || fail "$what: \"$v\" is no number (values: $*)"
    done
}

# Each run has an X server of its own, so runs side by side never type, click or grab into
# each other's windows.
check_setup() {
    launch_xvfb || fail "could not start Xvfb for the game's window"
    [ -x "$exe" ] || fail "no executable at $exe"
    [ -d "$gamedir/data" ] || fail "no game directory at $gamedir"
    exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
}

# Fails unless every named program is installed (import and convert come with ImageMagick).
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        case "$tool" in
        import | convert) fail "ImageMagick's $tool is not installed" ;;
        *) fail "$tool is not installed" ;;
        esac
    done
}

# A fresh copy of the shipped run directory, as a first start finds it.
make_work_dir() {
    work="$(mktemp -d)"
    cp -r "$gamedir/." "$work/" || fail "could not copy $gamedir"
    rm -f "$work/data/config.txt" "$work/data/autoexec.txt" "$work/outputlog.txt" "$work/leveltimes.txt"
}

# A sanitizer build reports Mesa's own allocations at exit as leaks of an unknown module once
# SDL has unloaded the driver; keeping the driver loaded lets tests/lsan.supp name them.
sanitizer_preload() {
    local asan dri
    asan="$(ldd "$exe" 2>/dev/null | awk '$1 ~ /^libasan\.so/ { print $3; exit }')"
    [ -n "$asan" ] || return 0
    dri="${LIBGL_DRIVERS_PATH:-/usr/lib/x86_64-linux-gnu/dri}"
    dri="${dri%%:*}/swrast_dri.so"
    [ -f "$dri" ] && echo "$asan $dri"
}

# Starts the game in $work; its standard output and error go to stdout.txt and stderr.txt.
start_game() {
    rm -f "$work/outputlog.txt" "$work/stdout.txt" "$work/stderr.txt"
    local preload
    preload="$(sanitizer_preload)"
    if [ -n "$preload" ]; then
        (cd "$work" && LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" exec "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") &
    else
        (cd "$work" && exec "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt") &
    fi
    pid=$!
    window=""
}

past_deadline() {
    [ "$SECONDS" -ge "$deadline" ]
}

# wait_for_file <path relative to $work> <what>
wait_for_file() {
    while [ ! -f "$work/$1" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
        past_deadline && fail "timed out waiting for $2"
        sleep 0.05
    done
}

# wait_for_log <fixed text> <what>: the text anywhere in outputlog.txt.
wait_for_log() {
    until [ -f "$work/outputlog.txt" ] && grep -qF -- "$1" "$work/outputlog.txt"; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
        past_deadline && fail "timed out waiting for $2"
        sleep 0.05
    done
}

# Waits for the game to end and leaves its exit status in $status.
wait_for_exit() {
    while kill -0 "$pid" 2>/dev/null; do
        past_deadline && fail "the game did not exit"
        sleep 0.05
    done
    wait "$pid"
    status=$?
    pid=""
}

# The game's window, by its process; a dropped X connection of xdotool itself is tried again.
find_window() {
    while [ -z "$window" ]; do
        window="$(timeout 5 xdotool search --pid "$pid" 2>/dev/null | head -n 1)"
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
        past_deadline && fail "no window of process $pid"
        sleep 0.1
    done
}

# Real key presses (XTEST) into the focused game window, as a player's keyboard makes them.
# Raised too: the pointer's moves and clicks go to the window on top.
focus_window() {
    find_window
    timeout 5 xdotool windowraise "$window" 2>/dev/null
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
}

press() {
    focus_window
    timeout 10 xdotool key --delay 30 "$@" 2>/dev/null || fail "xdotool could not press $*"
}

# key_down <key>: a real key pressed and left down in the game window until release (or the
# end of the script) lets it go.
held=""
key_down() {
    focus_window
    timeout 10 xdotool keydown "$1" 2>/dev/null || fail "xdotool could not press $1"
    held="$1"
}

release() {
    if [ -n "$held" ]; then
        timeout 10 xdotool keyup "$held" 2>/dev/null
        held=""
    fi
}

# hold <key> <seconds>: a real key held down in the game window.
hold_key() {
    focus_window
    timeout 10 xdotool keydown "$1" 2>/dev/null || fail "xdotool could not press $1"
    sleep "$2"
    timeout 10 xdotool keyup "$1" 2>/dev/null || fail "xdotool could not release $1"
}

# hold_until <key> <seconds> <test...>: a real key held down in the game window until the test
# (a command, run after each fresh player dump with F7) passes, for at most that many seconds;
# then the key is let go. A fixed hold may cover only a few frames on a loaded machine. Fails
# (returns 1) when the time runs out.
hold_until() {
    local key="$1" until=$((SECONDS + $2))
    shift 2
    key_down "$key"
    until player_dump F7 "the player dump" && "$@"; do
        if [ "$SECONDS" -ge "$until" ] || past_deadline; then
            release
            return 1
        fi
    done
    release
}

# player_dump <key> <what>: presses the key bound to "playerinfo" and waits for the complete
# playerinfo.txt it writes.
player_dump() {
    rm -f "$work/playerinfo.txt"
    press "$1"
    wait_for_dump "$2"
}

# wait_for_dump <what>: playerinfo.txt with its last line; the file shows up before it is written.
wait_for_dump() {
    wait_for_file "playerinfo.txt" "$1"
    until grep -q '^Current Level: .* : at time: ' "$work/playerinfo.txt" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $1 was complete"
        past_deadline && fail "$1 was never completed: $(cat "$work/playerinfo.txt" 2>/dev/null)"
        sleep 0.05
    done
}

# player_state: "x y vx vy time" from playerinfo.txt: the player's position and velocity and the
# level's clock, each checked to be a number.
player_state() {
    local line rest pos vel clock values
    line="$(grep -m1 '^Player pos, vel: ' "$work/playerinfo.txt")"
    [ -n "$line" ] || fail "playerinfo.txt has no position line: $(cat "$work/playerinfo.txt")"
    rest="${line#Player pos, vel: }"
    pos="${rest%% : *}"
    vel="${rest##* : }"
    clock="$(grep -m1 '^Current Level: ' "$work/playerinfo.txt")"
    clock="${clock##* : at time: }"
    values="$(echo "$pos" | cut -d, -f1) $(echo "$pos" | cut -d, -f2) $(echo "$vel" | cut -d, -f1) $(echo "$vel" | cut -d, -f2) $clock"
    # Word splitting is wanted: five values.
    # shellcheck disable=SC2086
    numbers "the player dump \"$line\" at time \"$clock\"" $values
    echo "$values"
}

# player_values <playerinfo key> <names...>: "x y vx vy time" of player_state from a fresh dump
# read into the named variables in that order ("_" skips one).
player_values() {
    local _pv_key="$1" _pv_values
    shift
    player_dump "$_pv_key" "the player dump"
    _pv_values="$(player_state)"
    read -r "$@" _ <<<"$_pv_values"
}

# wait_for_frame <playerinfo key> <what>: player dumps until the level's clock has moved on
# since the first one: the world has stepped, and drawn, after all that was sent before. A key
# pressed while the title scene ends is swallowed by it and brings no dump, so the key is
# pressed again when none comes.
wait_for_frame() {
    local first="" clock retry
    while :; do
        rm -f "$work/playerinfo.txt"
        press "$1"
        retry=$((SECONDS + 3))
        while [ ! -f "$work/playerinfo.txt" ] && [ "$SECONDS" -lt "$retry" ]; do
            kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
            past_deadline && fail "timed out waiting for $2: no player dump came"
            sleep 0.05
        done
        if [ -f "$work/playerinfo.txt" ]; then
            wait_for_dump "the player dump"
            clock="$(player_state | cut -d' ' -f5)"
            [ -z "$first" ] && first="$clock"
            [ "$clock" != "$first" ] && return 0
        fi
        past_deadline && fail "timed out waiting for $2: the level's clock stayed at ${first:-none}"
    done
}

# wait_for_rest <playerinfo key>: player dumps until the player has come to rest: between two
# dumps a frame or more apart it moved less than a unit and its speed is under 10 units/s.
wait_for_rest() {
    local last="" now
    while :; do
        player_dump "$1" "the player dump"
        now="$(player_state)"
        if [ -n "$last" ] && awk -v a="$last" -v b="$now" 'BEGIN {
            split(a, p, " "); split(b, q, " ")
            exit !(q[5] != p[5] && (q[1] - p[1]) ^ 2 + (q[2] - p[2]) ^ 2 < 1 && q[3] ^ 2 + q[4] ^ 2 < 100) }'; then
            return 0
        fi
        last="$now"
        past_deadline && fail "the player never came to rest (x y vx vy time: $now)"
    done
}

# save_as <key> <name>: the key's save game, complete, in $work/saves/<name>.xml.
save_as() {
    rm -f "$work/saves/$2.xml"
    press "$1"
    wait_for_file "saves/$2.xml" "the save game $2"
    until grep -q "</save>" "$work/saves/$2.xml" 2>/dev/null; do
        past_deadline && fail "the save game $2 was never completed"
        sleep 0.05
    done
}

# point_at <x> <y>: the pointer to that window point (from the top-left). A move to where the
# pointer already is (a fresh display has it mid-screen) makes no motion the game would hear
# of: it comes in from a few pixels away.
point_at() {
    focus_window
    timeout 10 xdotool mousemove --window "$window" "$(($1 + 8))" "$(($2 + 8))" 2>/dev/null ||
        fail "xdotool could not move the mouse"
    timeout 10 xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null || fail "xdotool could not move the mouse"
}

# click_at <x> <y>: a click at the window point (from its top-left), after a pause on it as a
# hand makes.
click_at() {
    focus_window
    timeout 5 xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null
    sleep 0.1
    timeout 5 xdotool mousemove --window "$window" "$(($1 + 1))" "$2" click 1 2>/dev/null
}

# logged <text>: how many lines of the log hold the text (0 before the log exists).
logged() {
    local n
    n="$(grep -cF -- "$1" "$work/outputlog.txt" 2>/dev/null)"
    echo "${n:-0}"
}

# until_logged <text> <what> <action...>: runs the action (a click or a key) until the log holds
# one more line with the text than before; the first tries may land while a scene or a load
# still runs.
until_logged() {
    local text="$1" what="$2" before until=$((SECONDS + 30))
    shift 2
    before="$(logged "$text")"
    while :; do
        "$@"
        for _ in $(seq 1 20); do
            [ "$(logged "$text")" -gt "$before" ] && return 0
            sleep 0.05
        done
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $what"
        [ "$SECONDS" -lt "$until" ] && ! past_deadline || fail "$what never came"
    done
}

type_line() {
    focus_window
    timeout 10 xdotool type --delay 30 -- "$1" 2>/dev/null || fail "xdotool could not type $1"
    timeout 10 xdotool key Return 2>/dev/null || fail "xdotool could not press Return"
}

# shot <file>: a picture of the game window, raised first: a picture shows what is on top.
shot() {
    find_window
    timeout 5 xdotool windowraise "$window" 2>/dev/null
    timeout 10 import -window "$window" "$1" 2>/dev/null
}

# grey <picture> <width>x<height>+<x>+<y> <maxima|minima|mean>: that grey level (0 to 100) of
# the area.
grey() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:int(100*$3)]" info: 2>/dev/null
}

# brightest <picture> <area>: the brightest grey level (0 to 100) in the area.
brightest() {
    grey "$1" "$2" maxima
}

# wait_for_grey <file> <area> <maxima|minima|mean> <lowest level> <seconds> <what>: takes pictures
# of the window until that grey level of the area is at least the lowest; the last one is left
# in <file>. The run's deadline ends the wait too.
wait_for_grey() {
    local until=$((SECONDS + $5)) level
    while :; do
        shot "$1"
        level="$(grey "$1" "$2" "$3")"
        [ -n "$level" ] && [ "$level" -ge "$4" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $6"
        if [ "$SECONDS" -ge "$until" ] || past_deadline; then
            fail "$6 did not show within $5 s ($3 grey level ${level:-none})"
        fi
        sleep 0.05
    done
}

# wait_for_picture <file> <area> <lowest brightness> <seconds> <what>: pictures until the
# brightest point of the area is at least that bright.
wait_for_picture() {
    wait_for_grey "$1" "$2" maxima "$3" "$4" "$5"
}

# readable_picture <path> <what>: the picture's "<width>x<height>" once it reads as a whole
# picture; the file shows up before the game has finished writing it.
readable_picture() {
    local size
    until size="$(identify -regard-warnings -format '%wx%h' "$1" 2>/dev/null)" && [ -n "$size" ]; do
        past_deadline && fail "$2 never became a readable picture"
        sleep 0.1
    done
    echo "$size"
}

# player_pixels <picture> <w>x<h>+<x>+<y>: "count meanx meany" of the player's yellow pixels in
# the area (the debug smiley; rock, grass and metal have no such colour), positions in window
# pixels from the top-left.
player_pixels() {
    local geometry="$2" ox oy
    ox="$(echo "$geometry" | cut -d+ -f2)"
    oy="$(echo "$geometry" | cut -d+ -f3)"
    convert "$1" -crop "$geometry" +repage -depth 8 txt:- 2>/dev/null | awk -v ox="$ox" -v oy="$oy" '
        /^#/ { next }
        {
            split($1, at, /[,:]/)
            gsub(/[()]/, "", $2); split($2, c, ",")
            if (c[1] > 200 && c[2] > 170 && c[3] < 100) { n++; sx += at[1]; sy += at[2] }
        }
        END { if (n) printf "%d %.1f %.1f\n", n, ox + sx / n, oy + sy / n; else print "0 0 0" }'
}

# The window is 1024 by 768; the chase camera comes to rest with the player at its centre.
centre_x=512
centre_y=384

# centred <x> <y>: the point lies within 6 pixels of the window's centre on both axes.
centred() {
    awk -v x="$1" -v y="$2" -v cx="$centre_x" -v cy="$centre_y" 'BEGIN { exit !((x - cx) ^ 2 < 36 && (y - cy) ^ 2 < 36) }'
}

# wait_for_centred_player <file> <side> <what>: pictures until at least 80 of the player's yellow
# pixels show in the square of that side around the centre, their middle on the centre: the
# camera has caught up with the player and no fade darkens it any more. The last picture is
# left in <file>.
wait_for_centred_player() {
    local box="$2x$2+$((centre_x - $2 / 2))+$((centre_y - $2 / 2))" count mx my
    while :; do
        shot "$1"
        read -r count mx my <<<"$(player_pixels "$1" "$box")"
        numbers "the player's pixels" "$count" "$mx" "$my"
        [ "$count" -ge 80 ] && centred "$mx" "$my" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $3"
        past_deadline && fail "$3: the player never showed centred in the window (last: $count yellow pixels at $mx,$my)"
        sleep 0.1
    done
}

# Pictures are kept when BX_BLACKBOX_PICTURES names a directory.
keep_picture() {
    [ -n "${BX_BLACKBOX_PICTURES:-}" ] && mkdir -p "$BX_BLACKBOX_PICTURES" && cp "$1" "$BX_BLACKBOX_PICTURES/$2"
    return 0
}

# The configuration written at exit: header, empty line, bind section, variable section; the
# binds and variables each in ascending byte order of their names.
check_config_layout() {
    LC_ALL=C awk '
        function bad(why) { printf "line %d: %s: [%s]\n", NR, why, $0; failed = 1; exit 1 }
        { last = $0 }
        NR == 1 { if ($0 != "//Brontavurex Config file generated automatically by Brontavurex, do not modify") bad("header 1"); next }
        NR == 2 { if ($0 != "//This file is overwritten everytime Brontavurex exits") bad("header 2"); next }
        NR == 3 { if ($0 != "//Edit data/userconfig.txt if you want to set your own values") bad("header 3"); next }
        NR == 4 || NR == 5 || NR == 7 { if ($0 != "") bad("empty line expected"); next }
        NR == 6 { if ($0 != "//key bindings") bad("bind heading"); part = "binds"; next }
        part == "binds" && /^bind / {
            key = $2
            if (nbinds && key <= lastkey) bad("binds out of order")
            lastkey = key; nbinds++; next
        }
        part == "binds" {
            # The bind section ends with an empty line, the variable section begins with two.
            if ($0 != "") bad("bind line or empty line expected")
            blanks++
            if (blanks == 3) { part = "heading" }
            next
        }
        part == "heading" { if ($0 != "//variables") bad("variable heading"); part = "gap"; next }
        part == "gap" { if ($0 != "") bad("empty line after the variable heading"); part = "vars"; next }
        part == "vars" {
            if ($0 == "") { empties++; next }
            if ($0 !~ /^[^ ]+ /) bad("name and value expected")
            if (nvars && $1 <= lastvar) bad("variables out of order")
            lastvar = $1; nvars++; next
        }
        END {
            if (failed) exit 1
            if (part != "vars") { print "the file ends inside the " (part ? part : "header"); exit 1 }
            if (nbinds == 0 || nvars == 0) { print "no binds or no variables"; exit 1 }
            if (last != "") { print "no closing empty line"; exit 1 }
        }
    ' "$1"
}
