#!/usr/bin/env bash
# Runs the AT-SPI test in a session bus of its own (the accessibility bus and
# registry start on demand inside it) under a virtual X server.
#
# The accessibility bus puts its socket under XDG_RUNTIME_DIR (or, without
# one, under the home's cache), where whoever shares that folder may remove
# it mid-run, and where this run could replace another session's. So each
# run makes a folder of its own below PARENT, which is its runtime folder
# and holds its home, and removes that folder, and nothing else, at the end.
# Usage: run_atspi_test.sh WITH_XVFB MERVICK SELECTION PARENT
set -euo pipefail
here=$(dirname "$0")
with_xvfb=$1
shift
mkdir -p -- "$3"
own=$(mktemp -d -- "$3/XXXXXX")
trap 'rm -rf -- "$own"' EXIT
mkdir -m 700 -- "$own/home"
export XDG_RUNTIME_DIR="$own" HOME="$own/home"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
# The X server first, so that the buses and the registry, started inside the
# session, know the display that the test's key presses go to. They come
# and go on the display before the window starts; without -noreset the
# server resets whenever its last client leaves, and may refuse the window.
"$with_xvfb" -noreset -screen 0 1024x768x24 -- dbus-run-session -- \
    /usr/bin/python3 "$here/atspi_test.py" "$1" "$2" "$own"
