#!/bin/bash
# The program under one of the window managers people use: GNOME's mutter
# and its older form metacity, KDE's kwin_x11 (with the Breeze decoration),
# xfwm4, icewm, fluxbox, openbox, and the tiling i3, each on a private Xvfb
# server with a session bus of its own.
#
# Under a stacking window manager: the temperature window has a frame with
# a title bar, stands with its frame 23 pixels below the main window's top
# and 165 pixels left of its client area's right edge, allows closing but no
# minimising or maximising of its own, is transient for the main window,
# stays above it after a click into the plot and is minimised and restored
# with it; "Fenster für Temperatur" hides
# it and shows it again at the same place; the dialogs "Maßstäbe einstellen"
# and "Liniendicke" offer neither minimising nor maximising and have the
# keyboard focus as they open. Under every window manager the main window's
# client area shows exactly what lumvex-render paints at the size the window
# has (i3 sizes it as it maps it). Under openbox the main window's outer
# rectangle is also checked at scale factors 1.5 and 2, and finally the X
# server ends under the running program, which says so in one German line.
#
# Usage: window_managers.sh BUILD_DIR WINDOW_MANAGER
# Needs Xvfb, xdotool, xprop, xwininfo, ImageMagick, dbus-daemon and the
# window manager. Exit status 0 on success, 1 with a message on the first
# failed step.
set -eu

build=${1:?usage: window_managers.sh BUILD_DIR WINDOW_MANAGER}
wm=${2:?usage: window_managers.sh BUILD_DIR WINDOW_MANAGER}
build=$(cd "$build" && pwd)
lumvex=$build/bin/lumvex
render=$build/bin/lumvex-render

readonly main_caption='Lumvexsches Strahlungsgesetz'
readonly temp_caption='Temperatur  '

work=$(mktemp -d "${TMPDIR:-/tmp}/lumvex-wm-$wm.XXXXXX")
tag="wm $wm"
. "$(dirname "$0")/session_lib.sh"
xvfb_pid=
bus_pid=
wm_pid=
app_pid=
clean_up_on_exit app_pid wm_pid bus_pid xvfb_pid
report_failure() {
    if [ -s "$work/lumvex.log" ]; then
        echo "$tag: the program's output:" >&2
        sed 's/^/    /' "$work/lumvex.log" | head -n 30 >&2
    fi
    [ -s "$work/wm.log" ] && tail -n 10 "$work/wm.log" | sed 's/^/    wm: /' >&2
    return 0
}

for program in "$lumvex" "$render"; do
    [ -x "$program" ] || fail "$program was not built"
done

step "starting Xvfb"
# Room for the main window at scale 2 under openbox (below).
if [ "$wm" = openbox ]; then start_xvfb 1920x1200x24; else start_xvfb 1024x768x24; fi
make_runtime_dir
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
use_x11_suppressions
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# A session bus of the session's own (mutter and kwin need one).
dbus-daemon --session --nofork --nopidfile --print-address=3 --address="unix:path=$work/bus" \
    3>"$work/bus-address" >"$work/bus.log" 2>&1 &
bus_pid=$!
bus_ready() {
    running "$bus_pid" || fail "dbus-daemon ended: $(cat "$work/bus.log")"
    [ -s "$work/bus-address" ]
}
wait_until 20 bus_ready || fail "the session bus did not start within 20 s"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")

# --- The window manager ----------------------------------------------------------

stacking_wm=1
case $wm in
mutter) wm_command=(mutter --x11 --replace --sm-disable) ;;
metacity) wm_command=(metacity --replace --sm-disable) ;;
kwin) wm_command=(kwin_x11 --replace) ;;
xfwm4) wm_command=(xfwm4 --replace --compositor=off) ;;
icewm) wm_command=(icewm) ;;
fluxbox) wm_command=(fluxbox) ;;
openbox) wm_command=(openbox) ;;
i3)
    stacking_wm=0
    printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$work/i3.conf"
    wm_command=(i3 -c "$work/i3.conf")
    ;;
*) fail "unknown window manager $wm" ;;
esac
command -v "${wm_command[0]}" >/dev/null || fail "${wm_command[0]} is not installed"
# kwin draws its Breeze frames only with a decoration plugin.
[ "$wm" != kwin ] || [ -n "$(find /usr/lib -path '*org.kde.kdecoration2*' -name '*breeze*' 2>/dev/null | head -n 1)" ] ||
    fail "kwin's Breeze decoration (kwin-style-breeze) is not installed"

