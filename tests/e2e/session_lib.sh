# Helpers of the end-to-end scripts, sourced by each of them: starting and
# stopping processes, polling, a private Xvfb server and the sanitizers'
# suppressions for the system's X libraries.
#
# Before sourcing, a script sets `tag` (the prefix of its output lines) and
# `work` (its scratch folder). `fail` calls the script's `report_failure`,
# if it has one, to say more about a failure.

step() { echo "$tag: $*"; }

fail() {
    echo "$tag: FAILED: $*" >&2
    if declare -F report_failure >/dev/null; then
        report_failure || true
    fi
    exit 1
}

# True while process $1 exists and has not yet ended (a zombie has ended).
running() {
    [ -n "$1" ] && [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}

# stop PID: asks the process to end, after 2 s forces it, and reaps it.
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        running "$pid" || break
        sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# clean_up_on_exit VAR...: on exit, stops the processes whose ids the
# variables hold at that moment (in this order), then removes $work.
clean_up_on_exit() {
    session_processes="$*"
    trap cleanup EXIT
    trap 'exit 1' HUP INT TERM
}
cleanup() {
    local var
    for var in $session_processes; do
        stop "${!var:-}"
    done
    rm -rf "$work"
}

# wait_until SECONDS COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# start_xvfb SCREEN: starts Xvfb with one screen of SCREEN (WxHxD) in
# xvfb_pid and exports its DISPLAY. -noreset: the server must not reset (and
# refuse connections for a moment) each time its last client ends.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 20 display_ready || fail "Xvfb did not report a display within 20 s"
    export DISPLAY=":$(head -n 1 "$work/display")"
}
display_ready() {
    running "$xvfb_pid" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    [ "$(wc -l <"$work/display")" -ge 1 ]
}

# A fresh machine, root in CI included, may have no runtime folder.
make_runtime_dir() {
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# A sanitizer build is checked for its own faults, not for those of the
# system's X libraries (see the two suppression files).
use_x11_suppressions() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$here/asan-x11.supp"
    fi
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-x11.supp"
}

# find_window CAPTION VAR: stores the id of the mapped window with exactly
# that caption in VAR; fails once the program in app_pid has ended.
find_window() {
    program_alive
    local id
    id=$(timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] || return 1
    printf -v "$2" '%s' "$id"
}
program_alive() {
    running "$app_pid" || fail "lumvex ended unexpectedly"
}

# client_geometry WINDOW: sets cx, cy, cw, ch to the client area on the screen.
client_geometry() {
    local info
    info=$(timeout 5 xwininfo -id "$1" 2>/dev/null) || return 1
    cx=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    cy=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    cw=$(sed -n 's/^ *Width: *//p' <<<"$info")
    ch=$(sed -n 's/^ *Height: *//p' <<<"$info")
    [ -n "$cx" ] && [ -n "$cy" ] && [ -n "$cw" ] && [ -n "$ch" ]
}

# frame_extents WINDOW: sets fl, fr, ft, fb from _NET_FRAME_EXTENTS.
frame_extents() {
    local line
    line=$(timeout 5 xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
    [[ "$line" == *" = "* ]] || return 1
    IFS=', ' read -r fl fr ft fb <<<"${line#* = }"
    [ -n "$fb" ]
}

# outer_geometry WINDOW: sets ox, oy, ow, oh (the framed window) and the
# client and frame values above.
outer_geometry() {
    client_geometry "$1" && frame_extents "$1" || return 1
    ox=$((cx - fl))
    oy=$((cy - ft))
    ow=$((cw + fl + fr))
    oh=$((ch + ft + fb))
}

# map_state WINDOW: IsViewable, IsUnMapped or IsUnviewable.
map_state() {
    timeout 5 xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: *//p'
}

# The window manager's stacking order, bottom to top, as decimal ids.
stacking() {
    local line id
    line=$(timeout 5 xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) || return 1
    for id in $(sed 's/.*# //; s/,/ /g' <<<"$line"); do
        printf '%d\n' "$id"
    done
}
