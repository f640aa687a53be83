#!/bin/bash
# A newcomer's first run, end to end: installs the built program into a fresh
# prefix, starts it on a private Xvfb server and uses it as a person would.
# The mouse presses "Zeichnen" in the window "Temperatur  ", the keyboard opens
# "&Optionen" with Alt+O and chooses "Wiensches Verschiebungsges." and
# "sichtbares Spektrum", and screenshots of the main window must show the new
# curve in the first slot's colour, the locus and the visible band. Finally
# Alt+D, B ("&Beenden") must end the program cleanly.
#
# Then the same program under a real window manager (openbox), twice: with
# openbox's own theme and with a theme whose title bars are 40 pixels tall.
# The outer rectangles of both windows (client area plus _NET_FRAME_EXTENTS),
# the stacking order after a click into the plot, minimising and restoring
# the pair, the actions the temperature window and a dialog allow, "Fenster
# für Temperatur" and a request to minimise the dialog are checked.
#
# Usage: desktop_session.sh BUILD_DIR [SCREENSHOT_DIR]
# Needs Xvfb, xdotool, ImageMagick's import, openbox, xprop and xwininfo.
# Exit status 0 on success, 1 with a message on the first failed step.
set -eu

build=${1:?usage: desktop_session.sh BUILD_DIR [SCREENSHOT_DIR]}
shots=${2:-}
cmake=${CMAKE_COMMAND:-cmake}

readonly main_caption='Lumvexsches Strahlungsgesetz'
readonly temp_caption='Temperatur  '
readonly slot1_colour=4B0000 # RGB(75, 0, 0), the pen of curve slot 1
readonly band_colour=C8C8B4  # RGB(200, 200, 180), the visible band
readonly black=000000        # axes, texts and the locus

work=$(mktemp -d "${TMPDIR:-/tmp}/lumvex-e2e.XXXXXX")
prefix=$work/prefix
tag=e2e
. "$(dirname "$0")/session_lib.sh"
xvfb_pid=
wm_pid=
app_pid=
clean_up_on_exit app_pid wm_pid xvfb_pid

# Keeps a screenshot of the whole screen as $1.png in the screenshot folder.
keep_screenshot() {
    [ -n "$shots" ] && [ -n "${DISPLAY:-}" ] || return 0
    mkdir -p "$shots"
    timeout 10 import -silent -window root "$shots/$1.png" 2>/dev/null || true
}

report_failure() {
    if [ -s "$work/lumvex.log" ]; then
        echo "e2e: the program's output:" >&2
        sed 's/^/    /' "$work/lumvex.log" >&2
    fi
    keep_screenshot failure
    [ -n "$shots" ] && echo "e2e: screenshot of the failure in $shots/failure.png" >&2
}

# count_colour WINDOW RRGGBB: prints how many pixels of the window on the
# screen have exactly that colour.
count_colour() {
    timeout 20 import -silent -window "$1" -depth 8 txt:- 2>/dev/null | grep -c " #$2 " || true
}

# more_of WINDOW RRGGBB N: true once the window shows more than N pixels of
# the colour.
more_of() {
    program_alive
    [ "$(count_colour "$1" "$2")" -gt "$3" ]
}

# keys KEY...: types the keys into the focused window, one after another.
keys() {
    timeout 10 xdotool key --delay 150 "$@" || fail "xdotool could not type $*"
}

# open_menu WINDOW ALT_KEY: gives WINDOW the keyboard and opens the menu of
# that underlined letter.
open_menu() {
    timeout 10 xdotool windowfocus --sync "$1" || fail "the main window does not take the keyboard focus"
    sleep 0.3
    keys "$2"
    sleep 0.7
}

# --- Installation --------------------------------------------------------------

step "installing $build into a fresh prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"

for program in lumvex lumvex-render; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
done
entry=$prefix/share/applications/lumvex.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/lumvex.svg
[ -f "$entry" ] || fail "the desktop entry share/applications/lumvex.desktop was not installed"
[ -s "$icon" ] || fail "the icon share/icons/hicolor/scalable/apps/lumvex.svg was not installed"
# The menu starts the installed program by its full path, whatever the PATH.
grep -qxF "Exec=$prefix/bin/lumvex" "$entry" ||
    fail "the desktop entry does not start $prefix/bin/lumvex: $(grep '^Exec=' "$entry")"
grep -qx 'Icon=lumvex' "$entry" || fail "the desktop entry does not name the icon lumvex"
if command -v desktop-file-validate >/dev/null; then
    verdict=$(desktop-file-validate "$entry" 2>&1) ||
        fail "the installed desktop entry is not valid: $verdict"
