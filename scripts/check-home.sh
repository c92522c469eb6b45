#!/usr/bin/env bash
# Runs a command (a test suite) and tells whether anything appeared in the
# real home meanwhile: every test keeps to its build folder. Left out:
# ccache's folders, which builds beside this one fill, and what
# MERVICK_HOME_CHECK_IGNORE names (folders below the home, separated by
# spaces) for tools that work in the home meanwhile.
# Under CI (the variable CI set and not empty) the home is the tests' alone,
# so whatever appeared fails the run. On a developer's own machine a desktop
# writes into the home all the time, so what appeared is only reported.
# Usage: scripts/check-home.sh COMMAND [ARGUMENTS...]
# Exits with the command's status, or 1 under CI when the home gained something.
set -euo pipefail

home_listing() {
    local prune=() folder
    for folder in .ccache .cache/ccache .config/ccache ${MERVICK_HOME_CHECK_IGNORE:-}; do
        prune+=(-path "$HOME/$folder" -prune -o)
    done
    find "$HOME" -xdev "${prune[@]}" -print 2>/dev/null | LC_ALL=C sort
}

before=$(home_listing)
status=0
"$@" || status=$?
appeared=$(LC_ALL=C comm -13 <(echo "$before") <(home_listing))
if [ -z "$appeared" ]; then
    echo "Nothing appeared in $HOME during the tests."
elif [ -n "${CI:-}" ]; then
    echo "The tests wrote into $HOME:" >&2
    head -20 <<<"$appeared" >&2
    exit 1
else
    echo "warning: these appeared in $HOME during the tests (a test, or another program" \
        "on this machine; with CI set this fails the run):" >&2
    head -20 <<<"$appeared" >&2
fi
exit "$status"
