# Where the Windows build keeps its pieces; sourced by the Windows scripts.
# Every place can be overridden from the environment.

# shellcheck disable=SC2034
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The ready cross-built Qt travels in a shared/toolchains folder beside the
# checkout (or beside one of its parents: worktrees sit one level deeper).
find_toolchains() {
    local dir=$checkout
    while [ "$dir" != / ]; do
        dir=$(dirname "$dir")
        if [ -f "$dir/shared/toolchains/qt6-mingw-w64.tar.xz" ]; then
            echo "$dir/shared/toolchains"
            return
        fi
    done
}
toolchains_dir=${MERVICK_TOOLCHAINS_DIR:-$(find_toolchains)}
qt_archive=${MERVICK_WINDOWS_QT_ARCHIVE:-${toolchains_dir:+$toolchains_dir/qt6-mingw-w64.tar.xz}}

# The unpacked (or rebuilt) Qt for x86_64-w64-mingw32.
windows_qt=${MERVICK_WINDOWS_QT:-$checkout/build/windows-qt/qt6-mingw-w64}
