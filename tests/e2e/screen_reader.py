#!/usr/bin/python3
"""The window as a screen reader meets it: a real AT-SPI client (pyatspi, as Orca uses) on the
session's accessibility bus, driving the program with xdotool and listening to what it says.

Usage: screen_reader.py CASE   (the program runs already; DISPLAY and the session bus are set)
Exits 0 when the case holds; prints what it saw otherwise."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

EVENTS = []


def on_event(event):
    try:
        name = event.source.name
        role = event.source.getRole()
    except Exception:  # the object may be gone by the time we ask
        name, role = None, None
    EVENTS.append((event.type, event.detail1, role, name))


def pump(seconds):
    """Lets events arrive for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.1)
        found = predicate()
        if found:
            return found
    fail(f"{what} did not come; events seen: {EVENTS[-15:]}")


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "pickora":
            return app
    return None


def find(root, predicate, skip_tables=True):
    """The first object under root (depth first) that the predicate accepts. A table's cells are
    not walked: a client that walked them all would make one object per result."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if predicate(node):
                return node
            if skip_tables and node.getRole() == pyatspi.ROLE_TABLE:
                continue
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
        except Exception:
            continue
    return None


def named(role, name):
    return lambda node: node.getRole() == role and node.name == name


def states(node):
    return node.getState()


def focus_events(role):
    return [e for e in EVENTS if e[0].startswith("object:state-changed:focused") and e[1] == 1 and e[2] == role]


def check_search_and_tabs(app):
    search = wait_for(
        "the search field 'Search emoji'",
        lambda: find(app, lambda n: n.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT) and n.name == "Search emoji"),
    )
    if not states(search).contains(pyatspi.STATE_FOCUSED):
        fail("the search field is named but does not have the focus")
    tabs = find(app, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
    if tabs is None:
        fail("no page tab list")
    page_tabs = []
    for i in range(tabs.childCount):
        child = tabs.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_PAGE_TAB:
            page_tabs.append(child)
    names = [t.name for t in page_tabs]
    if len(page_tabs) != 3 or any(not n for n in names):
        fail(f"the tab list holds {names}, not three named tabs")
    selected = [t.name for t in page_tabs if states(t).contains(pyatspi.STATE_SELECTED)]
    if selected != [page_tabs[0].name]:
        fail(f"selected tabs {selected}, expected only the first, {page_tabs[0].name}")
    return search


def check_pizza(app, cli):
    type_text("pizza")
    table = wait_for("the emoji table", lambda: find(app, named(pyatspi.ROLE_TABLE, "Emoji")))
    expected = len([line for line in subprocess.run([cli, "emoji", "pizza"], capture_output=True, text=True,
                                                    check=True).stdout.splitlines() if line.strip()])
    wait_for(f"{expected} cells in the table", lambda: table.childCount == expected)
    table_iface = table.queryTable()
    if table_iface.nRows * table_iface.nColumns < expected or table_iface.nColumns < 1:
        fail(f"the table has {table_iface.nRows} rows of {table_iface.nColumns} for {expected} results")
    key("Down")
    cell = wait_for(
        "a focused cell naming pizza",
        lambda: next((e for e in focus_events(pyatspi.ROLE_TABLE_CELL) if e[3] and "pizza" in e[3]), None),
    )
    if "\U0001F355" not in cell[3]:
        fail(f"the focused cell is called {cell[3]!r}, without the emoji")
    # The cell in the table says so too, and knows its place.
    first = table.getChildAtIndex(0)
    if not states(first).contains(pyatspi.STATE_FOCUSED) or not states(first).contains(pyatspi.STATE_SELECTED):
        fail("the first cell is not marked focused and selected")
    if table_iface.getRowAtIndex(0) != 0 or table_iface.getColumnAtIndex(0) != 0:
        fail("the first cell is not at row 0, column 0")
    # Moving on speaks the next cell.
    before = len(focus_events(pyatspi.ROLE_TABLE_CELL))
    key("Right")
    wait_for("the next cell's focus", lambda: len(focus_events(pyatspi.ROLE_TABLE_CELL)) > before)
    key("Left")
    # A pick that keeps the window says what it copied.
    key("ctrl+Return")
    wait_for(
        "the notice of the pick",
        lambda: next((e for e in EVENTS if e[0].startswith("object:state-changed:showing") and e[1] == 1
                      and e[2] == pyatspi.ROLE_NOTIFICATION and e[3] and "Copied" in e[3] and "\U0001F355" in e[3]), None),
    )


def check_nothing_found(app):
    type_text("qqqzzzxxq")
    wait_for(
        "'No emoji found' said",
        lambda: next((e for e in EVENTS if e[0].startswith("object:state-changed:showing") and e[1] == 1
                      and e[2] == pyatspi.ROLE_NOTIFICATION and e[3] == "No emoji found"), None),
    )


def check_settings_switch(app):
    key("ctrl+comma")
    switch = wait_for("the 'Show recent picks' switch",
                      lambda: find(app, named(pyatspi.ROLE_CHECK_BOX, "Show recent picks")))
    was = states(switch).contains(pyatspi.STATE_CHECKED)
    action = switch.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    toggle = next((i for i, n in enumerate(names) if n in ("Toggle", "Press")), None)
    if toggle is None:
        fail(f"the switch offers no toggle among {names}")
    action.doAction(toggle)
    wait_for("the switch's checked state to flip",
             lambda: states(switch).contains(pyatspi.STATE_CHECKED) != was)
    wait_for("the change to be announced",
             lambda: any(e[0].startswith("object:state-changed:checked") and e[3] == "Show recent picks"
                         for e in EVENTS))
    # The skin tone row tells its value.
    tone = find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Skin tone")
    if tone is None or not tone.description:
        fail("the skin tone row does not tell its value")


def main():
    case, cli = sys.argv[1], sys.argv[2]
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                           "object:state-changed:showing", "object:state-changed:checked",
                                           "object:state-changed:selected")
    app = wait_for("the program on the accessibility bus", application, seconds=20)
    check_search_and_tabs(app)
    if case == "search-and-pick":
        check_pizza(app, cli)
    elif case == "nothing-found":
        check_nothing_found(app)
    elif case == "settings":
        check_settings_switch(app)
    else:
        fail(f"unknown case {case}")
    print(f"screen reader: {case} held")


if __name__ == "__main__":
    main()
