#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly on its
# committed seed corpus (plus whatever it finds, kept in the build folder).
# Usage: fuzz/run.sh [seconds per target, default 30]
# Any crash, leak, hang or sanitizer report fails the script; the input that
# caused it is left beside the build as crash-*/leak-*/timeout-*.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=${MERVICK_FUZZ_BUILD_DIR:-build/fuzz}
targets=(fuzz_text_to_integer fuzz_deck_list fuzz_card_data fuzz_round_trip)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target mervick_fuzz

for target in "${targets[@]}"; do
    found="$build/fuzz-corpus/$target"
    mkdir -p "$found"
    echo "== $target (${seconds}s)"
    log="$build/$target.log"
    status=0
    # The found corpus comes first: libFuzzer adds new inputs to the first folder.
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/$target-" \
        "$found" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    grep -E '^(stat::number_of_executed_units|Done )' "$log" || true
    if [[ $status -ne 0 ]]; then
        grep -E -A30 '^==[0-9]+==' "$log" | head -60 >&2 || tail -40 "$log" >&2
        echo "$target failed with status $status (log: $log)" >&2
        exit 1
    fi
done
