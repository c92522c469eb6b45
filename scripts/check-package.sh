#!/usr/bin/env bash
# Builds the Debian package the way a release is built (installed under /usr)
# and checks it with the tools made for it: lintian on the .deb (no error, no
# warning), desktop-file-validate on the desktop entry and appstreamcli on the
# AppStream description as the package installs them, and man on every page.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/package}
jobs=$(nproc)

# Warnings are the CI build's business; this one builds as a release does.
cmake --preset package -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/mervick_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/mervick_*.deb)
echo "package: $deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

# lintian prints one line per tag: E: errors, W: warnings, I: and below are
# informational. As root it needs --allow-root.
lintian_args=(--display-info)
if [ "$(id -u)" -eq 0 ]; then lintian_args+=(--allow-root); fi
report=$(lintian "${lintian_args[@]}" "$deb" || true)
[ -z "$report" ] || echo "$report"
errors=$(grep -c '^E: ' <<<"$report" || true)
warnings=$(grep -c '^W: ' <<<"$report" || true)
echo "lintian: $errors errors, $warnings warnings"

desktop-file-validate "$unpacked/usr/share/applications/mervick.desktop"
echo "desktop-file-validate: ok"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml

# Every program in /usr/bin is a link into the private folder and has its page.
for link in "$unpacked"/usr/bin/*; do
    name=$(basename "$link")
    [ -L "$link" ] || { echo "FAIL: /usr/bin/$name is not a link" >&2; exit 1; }
    [ -x "$unpacked/usr/lib/mervick/$name" ] || { echo "FAIL: no /usr/lib/mervick/$name" >&2; exit 1; }
    page="$unpacked/usr/share/man/man1/$name.1.gz"
    # Read whole, then matched: grep -q quitting early would kill man by
    # SIGPIPE, which pipefail counts as a failure.
    shown=$(man -l "$page" 2>/dev/null) || true
    grep -q "$name" <<<"$shown" || { echo "FAIL: no manual page for $name" >&2; exit 1; }
done
[ -z "$(find "$unpacked/usr/bin" -type f)" ] || { echo "FAIL: a file in /usr/bin" >&2; exit 1; }

if ((errors + warnings)); then
    echo "FAIL: lintian reports errors or warnings" >&2
    exit 1
fi
echo "package check: ok"
