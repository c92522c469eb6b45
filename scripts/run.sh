#!/usr/bin/env bash
# Sets up, builds and starts Mervick with the sample card data beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${MERVICK_BUILD_DIR:-build/release}
# Run from the build tree, the help file is the one in the checkout; an
# installed program names its installed copy instead.
cmake --preset release -B "$build"
cmake --build "$build" -j "$(nproc)"

# Show a sample selection on the terminal, then open the window.
"$build/bin/mervick-cli" load data/selections/starter.txt
exec "$build/bin/mervick" "$@"
