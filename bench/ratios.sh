#!/usr/bin/env bash
# Prints each benchmark as a ratio to the memory pass that bounds it, and the
# window program's start-up against a minimal Qt Widgets window.
# Usage: bench/ratios.sh [folder holding mervick_bench, default build/bench/bin]
# Ratios use CPU time, which a busy machine disturbs far less than wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bench/bin}

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
"$bin/mervick_bench" --benchmark_format=csv --benchmark_repetitions="${REPETITIONS:-3}" \
    --benchmark_report_aggregates_only=true 2>/dev/null >"$csv"

awk -F, '
    # Rows look like: "BM_Name/iterations:3_median",3,real,cpu,us,...
    /_median"/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/.*/, "", name)
        cpu[name] = $4; unit = $5
    }
    function ratio(label, a, b, goal) {
        printf "%-46s %8.2fx   (goal %s)\n", label, a / b, goal
    }
    END {
        if (unit != "us") { print "unexpected time unit " unit; exit 1 }
        pass = cpu["BM_ReadPass"]
        printf "one memory pass over the card data file: %.0f us\n\n", pass
        ratio("sorted load / one pass", cpu["BM_LoadSorted"], pass, "<= 2")
        ratio("  as a first command, file read / one pass", cpu["BM_LoadSortedFirstCommand"], pass, "-")
        ratio("  lookup rule alone / one pass", cpu["BM_LookupInBytesSorted"], pass, "-")
        ratio("  one stat() per lookup / one pass", cpu["BM_StatPerLookup"], pass, "-")
        ratio("reversed load / bytes it passes over", cpu["BM_LoadReversed"], cpu["BM_ReadReverseBytes"], "<= 3")
        ratio("shuffled load / bytes of the reversed one", cpu["BM_LoadShuffled"], cpu["BM_ReadReverseBytes"], "-")
        ratio("load + five counts / six passes", cpu["BM_LoadAndCount"], 6 * pass, "-")
        ratio("five Pools / five passes", cpu["BM_BuildPools"], 5 * pass, "-")
        printf "%-46s %8.1f ms  (goal well under 1000 ms)\n", "build of 10,000 from a Pool of 50,000", cpu["BM_BuildDeck10000"] / 1000
        ratio("  under a copy cap of 2 / plain build", cpu["BM_BuildDeck10000Capped"], cpu["BM_BuildDeck10000"], "<= 2")
        ratio("  as five decks of 2,000 / plain build", cpu["BM_BuildFiveDecks2000"], cpu["BM_BuildDeck10000"], "<= 2")
        ratio("statistics of 10,000 / build of 10,000", cpu["BM_Statistics10000"], cpu["BM_BuildDeck10000"], "< 2")
        printf "%-46s %8.1f ms\n", "sort + compact 10,000 names", cpu["BM_SortAndCompact10000"] / 1000
        printf "\nabsolute: sorted load %.2f ms, reversed load %.1f ms, shuffled load %.1f ms\n",
            cpu["BM_LoadSorted"] / 1000, cpu["BM_LoadReversed"] / 1000, cpu["BM_LoadShuffled"] / 1000
    }' "$csv"

# Start-up: both programs show their window offscreen, grab it into a PNG
# and quit; the median of five runs of wall time and peak memory.
if [[ -x "$bin/mervick" && -x "$bin/mervick_minimal_window" ]]; then
    shot=$(mktemp --suffix=.png)
    measure() {
        local runs
        # Wall time from the shell's microsecond clock (time(1) counts in
        # hundredths, too coarse for a program that starts in 50 ms), peak
        # memory from time(1); the median of eleven runs of each.
        runs=$(for _ in $(seq 11); do
            local start=$EPOCHREALTIME kib
            kib=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' "$@" --screenshot "$shot" \
                2>&1 >/dev/null | tail -1)
            local end=$EPOCHREALTIME
            echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $kib"
        done)
        echo "$(cut -d' ' -f1 <<<"$runs" | sort -n | sed -n 6p)" \
             "$(cut -d' ' -f2 <<<"$runs" | sort -n | sed -n 6p)"
    }
    read -r appTime appKiB < <(measure "$bin/mervick")
    read -r minTime minKiB < <(measure "$bin/mervick_minimal_window")
    rm -f "$shot"
    echo
    printf "start-up to first shown window: mervick %ss / minimal %ss = %.2fx (goal <= 1.3)\n" \
        "$appTime" "$minTime" "$(awk -v a="$appTime" -v b="$minTime" 'BEGIN { print a / b }')"
    printf "peak memory:                    mervick %s KiB / minimal %s KiB = %.2fx (goal <= 1.3)\n" \
        "$appKiB" "$minKiB" "$(awk -v a="$appKiB" -v b="$minKiB" 'BEGIN { print a / b }')"
else
    echo "(start-up not measured: build mervick and mervick_minimal_window with the UI on)"
fi
