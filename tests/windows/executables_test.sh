#!/usr/bin/env bash
# The three programs as Windows reads them before running one: mervick.exe
# is a window program (no console opens beside it), the other two are
# console programs, and each carries its icon, version information and a
# manifest (asInvoker, Windows 10 and 11, per-monitor DPI awareness, long
# paths).
#
# Usage: executables_test.sh OBJDUMP WINDRES VERSION WINDOW_PROGRAM CONSOLE_PROGRAM...
# (windres reads the resources back out of a program as a resource script.)
set -euo pipefail
objdump=$1 windres=$2 version=$3 window_program=$4
shift 4

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

check() {
    local program=$1 subsystem=$2 name headers types resources manifest type
    name=$(basename "$program")
    headers=$("$objdump" -p "$program")
    grep -Eq "^Subsystem[[:space:]]+[0-9a-f]+[[:space:]]+\($subsystem\)" <<<"$headers" ||
        fail "$name: not a $subsystem program: $(grep '^Subsystem' <<<"$headers")"
    # The resource tree's first level names the types present.
    types=$(sed -En 's/^[0-9a-f]+   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p' <<<"$headers")
    for type in "3 icon" "e icon group" "10 version information" "18 manifest"; do
        grep -qx "${type%% *}" <<<"$types" || fail "$name: no ${type#* } resource"
    done

    resources=$("$windres" -O rc -i "$program")
    local major minor patch wanted
    IFS=. read -r major minor patch <<<"$version"
    grep -Eq "^ *FILEVERSION $major, *$minor, *$patch, *0\$" <<<"$resources" ||
        fail "$name: its file version is not $version"
    for wanted in '"CompanyName", "The Mervick developers"' '"ProductName", "Zelvane Mervick"' \
        "\"ProductVersion\", \"$version\"" "\"OriginalFilename\", \"$name\"" \
        '"LegalCopyright", "Copyright (c) 2'; do
        grep -qF -- "$wanted" <<<"$resources" || fail "$name: no $wanted in its version information"
    done
    grep -Eq '"FileDescription", "[^"]+"' <<<"$resources" || fail "$name: no file description"
    # windres shows the manifest as quoted lines, each quote doubled.
    manifest=$(sed -n '/RT_MANIFEST/,/^END/p' <<<"$resources" | sed 's/""/"/g')
    for wanted in 'level="asInvoker"' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
        '>PerMonitorV2</dpiAwareness>' '>true</longPathAware>'; do
        grep -qF -- "$wanted" <<<"$manifest" || fail "$name: its manifest lacks $wanted"
    done
}

check "$window_program" "Windows GUI"
for program in "$@"; do
    check "$program" "Windows CUI"
done
if ((failures > 0)); then
    exit 1
fi
echo "$(basename "$window_program") and $# console programs: subsystems, icons, versions and manifests as expected"
