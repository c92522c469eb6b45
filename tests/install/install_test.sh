#!/usr/bin/env bash
# Both ways the programs run.
#  Installed: the build goes into a scratch prefix; every file must lie where
#  it belongs, and the installed programs, run by a player with a scratch
#  HOME, read the player's own card data file, remember the deck folder in
#  the player's settings file and write nothing into their own folder (run as
#  root too, when the test runs as root).
#  Portable: the built programs copied into a folder of their own keep
#  everything beside themselves, as they do in the build tree.
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR PROGRAM_DIR DATADIR HELP_PATH SELECTION
#   PROGRAM_DIR: the programs' private folder below the prefix (lib/mervick).
#   HELP_PATH: the help file's place relative to the prefix, or empty when it
#   is configured outside the prefix (then it is not checked here).
#   SELECTION: a deck list the programs load and build from.
set -euo pipefail

cmake_cmd=$1
build=$2
bindir=$3
progdir=$4
datadir=$5
help_path=$6
selection=$7

scratch=$(mktemp -d)
cleanup() {
    chmod -R u+w "$scratch" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
prefix=$scratch/prefix

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Root writes anywhere, so the player is an unprivileged user when we are root.
player=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is needed to run as nobody"
    nobody=$(id -u nobody):$(id -g nobody) || fail "no user nobody"
    player=(setpriv --reuid="${nobody%:*}" --regid="${nobody#*:}" --clear-groups)
fi

# A player's home of its own, owned by whoever runs the programs in it.
new_home() {
    local home=$scratch/$1
    mkdir -p "$home"
    chmod 700 "$home"
    if [ "$2" = player ] && ((${#player[@]})); then chown "$nobody" "$home"; fi
    echo "$home"
}

# Runs a program with a clean environment: HOME, no XDG variables, offscreen.
# run WHO HOME PROGRAM ARGS...   (WHO: player or self)
run() {
    local who=$1 home=$2
    shift 2
    local as=()
    if [ "$who" = player ]; then as=("${player[@]}"); fi
    # The sanitizer build's settings pass through; nothing else does.
    local keep=()
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        if [ -n "${!name:-}" ]; then keep+=("$name=${!name}"); fi
    done
    "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$home" LANG=C.UTF-8 "${keep[@]}" timeout 30 "$@"
}

# A window run: loads SELECTION given as its argument, as Load Selection
# would, builds with LIMITS and writes a picture. A message box would block
# it until the time runs out.
window_run() {
    local who=$1 home=$2 program=$3 deck=$4 limits=$5
    local status=0
    run "$who" "$home" "$program" "$deck" --screenshot "$home/window.png" --limits "$limits" \
        >"$scratch/window.log" 2>&1 || status=$?
    cat "$scratch/window.log"
    [ "$status" -ne 124 ] || fail "$program did not finish its run (a message box?)"
    [ "$status" -eq 0 ] || fail "$program ended with status $status"
    [ -s "$home/window.png" ] || fail "$program wrote no picture of its window"
}

# The card data file `mervick-cli check` reads, as it names it.
cards_used() {
    run "$1" "$2" "$3" check | tail -1 | sed -n "s/^'\(.*\)': .*/\1/p"
}

# The folder the settings file remembers.
remembered() {
    sed -n 's/^Deck Directory=//p' "$1" 2>/dev/null | tr -d '\r'
}

# --- Installed ---------------------------------------------------------------
"$cmake_cmd" --install "$build" --prefix "$prefix" >/dev/null

expect_file() {
    [ -f "$prefix/$1" ] || fail "missing $1"
    [ -s "$prefix/$1" ] || fail "empty $1"
}
for program in mervick mervick-cli mervick-carddata; do
    expect_file "$progdir/$program"
    [ -x "$prefix/$progdir/$program" ] || fail "$progdir/$program is not executable"
    [ -L "$prefix/$bindir/$program" ] || fail "$bindir/$program is not a link"
    [ "$(readlink -f "$prefix/$bindir/$program")" = "$(readlink -f "$prefix/$progdir/$program")" ] ||
        fail "$bindir/$program does not lead to $progdir/$program"
    expect_file "$datadir/man/man1/$program.1.gz"
    page=$(MANPATH="$prefix/$datadir/man" man -P cat "$program" 2>/dev/null) || true
    grep -q -- "--help" <<<"$page" || fail "man $program shows no page"
done
expect_file "$progdir/CardStat.Dat"
expect_file "$progdir/mervick.installed"
[ -z "$(find "$prefix/$bindir" -type f)" ] || fail "a file, not a link, in $bindir"
expect_file "$datadir/applications/mervick.desktop"
expect_file "$datadir/icons/hicolor/scalable/apps/mervick.svg"
for size in 16 22 24 32 48 64 128 256; do
    expect_file "$datadir/icons/hicolor/${size}x${size}/apps/mervick.png"
done
expect_file "$datadir/metainfo/org.example.mervick.metainfo.xml"
expect_file "$datadir/doc/mervick/copyright"
expect_file "$datadir/doc/mervick/changelog.gz"
if [ -n "$help_path" ]; then
    expect_file "$help_path"
    grep -q 'name="IDH_110"' "$prefix/$help_path" || fail "the help file has no contents topic"
fi

# The card data file is a whole number of 112-byte records.
size=$(stat -c %s "$prefix/$progdir/CardStat.Dat")
((size % 112 == 0)) || fail "CardStat.Dat is $size bytes, not whole records"

grep -qx 'Exec=mervick %f' "$prefix/$datadir/applications/mervick.desktop" ||
    fail "the desktop entry does not start mervick with a file"
grep -qx 'Icon=mervick' "$prefix/$datadir/applications/mervick.desktop" ||
    fail "the desktop entry does not name the icon"

# Every output is read whole before it is matched: "cmd | grep -q" under
# pipefail fails when grep quits at its first match and the writer dies of
# SIGPIPE, and for "if ... | grep -q 'not found'" that failure is a pass.
libraries=$(ldd "$prefix/$progdir/mervick")
if grep -q 'not found' <<<"$libraries"; then
    echo "$libraries" >&2
    fail "the installed program misses libraries"
fi

# --help and --version need no display.
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/$bindir/mervick" --help)
grep -q 'Usage: mervick' <<<"$usage" || fail "mervick --help did not print its usage"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/$bindir/mervick" --version)
grep -qx 'Version 2.0' <<<"$version" || fail "mervick --version did not print its version"

# The player's own card set: one asset the sample does not hold, written
# with the installed mervick-carddata, and a deck list of that card alone.
own_table=$scratch/own.tsv
printf 'Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity\tMilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\tCyberopsProduced\n' >"$own_table"
printf 'Private Test Agent\tC\tA\t2\t2\t2\t1\t1\t1\t0\t0\t0\t\t\t\n' >>"$own_table"
own_cards=$scratch/own.dat
"$prefix/$bindir/mervick-carddata" "$own_table" "$own_cards" >/dev/null
own_decks=$scratch/own-decks
mkdir -p "$own_decks"
printf '3\tPrivate Test Agent\r\n' >"$own_decks/private.txt"
chmod -R a+rX "$scratch"

snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(snapshot)

installed_player() {
    local who=$1 home
    home=$(new_home "home-$who" "$who")
    local data=$home/.local/share/mervick
    local settings=$home/.config/mervick/KESTRIN.INI

    # No file of the player's yet: the sample beside the program.
    [ "$(cards_used "$who" "$home" "$prefix/$bindir/mervick-cli")" = "$prefix/$progdir/CardStat.Dat" ] ||
        fail "($who) without a card data file of the player's, mervick-cli does not read the sample"

    mkdir -p "$data"
    cp "$own_cards" "$data/CardStat.Dat"
    if [ "$who" = player ] && ((${#player[@]})); then chown -R "$nobody" "$home"; fi
    [ "$(cards_used "$who" "$home" "$prefix/$bindir/mervick-cli")" = "$data/CardStat.Dat" ] ||
        fail "($who) mervick-cli does not read the player's card data file"
    local loaded
    loaded=$(run "$who" "$home" "$prefix/$bindir/mervick-cli" load "$own_decks/private.txt")
    grep -q 'Private Test Agent' <<<"$loaded" || fail "($who) mervick-cli did not find the player's card"

    # Only the player's card set holds the card, so the build succeeds only
    # when the window reads it.
    window_run "$who" "$home" "$prefix/$bindir/mervick" "$own_decks/private.txt" 1,0,0,0,0
    [ "$(remembered "$settings")" = "$own_decks/" ] ||
        fail "($who) the deck folder is not remembered in $settings"
    [ "$(stat -c %a "$home/.config/mervick")" = 700 ] ||
        fail "($who) the settings folder is open to others"
}

installed_player player
if [ "$(id -u)" -eq 0 ]; then
    # Root may write into the program folder; an installed program still must not.
    installed_player self
fi
[ "$(snapshot)" = "$before" ] || {
    diff <(echo "$before") <(snapshot) >&2 || true
    fail "the installed programs changed their own folder"
}

# --- Portable (as from the build tree) ---------------------------------------
portable=$scratch/portable
mkdir -p "$portable"
cp "$build/bin/mervick" "$build/bin/mervick-cli" "$build/bin/CardStat.Dat" "$portable/"
[ ! -e "$build/bin/mervick.installed" ] || fail "the build tree holds the installed marker"

# A player's card data file and settings folder exist, and are ignored.
home=$(new_home home-portable self)
mkdir -p "$home/.local/share/mervick"
cp "$own_cards" "$home/.local/share/mervick/CardStat.Dat"
chmod -R a+rX "$home"
[ "$(cards_used self "$home" "$portable/mervick-cli")" = "$portable/CardStat.Dat" ] ||
    fail "the portable mervick-cli does not read the card data beside itself"

# A folder the player may not write: the program runs and remembers nothing.
if ((${#player[@]})); then
    chmod 755 "$portable"
    rohome=$(new_home home-readonly player)
    window_run player "$rohome" "$portable/mervick" "$selection" 2,1,1,1,0
    [ ! -e "$portable/KESTRIN.INI" ] || fail "a settings file appeared in a read-only folder"
    [ ! -e "$rohome/.config" ] || fail "the portable program wrote into the player's folders"
fi

window_run self "$home" "$portable/mervick" "$selection" 2,1,1,1,0
[ "$(remembered "$portable/KESTRIN.INI")" = "$(dirname "$selection")/" ] ||
    fail "the portable program does not remember the deck folder beside itself"
[ ! -e "$home/.config" ] || fail "the portable program wrote into the player's folders"

echo "installed and portable layouts: ok"
