#!/bin/bash
# The program under a Wayland compositor with no X display: weston's
# headless back end, WAYLAND_DISPLAY set, DISPLAY and QT_QPA_PLATFORM unset.
# Lumvex must start natively on Wayland (Qt's Wayland plugin) and make both
# of its windows, the temperature window owned by the main window, as the
# Wayland protocol log shows.
#
# Usage: wayland_session.sh BUILD_DIR
# Needs weston and Qt's Wayland plugin. Exit status 0 on success, 1 with a
# message on the first failed step.
set -eu

build=${1:?usage: wayland_session.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumvex-wayland.XXXXXX")
tag=wayland
. "$(dirname "$0")/session_lib.sh"
weston_pid=
app_pid=
clean_up_on_exit app_pid weston_pid
report_failure() {
    [ -s "$work/lumvex.log" ] && grep -v '^\[' "$work/lumvex.log" | head -n 20 | sed 's/^/    /' >&2
}

make_runtime_dir
unset DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
socket=lumvex-test-$$

step "starting weston (headless)"
weston --backend=headless-backend.so --socket="$socket" --width=1024 --height=768 \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
compositor_ready() {
    running "$weston_pid" || fail "weston ended: $(tail -n 5 "$work/weston.log")"
    [ -S "$XDG_RUNTIME_DIR/$socket" ]
}
wait_until 20 compositor_ready || fail "weston did not open its socket within 20 s"

step "starting lumvex with WAYLAND_DISPLAY=$socket only"
WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=1 "$build/bin/lumvex" >"$work/lumvex.log" 2>&1 &
app_pid=$!
# Both windows as Wayland top-levels, the temperature window with its owner.
main_toplevel() {
    grep -o 'xdg_toplevel@[0-9]*\.set_title("Lumvexsches Strahlungsgesetz")' "$work/lumvex.log" |
        head -n 1 | sed 's/\.set_title.*//'
}
both_windows() {
    running "$app_pid" || fail "lumvex ended: status $(wait "$app_pid"; echo $?)"
    local main
    main=$(main_toplevel)
    [ -n "$main" ] && grep -q 'set_title("Temperatur  ")' "$work/lumvex.log" &&
        grep -q "set_parent($main)" "$work/lumvex.log"
}
wait_until 30 both_windows ||
    fail "no main window, temperature window and owner link in the Wayland log within 30 s"
grep -q 'Could not load\|qt.qpa.plugin' "$work/lumvex.log" && fail "Qt complained about its platform"
step "main window $(main_toplevel), temperature window owned by it"
step "passed"
