#!/usr/bin/env bash
# The window program in a folder whose name is not UTF-8 (a Latin-1 byte):
# it must find its card data file there, load and build, and remember the
# deck folder in the settings file beside it, touching nothing else.
# Usage: non_utf8_folder_test.sh MERVICK CARDSTAT.DAT SELECTION
set -euo pipefail
program=$1 cards=$2 selection=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
folder="$scratch/Kart"$'\xe9'"n"
mkdir "$folder"
cp "$program" "$folder/mervick"
cp "$cards" "$folder/CardStat.Dat"

# With the card data file not found the program would wait for ever on its
# message; the time limit turns that into a failure.
status=0
QT_QPA_PLATFORM=offscreen timeout 60 "$folder/mervick" --screenshot "$scratch/shot.png" \
    --selection "$selection" --limits 2,1,0,0,0 || status=$?
if [[ $status -ne 0 ]]; then
    echo "mervick in a non-UTF-8 folder ended with $status (124: it waited on a message)" >&2
    exit 1
fi
[[ -s $scratch/shot.png ]] || { echo "no screenshot" >&2; exit 1; }
expected="Deck Directory=$(cd "$(dirname "$selection")" && pwd)/"
grep -aqxF "$expected"$'\r' "$folder/KESTRIN.INI" ||
    { echo "KESTRIN.INI lacks '$expected':" >&2; cat -v "$folder/KESTRIN.INI" >&2; exit 1; }
listing=$(cd "$folder" && ls -A | tr '\n' ' ')
[[ $listing == "CardStat.Dat KESTRIN.INI mervick " ]] ||
    { echo "unexpected files beside the program: $listing" >&2; exit 1; }
echo "ok: card data found, settings written in $(printf '%q' "$folder")"
