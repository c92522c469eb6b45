#!/usr/bin/env bash
# Builds Mervick for 64-bit Windows on Debian, in one command: prepares the
# cross-built Qt, cross-compiles every program and test with MinGW-w64 into
# one folder with the DLLs, plugins, CardStat.Dat and the help file beside
# them, packs the shipped programs as a portable zip and an NSIS installer,
# and runs the test suites under Wine through CTest.
#
# Usage: scripts/build-windows.sh [--no-tests]
# Results: build/windows/bin/ (everything, tests included),
#          build/windows/Mervick-<version>-win64.zip, build/windows/Mervick-<version>-setup.exe
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows/paths.sh

run_tests=1
for argument in "$@"; do
    case $argument in
    --no-tests) run_tests=0 ;;
    *)
        echo "usage: scripts/build-windows.sh [--no-tests]" >&2
        exit 2
        ;;
    esac
done

scripts/prepare-windows-qt.sh

build=${MERVICK_WINDOWS_BUILD_DIR:-build/windows}
jobs=$(nproc)
# A fresh Wine prefix for every run: one left from an earlier run may hold
# files an earlier test wrote into its per-user folders.
if [ -d "$build/wine-prefix" ]; then
    WINEPREFIX=$PWD/$build/wine-prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
fi
rm -rf "$build/wine-prefix" "$build/wine-prefix.lock"

# mervick-cli.exe is compared byte for byte with a Linux build's mervick-cli:
# the caller's (scripts/test.sh passes its own), or a small one built here.
linux_cli=${MERVICK_LINUX_CLI:-}
if [ -z "$linux_cli" ] && ((run_tests)); then
    host=build/windows-host
    cmake --preset windows-host -B "$host" >/dev/null
    cmake --build "$host" -j "$jobs" --target mervick-cli mervick_sample_card_data
    linux_cli=$PWD/$host/bin/mervick-cli
fi

# The preset finds the cross-built Qt through MERVICK_WINDOWS_QT; the Linux
# mervick-cli is this run's own value.
MERVICK_WINDOWS_QT=$windows_qt cmake --preset windows -B "$build" -DMERVICK_LINUX_CLI="$linux_cli"
cmake --build "$build" -j "$jobs"

# The shipped folder: the three programs, CardStat.Dat, the help file, the
# DLLs and plugins they load; no tests.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage=$build/stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage/Mervick"
# Debian ships the MinGW runtime with its debugging symbols.
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/Mervick/*.exe "$stage"/Mervick/lib*.dll

zip_file=$build/Mervick-$version-win64.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr9 - Mervick) >"$zip_file"

# The uninstaller removes exactly the files it installed; the card data file
# only while it is the sample, which the installer script checks itself.
files=$(cd "$stage/Mervick" && find . -type f ! -path ./CardStat.Dat | sed 's|^\./||' | sort)
{
    echo "; Written by scripts/build-windows.sh: every file the installer puts down but CardStat.Dat."
    while IFS= read -r file; do
        echo "Delete \"\$INSTDIR\\${file//\//\\}\""
    done <<<"$files"
    (cd "$stage/Mervick" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||') |
        while IFS= read -r folder; do
            echo "RMDir \"\$INSTDIR\\${folder//\//\\}\""
        done
} >"$stage/uninstall-files.nsh"
setup_file=$build/Mervick-$version-setup.exe
size_kb=$(du -sk --apparent-size "$stage/Mervick" | cut -f1)
makensis -V2 -DVERSION="$version" -DSOURCE="$PWD/$stage/Mervick" \
    -DUNINSTALL_LIST="$PWD/$stage/uninstall-files.nsh" -DOUTFILE="$PWD/$setup_file" \
    -DICON="$PWD/$build/windows/mervick.ico" -DSIZE_KB="$size_kb" packaging/windows/mervick.nsi
echo "Windows folder:    $build/bin"
echo "Portable zip:      $zip_file"
echo "Installer:         $setup_file"

# Every test keeps to the build folder: Wine's home, prefix and caches lie
# there (build/windows/wine-run). Whatever appears in the real home during
# the tests fails the run (scripts/check-home.sh).
if ((run_tests)); then
    scripts/check-home.sh ctest --test-dir "$build" --output-on-failure -j "$jobs" |
        tee "$build/ctest.log"
fi
