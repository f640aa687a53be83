#!/bin/bash
# Screen readers, end to end: the program on a private Xvfb server under
# openbox, with a session bus and the accessibility bus (at-spi2-core), read
# through AT-SPI as a screen reader reads it (accessibility_check.py): the
# roles, names and states of the windows, the menu's on/off items, the
# temperature scroll bar, the plot's description before and after changes,
# the dialogs' radio buttons, and the read-out beside the pointer while the
# left button is held (a tool tip with the values, following the pointer,
# gone on release, the client's pixels those of lumvex-render meanwhile).
#
# Usage: accessibility.sh BUILD_DIR [SCREENSHOT_DIR]
# Exit status 0 on success, 1 with a message on the first failed step.
set -eu

build=${1:?usage: accessibility.sh BUILD_DIR [SCREENSHOT_DIR]}
export LUMVEX_SHOTS=${2:-}
export LUMVEX_BIN=$build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/lumvex-a11y.XXXXXX")
tag=a11y
. "$(dirname "$0")/session_lib.sh"
use_x11_suppressions
xvfb_pid=
bus_pid=
launcher_pid=
wm_pid=
app_pid=
clean_up_on_exit app_pid wm_pid launcher_pid bus_pid xvfb_pid
report_failure() {
    if [ -s "$work/lumvex.log" ]; then
        echo "a11y: the program's output:" >&2
        sed 's/^/    /' "$work/lumvex.log" >&2
    fi
}

for program in lumvex lumvex-render; do
    [ -x "$build/bin/$program" ] || fail "$build/bin/$program was not built"
done

step "starting Xvfb, the session bus and the accessibility bus"
start_xvfb 1280x1024x24
make_runtime_dir
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_until 20 test -s "$work/bus" || fail "dbus-daemon gave no address: $(cat "$work/bus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || fail "at-spi-bus-launcher not found (at-spi2-core)"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!

step "starting openbox and lumvex with accessibility on"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS SESSION_MANAGER
"$build/bin/lumvex" >"$work/lumvex.log" 2>&1 &
app_pid=$!
export LUMVEX_PID=$app_pid LUMVEX_WORK=$work

step "reading the accessibility tree"
/usr/bin/python3 "$(dirname "$0")/accessibility_check.py" || fail "see above"
program_alive
step "passed"
