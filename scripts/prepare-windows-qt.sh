#!/usr/bin/env bash
# Prepares everything the Windows cross build needs: the Debian packages
# (MinGW-w64, Wine, NSIS, ...) and Qt 6.4.2 built for x86_64-w64-mingw32.
# The Qt comes from the ready archive in shared/toolchains beside the checkout
# when there is one (seconds), otherwise from our own recipe (about 13
# minutes). Idempotent: a Qt already in place from the same source is kept.
#
# Environment: MERVICK_WINDOWS_QT (where the Qt goes, default
# build/windows-qt/qt6-mingw-w64), MERVICK_TOOLCHAINS_DIR or
# MERVICK_WINDOWS_QT_ARCHIVE (where the ready archive lies).
set -euo pipefail
source "$(dirname "$0")/windows/paths.sh"

"$checkout/scripts/install-deps.sh"

stamp=$windows_qt/.mervick-source
recipe=$checkout/scripts/windows/build-qt6-mingw-w64.sh
if [ -n "$qt_archive" ] && [ -f "$qt_archive" ]; then
    source_id="archive $(sha256sum "$qt_archive" | cut -d' ' -f1)"
else
    source_id="recipe $(cat "$recipe" "$checkout/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -d' ' -f1)"
fi

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$source_id" ] &&
    [ -f "$windows_qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "Qt for Windows ready in $windows_qt"
    exit 0
fi

rm -rf "$windows_qt"
parent=$(dirname "$windows_qt")
mkdir -p "$parent"
if [[ $source_id == archive* ]]; then
    echo "Unpacking $qt_archive into $parent"
    scratch=$(mktemp -d "$parent/.unpack.XXXXXX")
    tar -xJf "$qt_archive" -C "$scratch"
    mv "$scratch/qt6-mingw-w64" "$windows_qt"
    rmdir "$scratch"
else
    echo "No ready Qt archive found (set MERVICK_TOOLCHAINS_DIR); building Qt for Windows from source"
    "$recipe" "$windows_qt"
fi
echo "$source_id" >"$stamp"
echo "Qt for Windows ready in $windows_qt"
