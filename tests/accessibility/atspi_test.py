#!/usr/bin/python3
"""The window as a screen reader sees it, through AT-SPI alone.

Starts mervick with a selection on its command line and walks the accessible
tree of the main window and of every dialog: each control that takes the
focus must have a name of its own, and the measuring labels must not show.
Then builds a deck the way a screen-reader user would: two limits set
through the value interface, Build Deck pressed through its action, the
Results list read item by item.

Run under dbus-run-session and a virtual X server (see run_atspi_test.sh).
Usage: atspi_test.py MERVICK SELECTION
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

HIDDEN_MEASURES = ("CardListName", "ResultListName")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def wait_for(what, probe, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise SystemExit("FAIL: timed out waiting for " + what)


def states(accessible):
    return accessible.getState()


def is_showing(accessible):
    return states(accessible).contains(pyatspi.STATE_SHOWING)


def nodes(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from nodes(child)


def find(root, name, role):
    for node in nodes(root):
        if node.name == name and node.getRoleName() == role:
            return node
    return None


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = names.index("Press") if "Press" in names else 0
    action.doAction(index)


def check_names(window, title):
    """Every focusable control has a non-empty name, unique in its window.
    Items of lists are content, not controls, and are left out."""
    seen = {}
    controls = 0
    for node in nodes(window):
        check(node.name not in HIDDEN_MEASURES,
              "%s: the measuring label %r is exposed" % (title, node.name))
        role = node.getRoleName()
        if role in ("list item", "table cell"):
            continue
        if not states(node).contains(pyatspi.STATE_FOCUSABLE):
            continue
        controls += 1
        what = "%s: a %s" % (title, role)
        if check(node.name.strip() != "", what + " has no name"):
            check(node.name not in seen,
                  "%s named %r, like a %s" % (what, node.name, seen.get(node.name)))
            seen[node.name] = role
    check(controls > 0, title + ": no control takes the focus")
    print("%s: %d controls, every one named: %s" % (title, controls, ", ".join(sorted(seen))))


def dialog(app, title):
    return wait_for("the dialog " + title, lambda: next(
        (w for w in app if w is not None and w.name == title and is_showing(w)), None))


def closed(window):
    return not is_showing(window)


def open_from_menu(app, main_window, item_name, title, close="Cancel"):
    """Chooses a menu item whose action runs a modal dialog, checks the
    dialog's names and closes it with its button `close`. The action answers
    only once the dialog is closed, so the call is left to time out."""
    item = find(main_window, item_name, "menu item")
    if not check(item is not None, "no menu item " + item_name):
        return
    check(states(item).contains(pyatspi.STATE_ENABLED), item_name + " is not enabled")
    pyatspi.setTimeout(500, 500)
    try:
        press(item)
    except GLib.Error:
        pass
    pyatspi.setTimeout(25000, 25000)
    window = dialog(app, title)
    check_names(window, title)
    press(find(window, close, "push button"))
    wait_for(title + " to close", lambda: closed(window))


def main():
    program, selection = sys.argv[1], os.path.abspath(sys.argv[2])
    # A folder of its own, so the remembered deck folder lands in a scratch
    # settings file and not in the build tree.
    folder = tempfile.mkdtemp(prefix="mervick-atspi-")
    try:
        shutil.copy(program, folder)
        shutil.copy(os.path.join(os.path.dirname(program), "CardStat.Dat"), folder)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=folder,
                   XDG_RUNTIME_DIR=folder)
        os.chmod(folder, 0o700)
        window_program = subprocess.Popen([os.path.join(folder, "mervick"), selection], env=env)
        try:
            run(window_program)
        finally:
            window_program.terminate()
            window_program.wait(timeout=10)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        return 1
    print("accessibility: ok")
    return 0


def run(window_program):
    def application():
        if window_program.poll() is not None:
            raise SystemExit("FAIL: mervick ended with %d" % window_program.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == window_program.pid:
                return app
        return None

    app = wait_for("mervick on the accessibility bus", application)
    main_window = wait_for("the main window", lambda: next(
        (w for w in app if w is not None and w.name == "Zelvane Mervick"), None))
    cards = wait_for("the card selection list", lambda: find(main_window, "Card selection", "list"))
    # The selection from the command line is loaded as Load Selection loads it.
    wait_for("the selection's cards", lambda: cards.childCount > 0)
    card_lines = [item.name for item in cards]
    print("card selection: %d lines" % len(card_lines))

    check_names(main_window, "main window")

    # Each Refine dialog, opened and cancelled through actions alone.
    for button, title in (("Refine assets", "Refine Asset Limits"),
                          ("Refine bases", "Refine Base Limits"),
                          ("Refine enhancements", "Refine Enhancement Limits"),
                          ("Refine interventions", "Refine Intervention Limits"),
                          ("Refine programs", "Refine Program Limits"),
                          ("Refine general limits", "Refine General Limits")):
        refine = find(main_window, button, "push button")
        if not check(refine is not None, "no button " + button):
            continue
        press(refine)
        window = dialog(app, title)
        check_names(window, title)
        press(find(window, "Cancel", "push button"))
        wait_for(title + " to close", lambda: closed(window))

    # Help, About and Deck, Rules.
    open_from_menu(app, main_window, "About", "About Mervick", close="OK")
    open_from_menu(app, main_window, "Rules\u2026", "Deck Rules")

    # The flow: two limits through the value interface, Build Deck through
    # its action, the result read item by item.
    for name, value in (("Assets limit", 3), ("Bases limit", 2)):
        limit = find(main_window, name, "spin button")
        limit.queryValue().currentValue = value
        check(limit.queryValue().currentValue == value,
              "%s reads %s after it was set to %d" % (name, limit.queryValue().currentValue, value))
    total = find(main_window, "Total", "text")
    total_text = total.queryText().getText(0, -1)
    check(total_text == "5", "Total shows %r, not 5" % total_text)
    build = find(main_window, "Build Deck", "push button")
    check(states(build).contains(pyatspi.STATE_ENABLED), "Build Deck is not enabled")
    press(build)
    results = find(main_window, "Results", "list")
    wait_for("the built deck", lambda: results.childCount > 0)
    lines = [item.name for item in results]
    print("results: " + "; ".join(lines))
    copies = 0
    card_names = {line[5:] for line in card_lines}
    for line in lines:
        count, name = line[:5].strip(), line[5:]
        check(count.isdigit() and name in card_names, "a result line %r that is no card" % line)
        copies += int(count) if count.isdigit() else 0
    check(copies == 5, "the deck holds %d copies, not 5" % copies)

    # With limits set, Deck, Build Several Decks opens its dialog too.
    open_from_menu(app, main_window, "Build Several Decks\u2026", "Build Several Decks")


if __name__ == "__main__":
    sys.exit(main())
