#!/usr/bin/env bash
# mervick.exe is a window program: Windows gives it no console. Started from
# a command prompt it must still print --version, --help and its argument
# errors there; with its output redirected, into the file.
#
# Usage: console_test.sh WINE_RUN PROGRAM STARTER VERSION_TEXT OUTPUT_DIR
# STARTER starts a program as a command prompt does (no standard handles).
set -euo pipefail
wine_run=$1 program=$2 starter=$3 version=$4 output=$5

mkdir -p "$output"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}

# Redirected: the text goes where the caller sent it.
"$wine_run" "$program" --version >"$output/version.txt"
[ "$(tr -d '\r' <"$output/version.txt")" = "$version" ] ||
    fail "--version wrote '$(cat "$output/version.txt")' into a file"

# The help names the Windows player's folders, never the XDG ones.
"$wine_run" "$program" --help >"$output/help.txt"
help=$(tr -d '\r' <"$output/help.txt" | tr -s ' \n' '  ')
for named in '%APPDATA%\Mervick\KESTRIN.INI' '%LOCALAPPDATA%\Mervick\CardStat.Dat' 'the installer'; do
    grep -qF "$named" <<<"$help" || fail "--help does not name $named: '$help'"
done
! grep -qE 'XDG|~/|\.config' <<<"$help" || fail "--help names POSIX folders: '$help'"

# From a console without handles: Wine's console needs a terminal, which
# script(1) gives it; the terminal's text is the console's, with its
# cursor movements.
on_console() {
    local command argument
    command="'$wine_run' '$starter' '$(windows_path "$program")'"
    for argument in "$@"; do
        command+=" '$argument'"
    done
    script -qec "$command" /dev/null </dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r'
}
shown=$(on_console --version)
grep -qxF "$version" <<<"$shown" || fail "--version showed nothing on the console: '$shown'"
shown=$(on_console --help)
grep -q "^Usage: mervick" <<<"$shown" || fail "--help showed nothing on the console: '$shown'"
shown=$(on_console --no-such-option) && fail "an unknown option was accepted"
grep -q "unknown argument: --no-such-option" <<<"$shown" ||
    fail "an argument error showed nothing on the console: '$shown'"
echo "--version, --help and argument errors reach the console and a redirected file"
