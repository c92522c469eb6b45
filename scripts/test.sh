#!/usr/bin/env bash
# Sets up and runs every test: installs the packages, builds with warnings as
# errors and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${MERVICK_BUILD_DIR:-build/ci}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERVICK_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# --- Sanitizers and fuzzing --------------------------------------------------
# The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer
# (its own build folder), then every fuzz target for 30 seconds on its corpus.
scripts/test-sanitizers.sh
fuzz/run.sh 30
# --- end of sanitizers and fuzzing -------------------------------------------
