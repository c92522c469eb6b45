#!/usr/bin/env bash
# mervick-cli.exe lists a million-line load in large writes wherever its
# output goes: to NUL (a device the C runtime leaves unbuffered), to a file
# and to a pipe. Each load is timed against a build of the same list in the
# same run, which reads the same list and prints a line: so the ratio says
# what the listing costs, whatever the machine's speed.
#
# On a quiet Linux machine the load takes 1.6 to 1.8 times the build (0.16
# to 0.19 s against 0.11 s). Under Wine both runs carry Wine's start (about
# half a second), which pulls the ratios down: in 64 KiB writes they were
# 1.14 (NUL), 0.80 (a file) and 0.82 (a pipe), the listing costing what it
# costs on Linux; in small writes 38, 4.7 and 4.2 (and 22, 3.8 and 6.3 on
# a busy machine). A ratio above 2 means the listing cost more than the
# whole build with Wine's start, which only small writes did; the bound
# leaves large writes 1.7 times room for a busy machine.
#
# Usage: output_speed_test.sh WINE_RUN CLI CARDDATA SCRATCH [BOUND]
set -euo pipefail
wine_run=$1 cli=$2 carddata=$3 scratch=$4 bound=${5:-2}

rm -rf "$scratch"
mkdir -p "$scratch"
windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}

# One asset card, a million lines of it: the card list shows every line.
{
    printf 'Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity'
    printf '\tMilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\tCyberopsProduced\n'
    printf 'Alpha\tC\tA\t1\t1\t1\t1\t1\t1\t1\t1\t1\t\t\t\n'
} >"$scratch/cards.tsv"
"$wine_run" "$carddata" "$(windows_path "$scratch/cards.tsv")" \
    "$(windows_path "$scratch/cards.dat")" >/dev/null
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "1\tAlpha\r\n" }' >"$scratch/million.txt"

program=$(windows_path "$cli")
cards=$(windows_path "$scratch/cards.dat")
list=$(windows_path "$scratch/million.txt")
milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
# NUL is a name the command prompt opens. (Called through milliseconds.)
# shellcheck disable=SC2317
to_nul() { "$wine_run" cmd /c "$program --cards $cards $* > NUL" </dev/null; }
# shellcheck disable=SC2317
to_file() { "$wine_run" "$program" --cards "$cards" "$@" >"$scratch/listing.txt" </dev/null; }
# shellcheck disable=SC2317
to_pipe() { "$wine_run" "$program" --cards "$cards" "$@" </dev/null | cat >/dev/null; }

# A first run to start Wine's server and fill the caches.
to_nul build "$list" --assets 2 --seed 1 2>/dev/null
build=$(milliseconds to_nul build "$list" --assets 2 --seed 1 2>/dev/null)
nul=$(milliseconds to_nul load "$list")
file=$(milliseconds to_file load "$list")
pipe=$(milliseconds to_pipe load "$list")

lines=$(wc -l <"$scratch/listing.txt")
[ "$lines" -eq 1000009 ] || {
    echo "FAILED: the load listed $lines lines, not the million cards and nine more" >&2
    exit 1
}
echo "build ${build} ms; load to NUL ${nul} ms, to a file ${file} ms, to a pipe ${pipe} ms"
failures=0
check() {
    local where=$1 load=$2 ratio
    ratio=$(awk -v load="$load" -v build="$build" 'BEGIN { printf "%.2f", load / (build > 0 ? build : 1) }')
    echo "load to $where / build: $ratio (bound $bound)"
    if awk -v ratio="$ratio" -v bound="$bound" 'BEGIN { exit !(ratio > bound) }'; then
        echo "FAILED: a load to $where took $ratio times the build" >&2
        failures=$((failures + 1))
    fi
}
check NUL "$nul"
check "a file" "$file"
check "a pipe" "$pipe"
exit $((failures > 0))
