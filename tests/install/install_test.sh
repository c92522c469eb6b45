#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that every file lies where
# it belongs, and starts the installed program from a read-only program
# directory far enough to show its window.
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR DATADIR HELP_PATH SELECTION
#   HELP_PATH: the help file's place relative to the prefix, or empty when it
#   is configured outside the prefix (then it is not checked here).
#   SELECTION: a deck list the installed program loads and builds from.
set -euo pipefail

cmake_cmd=$1
build=$2
bindir=$3
datadir=$4
help_path=$5
selection=$6

prefix=$(mktemp -d)
out=$(mktemp -d)
cleanup() {
    chmod -R u+w "$prefix" 2>/dev/null || true
    rm -rf "$prefix" "$out" "$prefix.log"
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

# A program directory without write permission: the program must still start,
# find its card data beside it, load a selection (whose folder it cannot
# remember there), build and show the result. Any message box would block it
# until the time runs out.
chmod a-w "$prefix/$bindir"
# Root writes anywhere, so as root the program runs as an unprivileged user.
run_as=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod 755 "$prefix"
    chmod 777 "$out"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$out")
fi
shot="$out/window.png"
log="$prefix.log"
set +e
"${run_as[@]}" env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out" \
    timeout 30 "$prefix/$bindir/mervick" --screenshot "$shot" \
    --selection "$selection" --limits 2,1,1,1,0 >"$log" 2>&1
status=$?
set -e
cat "$log"
rm -f "$log"
[ "$status" -ne 124 ] || fail "the installed program did not finish its run (a message box?)"
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
[ -s "$shot" ] || fail "the installed program wrote no picture of its window"
if ((${#run_as[@]})) || [ "$(id -u)" -ne 0 ]; then
    [ ! -e "$prefix/$bindir/KESTRIN.INI" ] || fail "a settings file appeared in a read-only folder"
fi

echo "install layout and start-up: ok"
