#!/usr/bin/env bash
# Runs the whole test suite (core, cli and ui tests) a second time, built
# with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own.
# Any sanitizer report fails the test that caused it, and with it this script.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${MERVICK_SANITIZE_BUILD_DIR:-build/asan}
jobs=$(nproc)

cmake --preset sanitizers -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

# Leaks are checked everywhere; the suppressions file names only leaks that
# belong to a system library under Qt (libdbus, in the Xvfb smoke test), never
# Mervick's own code.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
