#!/bin/sh
# Runs inside an X server (under with_xvfb.sh) with openbox as its window manager:
# starts the program, waits until the window manager has framed its main
# window, and checks the window's client size and that the frame the window
# manager reports is centred on the screen with halves going to the even
# neighbour. Prints the numbers it measured.
set -u
program=$1

fail() {
    echo "wm_check: $*" >&2
    exit 1
}

half_to_even() {
    half=$(($1 / 2))
    if [ $(($1 % 2)) -ne 0 ] && [ $((half % 2)) -ne 0 ]; then
        half=$((half + 1))
    fi
    echo "$half"
}

field() { # the number after "$1" in xwininfo's output $2
    printf '%s\n' "$2" | sed -n "s/^ *$1: *\(-\{0,1\}[0-9]*\).*/\1/p"
}

openbox >/dev/null 2>&1 &
wm=$!
app=""
trap 'kill $app $wm 2>/dev/null; wait 2>/dev/null' EXIT

tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "openbox did not start"
    sleep 0.1
done

"$program" &
app=$!

root=$(xwininfo -root)
screen_w=$(field Width "$root")
screen_h=$(field Height "$root")

# Framed and placed: the window manager has set the frame extents and the
# frame stands where the centring rule puts it. The program re-centres once
# the frame is known, so give it a moment after the window appears.
tries=0
while :; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || fail "window not framed and centred after 10 s: ${report:-no window}"
    sleep 0.1
    wid=$(xdotool search --onlyvisible --name '^Zelvane Mervick$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] || continue
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || continue
    left=$(echo "$extents" | cut -d, -f1)
    right=$(echo "$extents" | cut -d, -f2)
    top=$(echo "$extents" | cut -d, -f3)
    bottom=$(echo "$extents" | cut -d, -f4)
    info=$(xwininfo -id "$wid")
    x=$(field "Absolute upper-left X" "$info")
    y=$(field "Absolute upper-left Y" "$info")
    w=$(field Width "$info")
    h=$(field Height "$info")
    frame_w=$((w + left + right))
    frame_h=$((h + top + bottom))
    frame_x=$((x - left))
    frame_y=$((y - top))
    want_x=$(half_to_even $((screen_w - frame_w)))
    want_y=$(half_to_even $((screen_h - frame_h)))
    report="client ${w}x${h} at ${x},${y}; frame ${frame_w}x${frame_h} at ${frame_x},${frame_y}"
    report="$report (extents l${left} r${right} t${top} b${bottom}); centred frame at ${want_x},${want_y}"
    if [ "$frame_x" -eq "$want_x" ] && [ "$frame_y" -eq "$want_y" ]; then
        break
    fi
done
echo "wm_check: screen ${screen_w}x${screen_h}; $report"

# The client area: 528 wide, 302 high below a menu bar of the platform's height.
[ "$w" -eq 528 ] || fail "client width $w, expected 528"
menu=$((h - 302))
[ $menu -ge 12 ] && [ $menu -le 40 ] || fail "client height $h leaves $menu for the menu bar"
echo "wm_check: menu bar ${menu} px, client area below it 528x302"