fi
QT_QPA_PLATFORM=offscreen "$prefix/bin/lumvex-render" --help >"$work/help.txt" 2>&1 ||
    fail "the installed lumvex-render --help failed: $(cat "$work/help.txt")"
[ -s "$work/help.txt" ] || fail "the installed lumvex-render --help printed nothing"
# Printing comes from a module loaded on first use: the installed programs
# must find the installed one.
QT_QPA_PLATFORM=offscreen "$prefix/bin/lumvex-render" --png "$work/print.png" temp=3000 \
    print="$work/print.pdf" >"$work/print.log" 2>&1 ||
    fail "the installed lumvex-render could not print: $(cat "$work/print.log")"
head -c 5 "$work/print.pdf" 2>/dev/null | grep -q '^%PDF-' ||
    fail "the installed lumvex-render printed no PDF: $(cat "$work/print.log")"

# --- A private X server ----------------------------------------------------------

step "starting Xvfb"
start_xvfb 1024x768x24
step "X server on $DISPLAY"

make_runtime_dir
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER
use_x11_suppressions

# --- The program ----------------------------------------------------------------

main_win=
temp_win=

# Starts the installed program and waits for both of its windows.
start_lumvex() {
    step "starting $prefix/bin/lumvex"
    (cd "$work" && exec "$prefix/bin/lumvex") >"$work/lumvex.log" 2>&1 &
    app_pid=$!
    main_win=
    temp_win=
    wait_until 20 find_window "$main_caption" main_win ||
        fail "no window \"$main_caption\" appeared within 20 s"
    wait_until 20 find_window "$temp_caption" temp_win ||
        fail "no window \"$temp_caption\" appeared within 20 s"
    step "found \"$main_caption\" ($main_win) and \"$temp_caption\" ($temp_win)"
    # The empty plot: axes and texts in black.
    wait_until 20 more_of "$main_win" "$black" 500 ||
        fail "the main window shows no coordinate system within 20 s"
}

# "&Beenden" in "&Datei" ends the program with status 0.
quit_lumvex() {
    step "Alt+D, B: \"Beenden\""
    open_menu "$main_win" alt+d
    keys b
    ended() { ! running "$app_pid"; }
    wait_until 10 ended || fail "lumvex was still running 10 s after \"Beenden\""
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "lumvex ended with status $status after \"Beenden\""
}

# The main window's outer rectangle is 640 x 480 at the screen's top left.
main_placed() {
    program_alive
    outer_geometry "$main_win" && [ "$ox $oy $ow $oh" = "0 0 640 480" ]
}

# The temperature window's frame stands at (main x + client width - 165,
# main y + 23) with a 168 x 79 client area.
temp_placed() {
    program_alive
    outer_geometry "$main_win" || return 1
    local want="$((ox + cw - 165)) $((oy + 23)) 168 79"
    outer_geometry "$temp_win" || return 1
    temp_seen="$ox $oy $cw $ch"
    [ "$temp_seen" = "$want" ]
}

both_viewable() {
    program_alive
    [ "$(map_state "$main_win")" = IsViewable ] && [ "$(map_state "$temp_win")" = IsViewable ]
}
both_unmapped() {
    program_alive
    [ "$(map_state "$main_win")" = IsUnMapped ] && [ "$(map_state "$temp_win")" = IsUnMapped ]
}
temp_unmapped() {
    program_alive
    [ "$(map_state "$temp_win")" = IsUnMapped ]
}

temp_above_main() {
    program_alive
    local order
    order=$(stacking | grep -nxE "$main_win|$temp_win" | cut -d: -f2 | tr '\n' ' ')
    [ "$order" = "$main_win $temp_win " ]
}

