#!/bin/bash
# High-DPI screens, end to end: the program on a private Xvfb server at
# QT_SCALE_FACTOR 1, 1.25, 1.5 and 2. After the same actions ("Zeichnen" at the
# start temperature), the main window's client area on the screen must equal
# `lumvex-render --scale S` pixel for pixel, and above 1 it must differ
# from the 1x picture enlarged: lines and letters are drawn in device pixels
# with the 1x layout, not blown up.
#
# Usage: high_dpi.sh BUILD_DIR [SCREENSHOT_DIR]
# Needs Xvfb, xdotool, xwininfo and ImageMagick (import, convert, compare).
# Exit status 0 on success, 1 with a message on the first failed step.
set -eu

build=${1:?usage: high_dpi.sh BUILD_DIR [SCREENSHOT_DIR]}
shots=${2:-}
lumvex=$build/bin/lumvex
render=$build/bin/lumvex-render

readonly main_caption='Lumvexsches Strahlungsgesetz'
readonly temp_caption='Temperatur  '
readonly slot1_colour=4B0000

work=$(mktemp -d "${TMPDIR:-/tmp}/lumvex-hidpi.XXXXXX")
tag=hidpi
. "$(dirname "$0")/session_lib.sh"
use_x11_suppressions
xvfb_pid=
app_pid=
clean_up_on_exit app_pid xvfb_pid
report_failure() {
    running "$xvfb_pid" || echo "hidpi: the X server has ended: $(cat "$work/xvfb.log" 2>/dev/null)" >&2
    if [ -s "$work/lumvex.log" ]; then
        echo "hidpi: the program's output:" >&2
        sed 's/^/    /' "$work/lumvex.log" >&2
    fi
}

for program in "$lumvex" "$render"; do
    [ -x "$program" ] || fail "$program was not built"
done

step "starting Xvfb"
start_xvfb 2560x1600x24
make_runtime_dir
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

