#!/usr/bin/env bash
# The NSIS installer under Wine, in a Wine prefix of its own: a silent
# install puts the programs, data and DLLs in Program Files with the
# installed-mode marker, a Start-menu entry and an uninstall entry; the
# installed mervick-cli.exe reads the player's own card data from
# %LOCALAPPDATA%\Mervick before the sample beside it and writes nothing into
# its own folder; the silent uninstall removes exactly what was installed and
# leaves the player's files.
#
# Usage: installer_test.sh WINE_RUN SETUP_EXE SELECTION PREFIX
set -euo pipefail
wine_run=$1 setup=$2 selection=$3 prefix=$4

if [ ! -f "$setup" ]; then
    echo "no installer at $setup: scripts/build-windows.sh makes it before the tests run"
    exit 77
fi
export MERVICK_WINEPREFIX=$prefix
if [ -d "$prefix" ]; then
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
fi
rm -rf "$prefix" "$prefix.lock"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

"$wine_run" "$setup" /S
folder="$prefix/drive_c/Program Files/Mervick"
for file in mervick.exe mervick-cli.exe mervick-carddata.exe CardStat.Dat Mervick.hlp \
    Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll mervick.installed Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$file was not installed"
done
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelvane Mervick"
[ -f "$menu/Zelvane Mervick.lnk" ] || fail "no Start-menu entry"
"$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mervick' \
    /v DisplayName | grep -q 'Zelvane Mervick' || fail "no uninstall entry"

# Installed mode: the sample first, then the player's own card data file.
cli='C:\Program Files\Mervick\mervick-cli.exe'
before=$(find "$folder" -type f | sort | xargs -d '\n' md5sum)
sample=$("$wine_run" "$cli" load "$selection" --json)
grep -q 'Brightmoor Depot' <<<"$sample" || fail "the installed program did not load the sample: $sample"
local_data=$(find "$prefix/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Local' | head -1)
[ -n "$local_data" ] || fail "no AppData\\Local folder in the prefix"
mkdir -p "$local_data/Mervick"
# The player's own card set knows one card of the selection.
printf 'Name\tRarity\tCardType\tHp\tFirepower\tArmor\tStealth\tPerception\tCyberAffinity\tMilitaryCost\tCovertCost\tCyberopsCost\tMilitaryProduced\tCovertProduced\tCyberopsProduced\nBrightmoor Depot\tC\tB\t5\t0\t2\t0\t1\t0\t1\t0\t0\tY\t\t\n' \
    >"$local_data/Mervick/cards.tsv"
"$wine_run" 'C:\Program Files\Mervick\mervick-carddata.exe' "$local_data/Mervick/cards.tsv" \
    "$local_data/Mervick/CardStat.Dat" >/dev/null
own=$("$wine_run" "$cli" load "$selection" --json)
[ "$(grep -c '^    "[0-9]' <<<"$own")" = 1 ] || fail "the player's card data was not used: $own"
after=$(find "$folder" -type f | sort | xargs -d '\n' md5sum)
[ "$before" = "$after" ] || fail "the installed program changed its own folder"

# The uninstaller copies itself away and returns at once; it is done when
# the folder is gone.
"$wine_run" 'C:\Program Files\Mervick\Uninstall.exe' /S
for _ in $(seq 1 60); do
    [ -e "$folder" ] || break
    sleep 1
done
[ ! -e "$folder" ] || fail "the uninstaller left $(find "$folder" | head -5)"
[ ! -e "$menu" ] || fail "the Start-menu entry stayed"
if "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mervick' \
    >/dev/null 2>&1; then
    fail "the uninstall entry stayed"
fi
[ -f "$local_data/Mervick/CardStat.Dat" ] || fail "the uninstaller removed the player's card data"
echo "installed, used and uninstalled"
