#!/usr/bin/env bash
# One closing line over CTest logs: "Tests: P passed, F failed, S skipped".
# A log without CTest's summary line ("100% tests passed, 0 tests failed out
# of 116") is a run that ended early or a log that was never written: that
# is said, naming the log, and the exit status is 1.
# Usage: scripts/test-summary.sh LOG...
set -euo pipefail

passed=0
failed=0
skipped=0
for log in "$@"; do
    if [ ! -r "$log" ]; then
        echo "test-summary: no log $log (the run that writes it did not happen)" >&2
        exit 1
    fi
    summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" || true)
    if [ -z "$summary" ]; then
        echo "test-summary: $log has no CTest summary line (\"... tests failed out of N\"):" \
            "the run it logs ended early" >&2
        exit 1
    fi
    read -r bad total < <(tail -1 <<<"$summary" | awk '{ print $4, $NF }')
    skip=$(grep -c '(Skipped)' "$log" || true)
    passed=$((passed + total - bad - skip))
    failed=$((failed + bad))
    skipped=$((skipped + skip))
done
echo "Tests: $passed passed, $failed failed, $skipped skipped"