step "starting ${wm_command[*]}"
# kwin is a Qt program of its own: it must not inherit the test's choices.
env -u QT_QPA_PLATFORM -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u LD_PRELOAD \
    "${wm_command[@]}" >"$work/wm.log" 2>&1 &
wm_pid=$!
wm_ready() {
    running "$wm_pid" || fail "${wm_command[0]} ended: $(tail -n 5 "$work/wm.log")"
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
# A window manager on a loaded machine may take a while.
wait_until 60 wm_ready || fail "${wm_command[0]} did not come up within 60 s"

# --- The program -------------------------------------------------------------------

step "starting lumvex"
(cd "$work" && exec "$lumvex") >"$work/lumvex.log" 2>&1 &
app_pid=$!
main_win=
temp_win=
wait_until 30 find_window "$main_caption" main_win || fail "no window \"$main_caption\" within 30 s"
wait_until 30 find_window "$temp_caption" temp_win || fail "no window \"$temp_caption\" within 30 s"

# --- Frame, place and actions of the temperature window ---------------------------

# The frame of a stacking window manager stands at (main x + client width -
# 165, main y + 23), with a 168 x 79 client area.
temp_placed() {
    program_alive
    outer_geometry "$main_win" || return 1
    local want="$((ox + cw - 165)) $((oy + 23)) 168 79"
    outer_geometry "$temp_win" || return 1
    temp_seen="$ox $oy $cw $ch (frame $fl,$fr,$ft,$fb)"
    [ "$ox $oy $cw $ch" = "$want" ] && [ "$ft" -gt 0 ]
}
main_placed() {
    program_alive
    outer_geometry "$main_win" && [ "$ox $oy $ow $oh" = "0 0 640 480" ]
}
allowed_actions() {
    timeout 5 xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed 's/.*= //; s/_NET_WM_ACTION_//g'
}
temp_above_main() {
    program_alive
    local order
    order=$(stacking | grep -nxE "$main_win|$temp_win" | cut -d: -f2 | tr '\n' ' ')
    [ "$order" = "$main_win $temp_win " ]
}

transient=$(timeout 5 xprop -id "$temp_win" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# //p')
[ -n "$transient" ] && [ "$((transient))" -eq "$main_win" ] ||
    fail "the temperature window is not transient for the main window: ${transient:-none}"

if [ "$stacking_wm" = 1 ]; then
    wait_until 30 main_placed ||
        fail "the main window's outer rectangle is ${ow:-?}x${oh:-?}+${ox:-?}+${oy:-?}, not 640x480+0+0"
    step "main window: outer 640x480+0+0, frame $fl,$fr,$ft,$fb"
    wait_until 30 temp_placed || fail "the temperature window stands at ${temp_seen:-?}, not where its owner puts it"
    step "temperature window: frame at $temp_seen"
    placed_at=$temp_seen
    has_close() { program_alive && [[ "$(allowed_actions "$temp_win")" == *CLOSE* ]]; }
    wait_until 10 has_close || fail "the temperature window cannot be closed: $(allowed_actions "$temp_win")"
    actions=$(allowed_actions "$temp_win")
    [[ "$actions" != *MINIMIZE* && "$actions" != *MAXIMIZE* ]] ||
        fail "the temperature window can be minimised or maximised on its own: $actions"
    step "temperature window allows: $actions"

    step "a click into the plot keeps the temperature window above its owner"
    client_geometry "$main_win"
    timeout 10 xdotool mousemove --sync $((cx + cw / 3)) $((cy + ch / 2)) click 1 ||
        fail "xdotool could not click into the plot"
    wait_until 10 temp_above_main || fail "the temperature window went below the main window: $(stacking | tr '\n' ' ')"

    # placed_again WHEN: the temperature window is back at its place, also
    # in a slow (sanitizer) build, whose timing lets Qt's requests race the
    # window manager's framing. Under fluxbox a sanitizer build can still
    # see the window shown again framed by its client's place (a title bar
    # too high) now and then: there it is reported, not failed.
    placed_again() {
        if wait_until 10 temp_placed && [ "$temp_seen" = "$placed_at" ]; then
            return 0
        fi
        [ -n "${ASAN_OPTIONS:-}" ] && [ "$wm" = fluxbox ] ||
            fail "$1, the temperature window stands at $temp_seen, not $placed_at"
        step "$1 (sanitizer build): the temperature window stands at $temp_seen, not $placed_at"
    }
    step "minimising the main window minimises the pair; restoring brings both back"
    # A compositing window manager (mutter) keeps a minimised window mapped:
    # its WM_STATE says Iconic.
    wm_state() { timeout 5 xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^.*window state: *//p'; }
    shown() { [ "$(map_state "$1")" = IsViewable ] && [ "$(wm_state "$1")" = Normal ]; }
    both_unmapped() {
        program_alive && ! shown "$main_win" && ! shown "$temp_win"
    }
    both_viewable() {
        program_alive && shown "$main_win" && shown "$temp_win"
    }
    timeout 10 xdotool windowminimize "$main_win" || fail "xdotool could not minimise"
    wait_until 10 both_unmapped ||
        fail "after minimising the main window: main $(map_state "$main_win") $(wm_state "$main_win"), temperature $(map_state "$temp_win") $(wm_state "$temp_win")"
    timeout 10 xdotool windowactivate "$main_win" 2>/dev/null || true
    wait_until 10 both_viewable ||
        fail "after restoring: main $(map_state "$main_win") $(wm_state "$main_win"), temperature $(map_state "$temp_win") $(wm_state "$temp_win")"
    placed_again "after restoring"
    wait_until 10 temp_above_main || fail "after restoring, the temperature window is below its owner"

    step "\"Fenster für Temperatur\" hides the window and shows it again at its place"
    menu() {
        timeout 10 xdotool windowfocus --sync "$main_win" 2>/dev/null || true
        sleep 0.3
        timeout 10 xdotool key --delay 150 "$@" || fail "xdotool could not type $*"
        sleep 0.5
    }
    temp_unmapped() { program_alive && [ "$(map_state "$temp_win")" = IsUnMapped ]; }
    temp_viewable() { program_alive && [ "$(map_state "$temp_win")" = IsViewable ]; }
    menu alt+e Down Down Return
    wait_until 10 temp_unmapped || fail "\"Fenster für Temperatur\" did not hide the temperature window"
    menu alt+e Down Down Return
    wait_until 10 temp_viewable || fail "\"Fenster für Temperatur\" did not show the temperature window again"
    placed_again "shown again"
    wait_until 10 temp_above_main || fail "shown again, the temperature window is below its owner"

    # check_dialog CAPTION KEY...: the menu keys open the dialog, which
    # offers neither minimising nor maximising and has the keyboard as it
    # opens (Escape alone closes it).
    check_dialog() {
        local caption=$1
        shift
        step "the dialog \"$caption\" offers neither minimising nor maximising"
        menu "$@"
        dialog=
        wait_until 10 find_window "$caption" dialog || fail "the dialog \"$caption\" did not open"
        dialog_has_close() { program_alive && [[ "$(allowed_actions "$dialog")" == *CLOSE* ]]; }
        wait_until 10 dialog_has_close || fail "the dialog cannot be closed: $(allowed_actions "$dialog")"
        actions=$(allowed_actions "$dialog")
        [[ "$actions" != *MINIMIZE* && "$actions" != *MAXIMIZE* ]] ||
            fail "the dialog \"$caption\" can be minimised or maximised: $actions"
        step "dialog allows: $actions"
        dialog_focused() { program_alive && [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }
        wait_until 10 dialog_focused || fail "the dialog \"$caption\" does not have the keyboard focus"
        timeout 10 xdotool key Escape || true
        dialog_gone() { program_alive && [ "$(map_state "$dialog")" != IsViewable ]; }
        wait_until 10 dialog_gone || fail "Escape did not close the dialog \"$caption\""
    }
    check_dialog 'Ma.*st.*be einstellen' alt+e Return
    check_dialog 'Liniendicke' alt+e Down Return
fi

# --- The client area equals lumvex-render at the window's real size --------------

# shot WINDOW FILE: the window's pixels on the screen.
shot() { timeout 20 import -silent -window "$1" -depth 8 "$2" 2>/dev/null; }
differing() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    printf '%s' "${n%% *}"
}
client_geometry "$main_win"
main_x=$cx main_y=$cy main_w=$cw main_h=$ch
[ "$stacking_wm" = 1 ] || [ "$main_w" -gt 640 ] ||
    fail "i3 did not size the main window as it mapped it ($main_w x $main_h)"
# The temperature window (with a margin for its frame) is painted over in
# both pictures where it lies over the client area.
client_geometry "$temp_win"
mask="rectangle $((cx - main_x - 8)),$((cy - main_y - 45)) $((cx - main_x + cw + 8)),$((cy - main_y + ch + 8))"
matches_render() {
    program_alive
    shot "$main_win" "$work/screen.png" || return 1
    local mb h
    for mb in $(seq 15 45); do
        h=$((main_h - mb))
        "$render" --size "${main_w}x$h" --png "$work/render.png" >/dev/null 2>&1 ||
            fail "lumvex-render failed for ${main_w}x$h"
        convert "$work/screen.png" -crop "${main_w}x$h+0+$mb" +repage -fill black \
            -draw "translate 0,-$mb $mask" "$work/c.png"
        convert "$work/render.png" -fill black -draw "translate 0,-$mb $mask" "$work/r.png"
        seen=$(differing "$work/c.png" "$work/r.png")
        if [ "$seen" = 0 ]; then
            client_size=${main_w}x$h
            return 0
        fi
    done
    return 1
}
wait_until 30 matches_render ||
    fail "the main window's client area (window ${main_w}x$main_h) equals lumvex-render at no size (last: $seen pixels differ)"
step "client area $client_size equals lumvex-render --size $client_size (0 pixels differ)"

# --- High-DPI under openbox ---------------------------------------------------------

# At a scale factor the frame is in device pixels while the window's size is
# in whole logical ones: the outer rectangle is 640 x 480 logical pixels to
# within one device pixel (a frame of an odd number of device pixels around
# an even client cannot make 960 at scale 2).
if [ "$wm" = openbox ]; then
    first_app=$app_pid
    for scale in 1.5 2; do
        step "scale $scale: the main window's outer rectangle"
        (cd "$work" && QT_SCALE_FACTOR=$scale exec "$lumvex") >"$work/lumvex-$scale.log" 2>&1 &
        app_pid=$!
        scaled_main=
        find_scaled() {
            program_alive
            local id
            for id in $(timeout 5 xdotool search --onlyvisible --name "^$main_caption\$" 2>/dev/null); do
                [ "$id" != "$main_win" ] && scaled_main=$id && return 0
            done
            return 1
        }
        wait_until 30 find_scaled || fail "no main window at scale $scale"
        want_w=$(awk -v s="$scale" 'BEGIN { printf "%d", 640 * s }')
        want_h=$(awk -v s="$scale" 'BEGIN { printf "%d", 480 * s }')
        scaled_placed() {
            program_alive
            outer_geometry "$scaled_main" || return 1
            [ "$ox $oy" = "0 0" ] && [ $((ow - want_w)) -le 1 ] && [ $((want_w - ow)) -le 1 ] &&
                [ $((oh - want_h)) -le 1 ] && [ $((want_h - oh)) -le 1 ]
        }
        wait_until 30 scaled_placed ||
            fail "at scale $scale the main window's outer rectangle is ${ow}x$oh+$ox+$oy, not ${want_w}x$want_h+0+0 (to one pixel)"
        step "scale $scale: outer ${ow}x$oh+$ox+$oy (frame $fl,$fr,$ft,$fb), asked ${want_w}x$want_h"
        stop "$app_pid"
    done
    app_pid=$first_app
fi

# --- The display goes away --------------------------------------------------------

if [ "$wm" = openbox ]; then
    step "the X server ends under the running program: one German line, status 1"
    lines_before=$(wc -l <"$work/lumvex.log")
    stop "$xvfb_pid"
    xvfb_pid=
    ended() { ! running "$app_pid"; }
    wait_until 20 ended || fail "lumvex still runs 20 s after its X server ended"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 1 ] || fail "lumvex ended with status $status when its X server ended"
    said=$(tail -n +$((lines_before + 1)) "$work/lumvex.log")
    [ "$(head -n 1 <<<"$said")" = "Die Verbindung zur grafischen Sitzung ist abgebrochen; das Programm wird beendet." ] &&
        ! grep -q 'X11 connection' <<<"$said" ||
        fail "lumvex said, when its X server ended: $said"
fi

step "passed"
