#!/usr/bin/python3
"""The window as a screen reader sees it, through AT-SPI alone.

Starts mervick with a selection on its command line and walks the accessible
tree of the main window and of every dialog: each control that takes the
focus must have a name of its own, and the measuring labels must not show.
Tab goes through each window as a screen reader hears it: the name of each
control that takes the focus, in order, and each Refine dialog opens on its
first control. A screen reader's Increase on a limit, on a range and on the
number of decks changes it by one. Then builds a deck the way a
screen-reader user would: two limits set through the value interface, Build
Deck pressed through its action, the Results list read item by item.

Run under dbus-run-session and a virtual X server with OWN_FOLDER as
XDG_RUNTIME_DIR and HOME inside it (see run_atspi_test.sh): the
accessibility bus must be the test's own, its socket in that folder.
Usage: atspi_test.py MERVICK SELECTION OWN_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

HIDDEN_MEASURES = ("CardListName", "ResultListName")
TAB = 0xff09  # the X key symbol

# What Tab reaches, in order, once the starter selection is loaded and before
# any limit is set (Build Deck and Save Deck are off until then).
MAIN_WINDOW_TABS = [
    "Close", "Load Selection", "Headquarters", "Assets limit", "Bases limit",
    "Enhancements limit", "Interventions limit", "Programs limit", "Refine assets",
    "Refine bases", "Refine enhancements", "Refine interventions", "Refine programs",
    "Refine general limits"]
# Controls and the captions a screen reader reads as their labels (Qt adds
# the group box a control sits in).
LABELS = {
    "main window": [("Headquarters", "combo box", ["HQ:"]),
                    ("Bases limit", "spin button", ["Bases:"]),
                    ("Total", "text", ["Total:"])],
    "Refine Asset Limits": [("Minimum HP", "spin button", ["Statistics", "HP:", "Min:"]),
                            ("Maximum HP", "spin button", ["Statistics", "Max:"])],
    "Refine General Limits": [("Maximum rarity", "combo box", ["General", "Maximum Rarity:"])],
}
# Each Refine dialog opens on its first control; Tab goes down the controls,
# then along the button row.
BUTTON_ROW = ["Defaults", "Ok", "Cancel"]
DIALOG_TABS = {
    "Refine Asset Limits": [
        "Minimum HP", "Maximum HP", "Minimum firepower", "Maximum firepower", "Minimum armor",
        "Maximum armor", "Minimum stealth", "Maximum stealth", "Minimum perception",
        "Maximum perception", "Minimum cyber affinity", "Maximum cyber affinity",
        "Allow military assets", "Allow covert assets", "Allow cyberops assets"] + BUTTON_ROW,
    "Refine Base Limits": [
        "Minimum HP", "Maximum HP", "Allow military producing bases",
        "Allow covert producing bases", "Allow cyberops producing bases",
        "Allow non-resource producing bases"] + BUTTON_ROW,
    "Refine Enhancement Limits": [
        "Allow military enhancements", "Allow covert enhancements",
        "Allow cyberops enhancements"] + BUTTON_ROW,
    "Refine Intervention Limits": [
        "Allow military interventions", "Allow covert interventions",
        "Allow cyberops interventions"] + BUTTON_ROW,
    "Refine Program Limits": ["Minimum cyber affinity", "Maximum cyber affinity"] + BUTTON_ROW,
    "Refine General Limits": [
        "Maximum rarity", "Allow military in deck", "Allow covert in deck",
        "Allow cyberops in deck"] + BUTTON_ROW,
}

failures = []
focus_events = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump_events()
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
        # A combo box's edit field and list are parts of the box, named
        # after it; the box is what takes the focus.
        if node.parent is not None and node.parent.getRoleName() == "combo box":
            check(node.name.startswith(node.parent.name),
                  "%s: the %s of %r is named %r" % (title, role, node.parent.name, node.name))
            continue
        controls += 1
        what = "%s: a %s" % (title, role)
        if check(node.name.strip() != "", what + " has no name"):
            check(node.name not in seen,
                  "%s named %r, like a %s" % (what, node.name, seen.get(node.name)))
            seen[node.name] = role
    check(controls > 0, title + ": no control takes the focus")
    print("%s: %d controls, every one named: %s" % (title, controls, ", ".join(sorted(seen))))


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(event.source.name)


def tab_through(title, expected):
    """Presses Tab once for each control the window should reach and records
    what a screen reader is told after each: the names of the controls that
    announce the focus. From wherever the focus starts, that must be the
    expected round, each control once and in order."""
    heard = []
    for _ in expected:
        del focus_events[:]
        pyatspi.Registry.generateKeyboardEvent(TAB, None, pyatspi.KEY_SYM)
        wait_for(title + ": a focus after Tab", lambda: focus_events, seconds=5)
        # Let every announcement of the same Tab arrive.
        time.sleep(0.2)
        pump_events()
        heard.append(" / ".join(focus_events))
    rounds = [expected[i:] + expected[:i] for i in range(len(expected))]
    check(heard in rounds, "%s: Tab reaches %s, not %s" % (title, heard, expected))
    print("%s: Tab reaches %s" % (title, ", ".join(heard)))


def check_labels(window, title):
    for name, role, expected in LABELS.get(title, []):
        control = find(window, name, role)
        if not check(control is not None, "%s: no %s %s" % (title, role, name)):
            continue
        labels = sorted(target.name for relation in control.getRelationSet()
                        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                        for target in (relation.getTarget(i)
                                       for i in range(relation.getNTargets())))
        check(labels == sorted(expected),
              "%s: %s is labelled by %s, not %s" % (title, name, labels, expected))


def increase_by_one(control, what):
    """A screen reader's Increase: the value plus the step the control
    reports, or a tenth of its range when it reports none."""
    value = control.queryValue()
    before = value.currentValue
    step = value.minimumIncrement or (value.maximumValue - value.minimumValue) / 10
    value.currentValue = before + step
    after = value.currentValue
    check(after == before + 1, "%s: Increase goes from %s to %s" % (what, before, after))
    print("%s: Increase goes from %s to %s" % (what, before, after))
    value.currentValue = before


def check_own_bus(folder):
    """The accessibility bus listens on a socket inside the test's own folder,
    where nothing else removes it."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                          GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None)
    address = reply.unpack()[0]
    transport, _, keys = address.partition(":")
    options = dict(part.partition("=")[::2] for part in keys.split(","))
    socket = options.get("path", "")
    own = os.path.realpath(folder)
    inside = transport == "unix" and socket != "" and \
        os.path.commonpath([own, os.path.realpath(socket)]) == own
    check(inside, "the accessibility bus %s is not in %s" % (address, folder))
    check(os.path.exists(socket), "the accessibility bus socket %s is missing" % socket)
    print("accessibility bus: " + address)


