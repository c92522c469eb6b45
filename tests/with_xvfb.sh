#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and ends the server after
# it, with the command's exit status.
#
# The server picks a free display itself and names it only once it accepts
# clients (-displayfd). xvfb-run -a picks the number first and starts the
# server after, and two tests started side by side can pick the same one:
# one server then fails, and its command finds no display. As xvfb-run
# does, the display asks for a cookie of this run's own.
#
# The run's few files go in a folder below the working folder, removed at
# the end.
# Usage: with_xvfb.sh [SERVER ARGUMENT...] -- COMMAND [ARGUMENT...]
set -euo pipefail
server_args=()
while [[ $# -gt 0 && $1 != -- ]]; do
    server_args+=("$1")
    shift
done
if [[ $# -lt 2 ]]; then
    echo "usage: with_xvfb.sh [SERVER ARGUMENT...] -- COMMAND [ARGUMENT...]" >&2
    exit 2
fi
shift

own=$(mktemp -d "$PWD/xvfb.XXXXXX")
server=""
finish() {
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf -- "$own"
}
trap finish EXIT

# The server reads every cookie in its file whatever display it names; the
# clients look one up by display, so it is added again once the number is
# known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$own/auth"
(umask 077 && : >"$XAUTHORITY")
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"

mkfifo "$own/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp "${server_args[@]}" \
    3>"$own/display" </dev/null >"$own/server.log" 2>&1 &
server=$!
number=""
read -r number <"$own/display" || true
if [[ ! $number =~ ^[0-9]+$ ]]; then
    echo "with_xvfb: the X server did not start:" >&2
    cat "$own/server.log" >&2
    exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
export DISPLAY=":$number"

status=0
"$@" || status=$?
exit "$status"
