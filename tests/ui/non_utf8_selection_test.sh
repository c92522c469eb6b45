#!/usr/bin/env bash
# The window program given a deck list whose path is not UTF-8 (a Latin-1
# byte) as its SELECTION argument: it must load that very file, as
# mervick-cli does, and a failed load's message must show the byte as
# "\xE9". The program runs from a copy in a scratch folder, so its settings
# file lands there.
# Usage: non_utf8_selection_test.sh MERVICK CARDSTAT.DAT SELECTION
set -euo pipefail
program=$1 cards=$2 selection=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/program"
cp "$program" "$scratch/program/mervick"
cp "$cards" "$scratch/program/CardStat.Dat"
decks="$scratch/D"$'\xe9'"cks"
mkdir "$decks"
cp "$selection" "$decks/good.txt"
printf 'xx\tNo Card\r\n' >"$decks/bad.txt"

# A message in a --screenshot run goes to stderr and fails the run; without
# one the run ends by itself. The time limit catches a wait on a dialog.
run() {
    QT_QPA_PLATFORM=offscreen timeout 60 "$scratch/program/mervick" \
        --screenshot "$scratch/shot.png" --limits 0,0,0,0,0 "$1" 2>"$scratch/stderr"
}

status=0
run "$decks/good.txt" || status=$?
if [[ $status -ne 0 ]]; then
    echo "loading $(printf '%q' "$decks/good.txt") ended with $status:" >&2
    cat "$scratch/stderr" >&2
    exit 1
fi
# Only a load that succeeded remembers its folder: the bytes as they are.
grep -aqxF "Deck Directory=$decks/"$'\r' "$scratch/program/KESTRIN.INI" ||
    { echo "KESTRIN.INI lacks the deck folder:" >&2; cat -v "$scratch/program/KESTRIN.INI" >&2; exit 1; }

status=0
run "$decks/bad.txt" || status=$?
expected="File '$scratch/D\\xE9cks/bad.txt' is not a valid deck file."
if [[ $status -ne 1 ]] || ! grep -qxF "$expected" "$scratch/stderr"; then
    echo "loading bad.txt ended with $status; expected the message: $expected; stderr:" >&2
    cat -v "$scratch/stderr" >&2
    exit 1
fi
echo "ok: the SELECTION argument's bytes reached the file"