# The session as a person uses it under the window manager.
check_under_window_manager() {
    wait_until 20 main_placed ||
        fail "the main window's outer rectangle is ${ow:-?}x${oh:-?}+${ox:-?}+${oy:-?}, not 640x480+0+0"
    step "main window: outer 640x480+0+0, frame $fl,$fr,$ft,$fb, client ${cw}x${ch}"
    wait_until 20 temp_placed ||
        fail "the temperature window stands at ${temp_seen:-?} (x y client size), not where its owner puts it"
    step "temperature window: frame at ($ox, $oy), frame $fl,$fr,$ft,$fb, client ${cw}x${ch}"
    local title_bar=$ft

    # The desktop knows the window: the program's icon and the class its
    # desktop entry names.
    local icon wm_class startup_class
    icon=$(timeout 5 xprop -id "$main_win" -notype _NET_WM_ICON 2>/dev/null | head -c 200)
    [[ "$icon" == "_NET_WM_ICON"*"="* ]] || fail "the main window has no icon (_NET_WM_ICON): $icon"
    wm_class=$(timeout 5 xprop -id "$main_win" WM_CLASS 2>/dev/null)
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$startup_class" ] && [[ "$wm_class" == *"\"$startup_class\""* ]] ||
        fail "the desktop entry's StartupWMClass=$startup_class does not name the window's $wm_class"

    local transient
    transient=$(timeout 5 xprop -id "$temp_win" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# //p')
    [ -n "$transient" ] && [ "$((transient))" -eq "$main_win" ] ||
        fail "the temperature window is not transient for the main window: ${transient:-none}"
    local actions
    actions=$(timeout 5 xprop -id "$temp_win" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    [[ "$actions" == *_NET_WM_ACTION_CLOSE* ]] ||
        fail "the window manager offers no close action on the temperature window: $actions"
    [[ "$actions" != *MINIMIZE* && "$actions" != *MAXIMIZE* ]] ||
        fail "the temperature window can be minimised or maximised on its own: $actions"

    step "a click into the plot keeps the temperature window above its owner"
    outer_geometry "$main_win"
    timeout 10 xdotool mousemove --sync $((cx + cw / 2)) $((cy + ch / 2)) click 1 ||
        fail "xdotool could not click into the plot"
    wait_until 10 temp_above_main ||
        fail "the temperature window went below the main window: $(stacking | tr '\n' ' ')"

    step "\"Zeichnen\" draws a curve"
    client_geometry "$temp_win"
    timeout 10 xdotool mousemove --sync $((cx + 33 + 50)) $((cy + 53 + 11)) click 1 ||
        fail "xdotool could not click"
    wait_until 10 more_of "$main_win" "$slot1_colour" 50 ||
        fail "no curve in #$slot1_colour appeared after clicking \"Zeichnen\""
    temp_above_main || fail "the temperature window went below the main window after \"Zeichnen\""

    step "minimising the main window minimises the pair; restoring brings both back"
    timeout 10 xdotool windowminimize "$main_win" || fail "xdotool could not minimise"
    wait_until 10 both_unmapped ||
        fail "after minimising the main window: main $(map_state "$main_win"), temperature $(map_state "$temp_win")"
    timeout 10 xdotool windowactivate "$main_win" 2>/dev/null || true
    wait_until 10 both_viewable ||
        fail "after restoring the main window: main $(map_state "$main_win"), temperature $(map_state "$temp_win")"
    wait_until 10 temp_placed || fail "after restoring, the temperature window stands at $temp_seen"
    wait_until 10 temp_above_main || fail "after restoring, the temperature window is below its owner"

    step "\"Fenster für Temperatur\" hides the window and shows it again, unchanged"
    open_menu "$main_win" alt+e
    keys Down Down Return
    wait_until 10 temp_unmapped || fail "\"Fenster für Temperatur\" did not hide the temperature window"
    open_menu "$main_win" alt+e
    keys Down Down Return
    wait_until 10 both_viewable || fail "\"Fenster für Temperatur\" did not show the temperature window again"
    wait_until 10 temp_placed || fail "shown again, the temperature window stands at $temp_seen"
    frame_extents "$temp_win"
    [ "$ft" -eq "$title_bar" ] || fail "shown again, the temperature window's title bar is $ft, not $title_bar"

    step "the dialog offers no minimising; a request to minimise it leaves it and its owner shown"
    open_menu "$main_win" alt+e
    keys Return
    local dialog=
    wait_until 10 find_window 'Ma.*st.*be einstellen' dialog || fail "the dialog \"Maßstäbe einstellen\" did not open"
    dialog_actions() { program_alive && [[ "$(timeout 5 xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)" == *CLOSE* ]]; }
    wait_until 10 dialog_actions || fail "the dialog cannot be closed"
    actions=$(timeout 5 xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    [[ "$actions" != *MINIMIZE* && "$actions" != *MAXIMIZE* ]] ||
        fail "the dialog can be minimised or maximised: $actions"
    # The main window's WM_STATE as it changes: Iconic, then Normal again.
    timeout 30 xprop -spy -id "$main_win" WM_STATE >"$work/main-state.txt" 2>/dev/null &
    local spy=$!
    spy_ready() { grep -q 'window state' "$work/main-state.txt"; }
    wait_until 10 spy_ready || fail "xprop does not report the main window's state"
    timeout 10 xdotool windowminimize "$dialog" || fail "xdotool could not minimise the dialog"
    # Where a window manager minimises it all the same, both come back.
    dialog_back() {
        program_alive
        sleep 1
        [ "$(grep 'window state' "$work/main-state.txt" | tail -n 1)" = $'\t\twindow state: Normal' ] &&
            [ "$(map_state "$dialog")" = IsViewable ] && [ "$(map_state "$main_win")" = IsViewable ]
    }
    wait_until 10 dialog_back ||
        fail "after minimising the dialog: dialog $(map_state "$dialog"), main $(map_state "$main_win"), states $(grep -o 'state: [A-Za-z]*' "$work/main-state.txt" | tr '\n' ' ')"
    kill "$spy" 2>/dev/null || true
    wait "$spy" 2>/dev/null || true
    step "Escape closes the dialog"
    timeout 10 xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    keys Escape
    dialog_gone() { program_alive && [ "$(map_state "$dialog")" != IsViewable ]; }
    wait_until 10 dialog_gone || fail "Escape did not close the dialog"
}

# A theme like openbox's own whose title bars are 40 pixels tall.
write_tall_theme() {
    local themes=$work/data/themes/Tall/openbox-3
    mkdir -p "$themes"
    local base=
    for dir in /usr/share/themes/Clearlooks/openbox-3 /usr/share/themes/Onyx/openbox-3; do
        [ -f "$dir/themerc" ] && base=$dir/themerc && break
    done
    [ -n "$base" ] || fail "openbox's themes are not installed"
    sed 's/^padding.height:.*/padding.height: 12/' "$base" >"$themes/themerc"
    sed "s|<name>[^<]*</name>|<name>Tall</name>|" "${1:?}" >"$work/tall-rc.xml"
}

wm_ready() {
    running "$wm_pid" || fail "openbox ended: $(cat "$work/openbox.log")"
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# start_openbox [CONFIG]: openbox with its own or the given configuration.
start_openbox() {
    step "starting openbox${1:+ with $1}"
    timeout 5 xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
    if [ -n "${1:-}" ]; then
        XDG_DATA_HOME=$work/data openbox --config-file "$1" >"$work/openbox.log" 2>&1 &
    else
        openbox >"$work/openbox.log" 2>&1 &
    fi
    wm_pid=$!
    wait_until 20 wm_ready || fail "openbox did not come up within 20 s"
}

stop_openbox() {
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
}

# --- Without a window manager ------------------------------------------------------

start_lumvex
[ "$(count_colour "$main_win" "$slot1_colour")" -eq 0 ] ||
    fail "the main window shows the colour #$slot1_colour before any curve was drawn"
keep_screenshot 1-start
# "Zeichnen" lies at client (33, 53), 100 x 23 pixels, in the temperature window.
eval "$(timeout 5 xdotool getwindowgeometry --shell "$temp_win")"
if [ "$WIDTH" -lt 133 ] || [ "$HEIGHT" -lt 76 ]; then
    fail "the temperature window (${WIDTH}x${HEIGHT}) is too small to hold the button"
fi
click_x=$((X + 33 + 50))
click_y=$((Y + 53 + 11))
step "clicking \"Zeichnen\" at ($click_x, $click_y)"
timeout 10 xdotool mousemove --sync "$click_x" "$click_y" click 1 ||
    fail "xdotool could not click"
wait_until 10 more_of "$main_win" "$slot1_colour" 50 ||
    fail "no curve in #$slot1_colour appeared after clicking \"Zeichnen\""
keep_screenshot 2-curve

# Alt+O opens "&Optionen" on its first item; one step down is the locus.
black_before=$(count_colour "$main_win" "$black")
step "Alt+O, Down, Return: \"Wiensches Verschiebungsges.\""
open_menu "$main_win" alt+o
keys Down Return
wait_until 10 more_of "$main_win" "$black" $((black_before + 50)) ||
    fail "the locus of the maxima did not appear after choosing \"Wiensches Verschiebungsges.\""

[ "$(count_colour "$main_win" "$band_colour")" -eq 0 ] ||
    fail "the main window shows the band's colour #$band_colour before the band was switched on"
step "Alt+O, Down, Down, Return: \"sichtbares Spektrum\""
open_menu "$main_win" alt+o
keys Down Down Return
wait_until 10 more_of "$main_win" "$band_colour" 1000 ||
    fail "the visible band did not appear after choosing \"sichtbares Spektrum\""
more_of "$main_win" "$slot1_colour" 50 || fail "the curve vanished when the band was switched on"
keep_screenshot 3-menus

quit_lumvex

# --- Under openbox, with its own theme and with 40-pixel title bars ---------------

start_openbox
start_lumvex
check_under_window_manager
keep_screenshot 4-openbox
quit_lumvex
stop_openbox

write_tall_theme /etc/xdg/openbox/rc.xml
start_openbox "$work/tall-rc.xml"
start_lumvex
check_under_window_manager
frame_extents "$temp_win" || fail "the temperature window has no frame extents"
[ "$ft" -eq 40 ] || fail "the tall theme gives a title bar of $ft pixels, not 40"
keep_screenshot 5-openbox-tall
quit_lumvex
stop_openbox

step "passed"
