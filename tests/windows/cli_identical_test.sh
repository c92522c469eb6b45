#!/usr/bin/env bash
# mervick-cli.exe under Wine must give the Linux build's bytes: the loads and
# builds of every sample selection, plain and as JSON, and a saved deck file
# (CR LF lines) byte for byte. Each program reads the sample CardStat.Dat
# beside itself.
#
# Usage: cli_identical_test.sh WINE_RUN WINDOWS_CLI LINUX_CLI SELECTIONS_DIR SCRATCH
set -euo pipefail
wine_run=$1 windows_cli=$2 linux_cli=$3 selections=$4 scratch=$5

rm -rf "$scratch"
mkdir -p "$scratch/linux" "$scratch/windows"
failures=0
compare() {
    local name=$1
    shift
    "$linux_cli" "$@" >"$scratch/linux/$name.out" 2>"$scratch/linux/$name.err" ||
        echo "exit $?" >>"$scratch/linux/$name.err"
    "$wine_run" "$windows_cli" "$@" >"$scratch/windows/$name.out" 2>"$scratch/windows/$name.err" ||
        echo "exit $?" >>"$scratch/windows/$name.err"
    for stream in out err; do
        if ! cmp -s "$scratch/linux/$name.$stream" "$scratch/windows/$name.$stream"; then
            echo "DIFFERS: $name ($stream): $*"
            diff <(od -c "$scratch/linux/$name.$stream") <(od -c "$scratch/windows/$name.$stream") |
                head -20
            failures=$((failures + 1))
        fi
    done
}

limits=(--assets 4 --bases 3 --enhancements 3 --interventions 2 --programs 2)
for file in "$selections"/*.txt; do
    selection=$(basename "$file" .txt)
    compare "load-$selection" load "$file"
    compare "load-json-$selection" load "$file" --json
    compare "load-set-$selection" load "$file" --json --set MaxRarity=Rare --set AssetMinHp=2
    for seed in 1 45296789 4294967295; do
        compare "build-$selection-$seed" build "$file" "${limits[@]}" --hq Random --seed "$seed" --json
    done
    compare "build-plain-$selection" build "$file" "${limits[@]}" --seed 7
done
# Failures speak alike too: a build asking for more than there is.
compare "build-too-many" build "$selections/starter.txt" --assets 999 --seed 3

# A saved deck: the same bytes, CR LF line ends included.
"$linux_cli" build "$selections/grand_mixed.txt" "${limits[@]}" --seed 11 \
    --out "$scratch/linux/deck.txt" >/dev/null 2>&1
"$wine_run" "$windows_cli" build "$selections/grand_mixed.txt" "${limits[@]}" --seed 11 \
    --out "$scratch/windows/deck.txt" >/dev/null 2>&1
if ! cmp "$scratch/linux/deck.txt" "$scratch/windows/deck.txt"; then
    failures=$((failures + 1))
fi
if ! grep -q $'\r$' "$scratch/windows/deck.txt" || grep -q $'[^\r]$' "$scratch/windows/deck.txt"; then
    echo "the saved deck's lines do not all end in CR LF"
    failures=$((failures + 1))
fi

if ((failures)); then
    echo "$failures outputs differ"
    exit 1
fi
echo "every output is identical ($(ls "$scratch/linux" | wc -l) files)"
