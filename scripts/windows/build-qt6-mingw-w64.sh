#!/usr/bin/env bash
# Builds the Qt the Windows build links against: Qt 6.4.2 from Debian's own
# qt6-base source, cross-compiled for x86_64-w64-mingw32 (Core, Gui, Widgets,
# Test; platform plugins windows, offscreen and minimal). The host tools
# (moc, rcc, uic) come from Debian's qt6-base-dev-tools, which is why the
# source must be the same 6.4.2 Debian ships.
#
# Usage: build-qt6-mingw-w64.sh PREFIX
# About 13 minutes and 860 MB of scratch space on 2 cores. Run as root (or
# with sudo) on Debian 12: it enables deb-src and installs what it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/../../cmake" && pwd)/mingw-w64-x86_64.cmake
prefix=${1:?usage: build-qt6-mingw-w64.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# apt-get source needs a deb-src entry.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    dpkg-dev cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools \
    qt6-base-dev qt6-base-dev-tools

cd "$work"
apt-get source -qq qt6-base=6.4.2+dfsg-10 2>/dev/null || apt-get source -qq qt6-base
src=$(ls -d "$work"/qt6-base-6.4.2*/ | head -1)
mkdir build && cd build
# -no-feature-tabletevent: Debian's +dfsg source drops the wintab header.
# -no-feature-directwrite3: without Direct2D its font database is not compiled.
"$src/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
    -release -optimize-size -shared -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-direct2d -no-feature-vulkan -no-feature-tabletevent \
    -no-feature-directwrite3 -no-feature-sql -no-feature-network -no-feature-xml \
    -no-feature-printsupport -no-feature-concurrent -no-libjpeg \
    -qt-libpng -qt-zlib -qt-pcre -qt-freetype -qt-harfbuzz -qt-doubleconversion \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
ninja -j"$(nproc)"
ninja install
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# The MinGW toolchain file travels with the Qt, found relative to Qt's own
# toolchain file, so the folder can move.
cp "$toolchain" "$prefix/"
sed -i 's|^set(__qt_initially_configured_toolchain_file .*|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/../../../mingw-w64-x86_64.cmake")|' \
    "$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
echo "Qt for Windows built into $prefix"