def dialog(app, title):
    return wait_for("the dialog " + title, lambda: next(
        (w for w in app if w is not None and w.name == title and is_showing(w)), None))


def closed(window):
    return not is_showing(window)


def open_from_menu(app, main_window, item_name, title, close="Cancel", inside=None):
    """Chooses a menu item whose action runs a modal dialog, checks the
    dialog's names, runs `inside` on the dialog when given and closes it with
    its button `close`. The action answers only once the dialog is closed,
    so the call is left to time out."""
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
    if inside is not None:
        inside(window)
    press(find(window, close, "push button"))
    wait_for(title + " to close", lambda: closed(window))


def check_help_links(app):
    """Help, Contents: the help text's links are links to a screen reader,
    named by their text, which Press follows and SetFocus puts the keyboard
    on. (Tab from link to link is the window tests' part: without a window
    manager the keys of this test stay with the main window.)"""
    main_window = next(w for w in app if w is not None and w.name == "Zelvane Mervick")
    pyatspi.setTimeout(500, 500)
    try:
        press(find(main_window, "Contents", "menu item"))
    except GLib.Error:
        pass
    pyatspi.setTimeout(25000, 25000)
    title = "Zelvane Mervick Help"
    window = dialog(app, title)
    links = [node for node in nodes(window) if node.getRoleName() == "link"]
    names = [link.name for link in links]
    check("Deck rules: a copy cap and a deck to start from" in names,
          "help: the contents' links are %s" % names)
    for link in links[:3]:
        action = link.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
        check("Press" in actions, "help: the link %r does %s" % (link.name, actions))
    # The SetFocus a screen reader's link list uses puts the keyboard there.
    if links:
        action = links[1].queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
        if check("SetFocus" in actions, "help: the link %r does %s" % (links[1].name, actions)):
            action.doAction(actions.index("SetFocus"))
            wait_for("help: the focus on " + links[1].name,
                     lambda: states(links[1]).contains(pyatspi.STATE_FOCUSED), seconds=5)
    print("help: %d links, the first %s" % (len(names), ", ".join(names[:3])))


def main():
    program, selection, own = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    check_own_bus(own)
    # The program in a folder of its own, so the remembered deck folder lands
    # in a scratch settings file and not in the build tree.
    folder = tempfile.mkdtemp(prefix="mervick-", dir=own)
    try:
        shutil.copy(program, folder)
        shutil.copy(os.path.join(os.path.dirname(program), "CardStat.Dat"), folder)
        shutil.copy(os.path.join(os.path.dirname(program), "Mervick.hlp"), folder)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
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
    check_labels(main_window, "main window")
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # Without a window manager nothing gives the new window the keyboard
    # focus; xdotool does what the window manager would.
    subprocess.run(["xdotool", "search", "--sync", "--pid", str(window_program.pid), "--name",
                    "^Zelvane Mervick$", "windowfocus", "--sync"], check=True, timeout=20)
    wait_for("the main window's focus", lambda: focus_events)
    tab_through("main window", MAIN_WINDOW_TABS)
    increase_by_one(find(main_window, "Bases limit", "spin button"), "Bases limit")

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
        del focus_events[:]
        press(refine)
        window = dialog(app, title)
        wait_for(title + ": the focus as it opens", lambda: focus_events, seconds=5)
        time.sleep(0.2)
        pump_events()
        check(focus_events[-1] == DIALOG_TABS[title][0],
              "%s opens on %s, not %s" % (title, focus_events[-1], DIALOG_TABS[title][0]))
        check_names(window, title)
        check_labels(window, title)
        tab_through(title, DIALOG_TABS[title])
        if title == "Refine Asset Limits":
            increase_by_one(find(window, "Minimum HP", "spin button"), "Minimum HP")
        press(find(window, "Cancel", "push button"))
        wait_for(title + " to close", lambda: closed(window))

    # Help, About and Deck, Rules.
    open_from_menu(app, main_window, "About", "About Mervick", close="OK")
    check_help_links(app)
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
    open_from_menu(app, main_window, "Build Several Decks\u2026", "Build Several Decks",
                   inside=lambda window: increase_by_one(
                       find(window, "Number of decks", "spin button"), "Number of decks"))


if __name__ == "__main__":
    sys.exit(main())
