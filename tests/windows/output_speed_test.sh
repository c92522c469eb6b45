#!/usr/bin/env bash
# mervick-cli.exe lists a million-line load in large writes wherever its
# output goes: to NUL (a device the C runtime leaves unbuffered), to a file
# and to a pipe. Each load is timed against a build of the same list in the
# same run, which reads the same list and prints a line: so the ratio says
# what the listing costs, whatever the machine's speed.
#
# On Linux a load of this list takes about as long as the build (0.3 to
# 0.4 s against 0.4 to 0.5 s: a ratio near 1), and under Wine the listing is
# to cost within twice what it costs there: a bound of 2 on each ratio. In
# small writes the ratios under Wine were 22 (NUL), 3.8 (a file) and 6.3 (a
# pipe); in 64 KiB writes 1.15, 0.95 and 0.94, so the bound leaves room for
# a busy machine.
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
# NUL is a name the command prompt opens, so each run goes through it alike.
to_nul() { "$wine_run" cmd /c "$program --cards $cards $* > NUL" </dev/null; }
to_file() { "$wine_run" "$program" --cards "$cards" "$@" >"$scratch/listing.txt" </dev/null; }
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
for case in "NUL $nul" "file $file" "pipe $pipe"; do
    set -- $case
    ratio=$(awk -v load="$2" -v build="$build" 'BEGIN { printf "%.2f", load / (build > 0 ? build : 1) }')
    echo "load to $1 / build: $ratio (bound $bound)"
    if awk -v ratio="$ratio" -v bound="$bound" 'BEGIN { exit !(ratio > bound) }'; then
        echo "FAILED: a load to $1 took $ratio times the build" >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
