#!/usr/bin/env bash
# Runs the AT-SPI test in a session bus of its own (the accessibility bus and
# registry start on demand inside it) under a virtual X server.
# Usage: run_atspi_test.sh MERVICK SELECTION
set -euo pipefail
here=$(dirname "$0")
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" \
    /usr/bin/python3 "$here/atspi_test.py" "$@"
