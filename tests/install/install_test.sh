#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that every file lies where
# it belongs, and starts the installed program from a read-only program
# directory far enough to show its window.
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR DATADIR HELP_PATH
#   HELP_PATH: the help file's place relative to the prefix, or empty when it
#   is configured outside the prefix (then it is not checked here).
set -euo pipefail

cmake_cmd=$1
build=$2
bindir=$3
datadir=$4
help_path=$5

prefix=$(mktemp -d)
cleanup() {
    chmod -R u+w "$prefix" 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cmake_cmd" --install "$build" --prefix "$prefix" >/dev/null

expect_file() {
    [ -f "$prefix/$1" ] || fail "missing $1"
    [ -s "$prefix/$1" ] || fail "empty $1"
}
expect_file "$bindir/mervick"
expect_file "$bindir/mervick-cli"
expect_file "$bindir/CardStat.Dat"
expect_file "$datadir/applications/mervick.desktop"
expect_file "$datadir/icons/hicolor/scalable/apps/mervick.svg"
if [ -n "$help_path" ]; then
    expect_file "$help_path"
    grep -q 'name="IDH_110"' "$prefix/$help_path" || fail "the help file has no contents topic"
fi
[ -x "$prefix/$bindir/mervick" ] || fail "mervick is not executable"
[ -x "$prefix/$bindir/mervick-cli" ] || fail "mervick-cli is not executable"

# The card data file is a whole number of 112-byte records.
size=$(stat -c %s "$prefix/$bindir/CardStat.Dat")
((size % 112 == 0)) || fail "CardStat.Dat is $size bytes, not whole records"

grep -qx 'Exec=mervick' "$prefix/$datadir/applications/mervick.desktop" ||
    fail "the desktop entry does not start mervick"
grep -qx 'Icon=mervick' "$prefix/$datadir/applications/mervick.desktop" ||
    fail "the desktop entry does not name the icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/$datadir/applications/mervick.desktop"
fi

if ldd "$prefix/$bindir/mervick" | grep -q 'not found'; then
    ldd "$prefix/$bindir/mervick" >&2
    fail "the installed program misses libraries"
fi

# A program directory without write permission: the program must still start.
chmod a-w "$prefix/$bindir"
log="$prefix.log"
set +e
QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/$bindir/mervick" >"$log" 2>&1
status=$?
set -e
cat "$log"
rm -f "$log"
# 124: still running when the time ran out, that is, it started and waited for the player.
[ "$status" -eq 124 ] || fail "the installed program ended with status $status instead of running"

echo "install layout and start-up: ok"
