#!/usr/bin/env bash
# Runs inside an X server (under with_xvfb.sh), bare or with the window manager
# given: a copy of the program in a folder of its own, with its card data
# and help file, is driven by keys. After each dialog, message box and the
# help window closes, the next keys must reach the main window again: on a
# bare server nobody but the program hands the keyboard back. The help file
# beside the copy must be the one Help, Contents shows.
# Usage: focus_check.sh MERVICK CARDSTAT.DAT HELPFILE SELECTION [WINDOW_MANAGER]
set -euo pipefail
program=$1 cards=$2 help=$3 selection=$4 manager=${5:-}

scratch=$(mktemp -d "$PWD/focus_check.XXXXXX")
app="" wm=""
trap 'kill $app $wm 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
cp "$program" "$scratch/mervick"
cp "$cards" "$scratch/CardStat.Dat"
cp "$help" "$scratch/Mervick.hlp"

fail() {
    echo "focus_check: $*" >&2
    if [[ -n $app ]]; then
        for w in $(xdotool search --onlyvisible --pid "$app" --name . 2>/dev/null); do
            echo "focus_check: window $w '$(xdotool getwindowname "$w")'" >&2
        done
    fi
    exit 1
}

# How many visible windows of the program bear the title matching $1.
count() {
    xdotool search --all --onlyvisible --pid "$app" --name "$1" 2>/dev/null | wc -l
}

# Waits until `count $1` is $2, for up to 10 s.
await() {
    local tries=0
    until [[ $(count "$1") -eq $2 ]]; do
        tries=$((tries + 1))
        [[ $tries -le 100 ]] || fail "$3: $(count "$1") windows titled '$1', expected $2"
        sleep 0.1
    done
}

keys() {
    xdotool key --delay 100 "$@"
    sleep 0.3
}

main='^Zelvane Mervick$'
about='^About Mervick$'

# The keys reach the main window: Help, About shows the About dialog, and
# Return closes it again.
about_answers() {
    keys alt+h a
    await "$about" 1 "after $1, Alt+H A opened no About dialog"
    keys Return
    await "$about" 0 "the About dialog did not close"
}

if [[ -n $manager ]]; then
    "$manager" >/dev/null 2>&1 &
    wm=$!
    tries=0
    until [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true) == *'window id'* ]]; do
        tries=$((tries + 1))
        [[ $tries -lt 100 ]] || fail "$manager did not start"
        sleep 0.1
    done
fi

"$scratch/mervick" "$selection" &
app=$!
await "$main" 1 "the main window did not show"
wid=$(xdotool search --all --onlyvisible --pid "$app" --name "$main" | head -n 1)
# Below the menu bar, the client area's places as designed.
info=$(xwininfo -id "$wid")
height=$(printf '%s\n' "$info" | sed -n 's/^ *Height: *\([0-9]*\).*/\1/p')
menu=$((height - 302))
click() {
    xdotool mousemove --window "$wid" "$1" $((menu + $2)) click 1
    sleep 0.3
}
# Two assets (the spin box's up arrow), so that Build Deck has a deck to build.
click 289 61
click 289 61
# The pointer stays off the window: with the server's default focus, keys
# would follow it into the window whoever held the focus.
xdotool mousemove 0 0
xdotool windowfocus --sync "$wid"
sleep 0.3

about_answers "the start"
about_answers "the About dialog"

# The help window, from the file beside the program, closed with Escape.
keys alt+h c
await '^Zelvane Mervick Help$' 1 "Help, Contents showed no help window"
[[ $(count "$main") -eq 1 ]] || fail "Help, Contents showed a message instead of the help"
keys Escape
await '^Zelvane Mervick Help$' 0 "Escape did not close the help window"
about_answers "the help window"

# The save dialog of a built deck, cancelled.
keys alt+b
[[ $(count '.') -eq 1 ]] || fail "Build Deck showed a window"
keys alt+s
await '.' 2 "Alt+S opened no save dialog"
keys Escape
await '.' 1 "Escape did not close the save dialog"
about_answers "the save dialog"

# A refinement dialog opened with the mouse (its button has no key),
# cancelled with its Cancel button's key; the pointer leaves the window first.
click 332 249
await '^Refine General Limits$' 1 "the general Refine button opened no dialog"
xdotool mousemove 0 0
keys alt+c
await '^Refine General Limits$' 0 "Alt+C did not close the refinement dialog"
about_answers "the refinement dialog"

# The open dialog, given a file that is not there, and the message box it
# leads to (last: the failed load leaves nothing to build or refine).
keys alt+l
await '.' 2 "Alt+L opened no file dialog"
xdotool type --delay 20 "$scratch/missing.txt"
keys Return
await "$main" 2 "no message box on a missing selection"
keys Return
await '.' 1 "the message box did not close"
about_answers "the message box"

echo "focus_check: the keys reached the main window after every dialog"
