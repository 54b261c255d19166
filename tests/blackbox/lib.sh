# Shared by the black-box scripts: a scratch copy of game/, the game started in it, waiting on
# files and log lines, real key presses through xdotool and pictures of the window.
# A script sets exe, gamedir and limit, then sources this file.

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
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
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

check_setup() {
    [ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set; the game needs a display (./test.sh starts Xvfb)"
    [ -x "$exe" ] || fail "no executable at $exe"
    [ -d "$gamedir/data" ] || fail "no game directory at $gamedir"
    exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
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
focus_window() {
    find_window
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
}

press() {
    focus_window
    timeout 10 xdotool key --delay 30 "$@" 2>/dev/null || fail "xdotool could not press $*"
}

# hold <key> <seconds>: a real key held down in the game window.
hold_key() {
    focus_window
    timeout 10 xdotool keydown "$1" 2>/dev/null || fail "xdotool could not press $1"
    sleep "$2"
    timeout 10 xdotool keyup "$1" 2>/dev/null || fail "xdotool could not release $1"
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

type_line() {
    focus_window
    timeout 10 xdotool type --delay 30 -- "$1" 2>/dev/null || fail "xdotool could not type $1"
    timeout 10 xdotool key Return 2>/dev/null || fail "xdotool could not press Return"
}

# shot <file>: a picture of the game window.
shot() {
    find_window
    timeout 10 import -window "$window" "$1" 2>/dev/null
}

# brightest <picture> <width>x<height>+<x>+<y>: the brightest grey level (0 to 100) in the area.
brightest() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:int(100*maxima)]' info: 2>/dev/null
}

# wait_for_picture <file> <area> <lowest brightness> <seconds> <what>: takes pictures of the
# window until the area is at least that bright; the last one is left in <file>.
wait_for_picture() {
    local until=$((SECONDS + $4)) level
    while :; do
        shot "$1"
        level="$(brightest "$1" "$2")"
        [ -n "$level" ] && [ "$level" -ge "$3" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $5"
        [ "$SECONDS" -lt "$until" ] || fail "$5 did not show within $4 s (brightness ${level:-none})"
        sleep 0.05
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
