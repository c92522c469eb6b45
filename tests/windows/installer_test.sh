#!/usr/bin/env bash
# The NSIS installer under Wine, in a Wine prefix of its own: a silent
# install puts the programs, data and DLLs in Program Files with the
# installed-mode marker, a Start-menu entry and an uninstall entry; the
# installed mervick-cli.exe reads the player's own card data from
# %LOCALAPPDATA%\Mervick before the sample beside it and writes nothing into
# its own folder; the silent uninstall removes exactly what was installed and
# leaves the player's files. Installed again over a CardStat.Dat of the
# player's own in the program folder, neither the installer nor the
# uninstaller replaces or removes it, and both say so. The licences lie in
# the installed folder and the portable zip. The notes the installer and the
# uninstaller leave are UTF-16 with a byte order mark, so one naming a folder
# beyond the system's code page names it whole, and no note of an earlier
# uninstall stays to speak of a file that is gone.
#
# Usage: installer_test.sh WINE_RUN SETUP_EXE ZIP SELECTION PREFIX
set -euo pipefail
wine_run=$1 setup=$2 zip_file=$3 selection=$4 prefix=$5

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
log_text() {
    iconv -f UTF-16 -t UTF-8 "$1"
}
# The uninstaller copies itself away and returns at once: this waits until
# what it removes last is gone.
wait_gone() {
    for _ in $(seq 1 60); do
        [ -e "$1" ] || break
        sleep 1
    done
}

"$wine_run" "$setup" /S
folder="$prefix/drive_c/Program Files/Mervick"
licences="LICENSE.txt licences/LGPL-3.txt licences/GPL-3.txt licences/third-party.txt"
for file in mervick.exe mervick-cli.exe mervick-carddata.exe CardStat.Dat Mervick.hlp \
    Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll mervick.installed Uninstall.exe $licences; do
    [ -f "$folder/$file" ] || fail "$file was not installed"
done
grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$folder/licences/LGPL-3.txt" || fail "no LGPL text"
grep -q "^MIT License" "$folder/LICENSE.txt" || fail "no MIT licence"
for file in $licences; do
    unzip -l "$zip_file" "Mervick/$file" >/dev/null || fail "$file is not in the zip"
done
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelvane Mervick"
[ -f "$menu/Zelvane Mervick.lnk" ] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mervick'
entry=$("$wine_run" reg query "$key")
for value in 'DisplayName.*Zelvane Mervick' 'DisplayVersion.*REG_SZ.*[0-9]\.[0-9]' \
    'Publisher.*The Mervick developers' 'DisplayIcon.*mervick\.exe' \
    'EstimatedSize.*REG_DWORD.*0x[0-9a-f]{4,}'; do
    grep -Eq "$value" <<<"$entry" || fail "the uninstall entry lacks $value: $entry"
done

# Installed again over itself: its own sample is no player's file.
"$wine_run" "$setup" /S
log_text "$folder/install.log" | grep -q "put the sample card data file" ||
    fail "a reinstall took its own sample for the player's: $(log_text "$folder/install.log")"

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

# The player's own CardStat.Dat in the program folder: kept by an install,
# by an install over that, and by the uninstaller, each saying so.
mkdir -p "$folder"
cp "$local_data/Mervick/CardStat.Dat" "$folder/CardStat.Dat"
own_sum=$(md5sum <"$folder/CardStat.Dat")
for round in first second; do
    "$wine_run" "$setup" /S
    [ "$(md5sum <"$folder/CardStat.Dat")" = "$own_sum" ] ||
        fail "the $round install replaced the player's CardStat.Dat"
    log_text "$folder/install.log" | grep -q "kept the CardStat.Dat" ||
        fail "the $round install did not say it kept CardStat.Dat: $(log_text "$folder/install.log")"
done
"$wine_run" 'C:\Program Files\Mervick\Uninstall.exe' /S
# Uninstall.exe goes last, after the note is written.
for _ in $(seq 1 60); do
    [ -e "$folder/Uninstall.exe" ] || break
    sleep 1
done
[ "$(md5sum <"$folder/CardStat.Dat")" = "$own_sum" ] ||
    fail "the uninstaller removed the player's CardStat.Dat"
log_text "$folder/uninstall.log" | grep -q "kept CardStat.Dat" ||
    fail "the uninstaller did not say it kept it"
left=$(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./CardStat.Dat ./uninstall.log " ] || fail "the uninstaller left $left"

# The player takes that file away and installs again: the sample goes in,
# and the earlier uninstall's note, which speaks of a file now gone, goes.
rm "$folder/CardStat.Dat"
"$wine_run" "$setup" /S
[ ! -e "$folder/uninstall.log" ] ||
    fail "the install kept an earlier uninstall's note: $(log_text "$folder/uninstall.log")"
# One left by an older installer, as it wrote them, goes with the uninstall.
printf 'Zelvane Mervick was removed. It kept CardStat.Dat here\r\n' >"$folder/uninstall.log"
"$wine_run" 'C:\Program Files\Mervick\Uninstall.exe' /S
wait_gone "$folder"
[ ! -e "$folder" ] || fail "the uninstaller left $(cd "$folder" && find . -mindepth 1 | tr '\n' ' ')"

# A folder named beyond the system's code page: the note names it whole.
# The locale only carries the name into Wine.
LC_ALL=C.UTF-8 "$wine_run" "$setup" /S '/D=C:\Игры\Mervick'
other="$prefix/drive_c/Игры/Mervick"
[ -f "$other/mervick-cli.exe" ] || fail "nothing was installed in C:\\Игры\\Mervick"
[ "$(head -c 2 "$other/install.log" | od -An -tx1 | tr -d ' ')" = fffe ] ||
    fail "install.log has no UTF-16 byte order mark"
log_text "$other/install.log" | grep -qF 'was installed in C:\Игры\Mervick.' ||
    fail "install.log misnames the folder: $(log_text "$other/install.log" || od -c "$other/install.log")"
LC_ALL=C.UTF-8 "$wine_run" 'C:\Игры\Mervick\Uninstall.exe' /S
wait_gone "$other"
[ ! -e "$other" ] || fail "the uninstaller left $(find "$other" | head -5)"
echo "installed, used and uninstalled; the player's CardStat.Dat kept"
