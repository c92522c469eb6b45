#!/usr/bin/env bash
# The real mervick.exe under Wine on a virtual X server, with Qt's Windows
# platform plugin: a window titled "Zelvane Mervick" must appear (asked of
# the X server, not of the program), is photographed, and closes with
# Alt+F4. Then the program's own check loads a selection, builds a deck and
# grabs its window into a PNG file.
#
# Run under tests/with_xvfb.sh.
# Usage: smoke_test.sh WINE_RUN PROGRAM SELECTION OUTPUT_DIR
set -euo pipefail
wine_run=$1 program=$2 selection=$3 output=$4

mkdir -p "$output"
# A Wine prefix of its own: the offscreen tests' Wine desktop, started
# without a display, would refuse this program its window.
export MERVICK_WINEPREFIX="$output/wine-prefix"
if [ -d "$MERVICK_WINEPREFIX" ]; then
    WINEPREFIX=$MERVICK_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
fi
rm -rf "$MERVICK_WINEPREFIX" "$MERVICK_WINEPREFIX.lock"
rm -f "$output/window.png" "$output/built.png"
export QT_QPA_PLATFORM=windows

"$wine_run" "$program" &
pid=$!
window=
for _ in $(seq 1 120); do
    window=$(xdotool search --name '^Zelvane Mervick$' 2>/dev/null | head -1 || true)
    if [ -n "$window" ] &&
        [[ $(xwininfo -id "$window" 2>/dev/null || true) == *'Map State: IsViewable'* ]]; then
        break
    fi
    window=
    sleep 0.5
done
if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null || true
    echo "no window titled 'Zelvane Mervick' appeared" >&2
    exit 1
fi
xwininfo -id "$window" | grep -E 'Window id|Width|Height|Map State'
sleep 1  # let it paint
import -window "$window" "$output/window.png"
xdotool windowfocus --sync "$window" key alt+F4
for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "mervick.exe did not close on Alt+F4" >&2
    exit 1
fi
wait "$pid"

"$wine_run" "$program" --screenshot "$output/built.png" --selection "$selection" \
    --limits 8,3,4,3,2
for picture in window built; do
    if [ "$(head -c 8 "$output/$picture.png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        echo "$output/$picture.png is not a PNG picture" >&2
        exit 1
    fi
done
WINEPREFIX=$MERVICK_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$MERVICK_WINEPREFIX" "$MERVICK_WINEPREFIX.lock"
echo "pictures in $output"
