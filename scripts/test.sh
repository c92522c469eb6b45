#!/usr/bin/env bash
# Sets up and runs every test: installs the packages, builds with warnings as
# errors and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${MERVICK_BUILD_DIR:-build/ci}
jobs=$(nproc)

cmake --preset plain -B "$build"
cmake --build "$build" -j "$jobs"
# Every test keeps to the build folder (each has a home of its own there,
# tests/CMakeLists.txt): whatever appears in the real home fails the run.
scripts/check-home.sh ctest --test-dir "$build" --output-on-failure -j "$jobs" |
    tee "$build/ctest.log"

# The Debian package as a release builds it, checked by lintian,
# desktop-file-validate and appstreamcli.
scripts/check-package.sh "${MERVICK_PACKAGE_BUILD_DIR:-build/package}"

# --- Windows ------------------------------------------------------------------
# The same tree cross-built for Windows with MinGW-w64, packed as a zip and an
# installer, and its suites run under Wine; mervick-cli.exe is compared byte
# for byte with the Linux build's mervick-cli above.
MERVICK_LINUX_CLI="$PWD/$build/bin/mervick-cli" scripts/build-windows.sh
# --- end of Windows -----------------------------------------------------------

# --- Sanitizers and fuzzing --------------------------------------------------
# The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer
# (its own build folder), then every fuzz target for 30 seconds on its corpus.
scripts/test-sanitizers.sh | tee "$build/ctest-sanitizers.log"
fuzz/run.sh 30
# --- end of sanitizers and fuzzing -------------------------------------------

# One closing line over the three test runs (ctest's own summaries scroll away
# under the fuzzing output). A failure never gets here: set -e and pipefail.
scripts/test-summary.sh "$build/ctest.log" "${MERVICK_WINDOWS_BUILD_DIR:-build/windows}/ctest.log" \
    "$build/ctest-sanitizers.log"
