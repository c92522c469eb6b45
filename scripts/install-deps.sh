#!/usr/bin/env bash
# Installs the Debian packages Mervick builds, tests and runs with.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libcli11-dev nlohmann-json3-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth fonts-dejavu-core fonts-liberation fontconfig imagemagick
    openbox xdotool x11-utils
    # Manual pages, icons and the package with its checks.
    help2man librsvg2-bin man-db dpkg-dev lintian desktop-file-utils appstream
    # The accessibility test: a session bus with the AT-SPI bus and registry.
    dbus-daemon at-spi2-core python3-pyatspi python3-gi
    # The Windows build: cross compiler, Wine to run its tests, and what packs
    # the zip and the installer.
    g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 nsis zip
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || true
    if [[ $status != *"install ok installed"* ]]; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