geometry() { # WINDOW: sets gx gy gw gh (device pixels)
    local info
    info=$(timeout 5 xwininfo -id "$1")
    gx=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    gy=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    gw=$(sed -n 's/^ *Width: *//p' <<<"$info")
    gh=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

shot() { # WINDOW FILE
    timeout 20 import -silent -window "$1" -depth 8 "$2" 2>/dev/null
}

has_curve() {
    program_alive
    shot "$main_win" "$work/probe.png" &&
        [ "$(convert "$work/probe.png" -depth 8 txt:- | grep -c " #$slot1_colour ")" -gt 50 ]
}

# differing FILE_A FILE_B: how many pixels differ (both of one size).
differing() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    printf '%s' "${n%% *}"
}

# crop FILE W H Y OUT [SHIFT]: the rows Y to Y+H-1 of width W, with the
# temperature window's rectangle (moved up by SHIFT rows) painted over.
crop() {
    local shift=${6:-$4}
    convert "$1" -crop "${2}x${3}+0+${4}" +repage -fill black \
        -draw "rectangle $mask_l,$((mask_t - shift)) $mask_r,$((mask_b - shift))" "$5"
}

# run_session SCALE: starts lumvex at that scale factor, presses "Zeichnen"
# and keeps a picture of the main window in $work/screen-SCALE.png.
run_session() {
    local scale=$1
    step "scale $scale: starting lumvex"
    QT_SCALE_FACTOR=$scale "$lumvex" >"$work/lumvex.log" 2>&1 &
    app_pid=$!
    main_win=
    temp_win=
    wait_until 20 find_window "$main_caption" main_win || fail "no main window at scale $scale"
    wait_until 20 find_window "$temp_caption" temp_win || fail "no temperature window at scale $scale"
    geometry "$temp_win"
    # "Zeichnen" lies at logical client (33, 53), 100 x 23.
    local x y
    x=$(awk -v g="$gx" -v s="$scale" 'BEGIN { printf "%d", g + 83 * s }')
    y=$(awk -v g="$gy" -v s="$scale" 'BEGIN { printf "%d", g + 64 * s }')
    timeout 10 xdotool mousemove --sync "$x" "$y" click 1 || fail "xdotool could not click"
    wait_until 20 has_curve || fail "no curve appeared at scale $scale"
    geometry "$temp_win"
    local tx=$gx ty=$gy tw=$gw th=$gh
    geometry "$main_win"
    main_w=$gw
    main_h=$gh
    # Without a window manager the temperature window lies over the main
    # window; its rectangle (with a margin for the frame) is left out.
    mask_l=$((tx - gx - 4))
    mask_t=$((ty - gy - 30))
    mask_r=$((tx - gx + tw + 4))
    mask_b=$((ty - gy + th + 4))
    shot "$main_win" "$work/screen-$scale.png" || fail "no screenshot at scale $scale"
    [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/screen-$scale.png" "$shots/"
    stop "$app_pid"
    app_pid=
}

device_length() { # LOGICAL SCALE: as the framebuffer rounds (halves to even)
    awk -v l="$1" -v s="$2" 'BEGIN { v = l * s; f = int(v); d = v - f;
        if (d > 0.5 || (d == 0.5 && f % 2 == 1)) f++; printf "%d", f }'
}

# --- 1x: the menu bar's height, from the screen's own client area ------------------
run_session 1
[ "$main_w" -eq 640 ] || fail "the main window is $main_w pixels wide at scale 1, not 640"
menu_bar=
for mb in $(seq 10 60); do
    h=$((main_h - mb))
    "$render" --size "640x$h" --png "$work/r.png" temp=3000 >/dev/null 2>&1 ||
        fail "lumvex-render failed for 640x$h"
    crop "$work/screen-1.png" 640 "$h" "$mb" "$work/c.png"
    crop "$work/r.png" 640 "$h" 0 "$work/r.png" "$mb"
    if [ "$(differing "$work/c.png" "$work/r.png")" = 0 ]; then
        menu_bar=$mb
        break
    fi
done
[ -n "$menu_bar" ] || fail "at scale 1 no client height makes the screen equal lumvex-render"
client_h=$((main_h - menu_bar))
step "scale 1: client area 640x$client_h equals lumvex-render pixel for pixel"
"$render" --size "640x$client_h" --png "$work/render-1.png" temp=3000 >/dev/null 2>&1

# --- 2, 1.5 and 1.25 ----------------------------------------------------------------
for scale in 2 1.5 1.25; do
    run_session "$scale"
    fb_w=$(device_length 640 "$scale")
    fb_h=$(device_length "$client_h" "$scale")
    [ "$main_w" -eq "$fb_w" ] || fail "at scale $scale the main window is $main_w wide, not $fb_w"
    "$render" --scale "$scale" --size "640x$client_h" --png "$work/render-$scale.png" temp=3000 \
        >"$work/render.log" 2>&1 || fail "lumvex-render --scale $scale failed: $(cat "$work/render.log")"
    [ "$(identify -format '%wx%h' "$work/render-$scale.png")" = "${fb_w}x${fb_h}" ] ||
        fail "lumvex-render --scale $scale made $(identify -format '%wx%h' "$work/render-$scale.png"), not ${fb_w}x${fb_h}"
    # The client area starts below the menu bar, at a device row that Qt rounds.
    top=$((main_h - fb_h))
    matched=
    for y in $((top - 1)) "$top" $((top + 1)); do
        rows=$((main_h - y))
        [ "$rows" -gt "$fb_h" ] && rows=$fb_h
        crop "$work/screen-$scale.png" "$fb_w" "$rows" "$y" "$work/c.png"
        crop "$work/render-$scale.png" "$fb_w" "$rows" 0 "$work/r.png" "$y"
        if [ "$(differing "$work/c.png" "$work/r.png")" = 0 ]; then
            matched=$y
            break
        fi
    done
    [ -n "$matched" ] ||
        fail "at scale $scale the screen's client area differs from lumvex-render --scale $scale in $(differing "$work/c.png" "$work/r.png") pixels"
    step "scale $scale: client area ${fb_w}x${fb_h} (from device row $matched) equals lumvex-render --scale $scale"
    convert "$work/render-1.png" -filter point -resize "${fb_w}x${fb_h}!" "$work/up.png"
    crop "$work/up.png" "$fb_w" "$rows" 0 "$work/u.png" "$matched"
    blown=$(differing "$work/c.png" "$work/u.png")
    [ "$blown" -gt 1000 ] ||
        fail "at scale $scale the screen is the 1x picture enlarged (only $blown pixels differ)"
    step "scale $scale: $blown pixels differ from the 1x picture enlarged"
done

step "passed"
