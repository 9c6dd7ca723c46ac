#!/usr/bin/python3
"""Finds the client's controls through the accessibility tree (AT-SPI), by
name and role, as assistive tools do; the end-to-end tests drive the client
with it instead of fixed screen coordinates.

  atspi_driver.py find NAME [ROLE]   prints "x y w h" (screen) of the first showing match
  atspi_driver.py press NAME [ROLE]  does the match's first action (a button's press)
    --within X0 Y0 X1 Y1 keeps to controls inside that screen rectangle; --or NAME
    (repeatable) lets another name match too
  atspi_driver.py focus NAME [ROLE]  gives the match the keyboard focus (an edit, before typing)
  atspi_driver.py focused NAME [ROLE] waits until the match holds the keyboard focus (its window
                                     is active: typed keys reach it)
  atspi_driver.py gone NAME [ROLE]   waits until no showing match is left
  atspi_driver.py await NAME [ROLE]  waits for a pop-up (a menu) to show a match: pop-ups are
                                     not children of the application, so it listens to the
                                     client's events; it prints "listening" once it listens,
                                     and "found" when the match showed
  atspi_driver.py value NAME [ROLE]  prints the match's current value (a slider's position), else its text
  atspi_driver.py dump               prints the client's tree (for a failure report)

Every command waits up to --timeout seconds (default 30) and exits 1 when it
fails. The application is the one named by --app (default ZevoClient).
"""
import argparse
import sys
import time

try:
    import pyatspi
except ImportError:
    sys.exit("pyatspi is missing: install the Debian package python3-pyatspi")


def applications(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            # New pop-ups (menus, message boxes) do not always reach the
            # cache: every look starts from the application itself.
            app.clearCache()
            yield app


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def inside(node, within):
    """Whether the node lies in the screen rectangle x0 y0 x1 y1 (any place
    without one): wholly from top to bottom, and from its left edge on, since a
    row of a view that scrolls sideways may run on past the rectangle's right."""
    if within is None:
        return True
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x0, y0, x1, y1 = within
    return x0 <= box.x < x1 and y0 <= box.y and box.y + box.height <= y1


def matches(app_name, name, role, within=None, also=()):
    """Every showing node called `name` or one of `also` (with role `role` when
    given, inside `within` when given)."""
    found = []
    names = {name, *also}

    def walk(node, depth):
        if node is None or depth > 40:
            return
        # Nothing below a hidden control shows: its subtree is passed over
        # (the application itself is no control and has no such state).
        if depth > 0 and not showing(node):
            return
        try:
            if (node.name in names and (role is None or node.getRoleName() == role)
                    and inside(node, within)):
                found.append(node)
            count = node.childCount
        except Exception:
            return
        # Big tables and trees: only what is shown matters.
        for i in range(min(count, 2000)):
            try:
                walk(node.getChildAtIndex(i), depth + 1)
            except Exception:
                pass

    for app in applications(app_name):
        walk(app, 0)
    return found


def focused(node):
    try:
        node.clearCache()  # the focus moves after the first look: its state is read afresh
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def dump(app_name):
    def walk(node, depth):
        if node is None or depth > 40:
            return
        try:
            mark = "" if showing(node) else " (hidden)"
            print("  " * depth + "%s %r%s" % (node.getRoleName(), node.name, mark))
            for i in range(min(node.childCount, 200)):
                walk(node.getChildAtIndex(i), depth + 1)
        except Exception as error:
            print("  " * depth + "? %s" % error)

    for app in applications(app_name):
        walk(app, 0)


def in_subtree(node, name, role, depth=0):
    if node is None or depth > 6:
        return False
    try:
        if node.name == name and (role is None or node.getRoleName() == role):
            return True
        return any(in_subtree(node.getChildAtIndex(i), name, role, depth + 1) for i in range(min(node.childCount, 100)))
    except Exception:
        return False


def await_popup(app_name, name, role, timeout):
    from gi.repository import GLib

    found = []

    def on_event(event):
        source = event.source
        try:
            if source is None or source.getApplication().name != app_name:
                return
            # The menu item itself, or the menu that holds it.
            if in_subtree(source, name, role) or in_subtree(source.parent, name, role, 4):
                found.append(True)
                pyatspi.Registry.stop()
        except Exception:
            pass

    events = ["object:state-changed:showing", "object:state-changed:focused", "object:children-changed",
              "window:create", "window:activate", "focus:"]
    pyatspi.Registry.registerEventListener(on_event, *events)
    GLib.timeout_add(int(timeout * 1000), lambda: pyatspi.Registry.stop() or False)
    print("listening", flush=True)
    pyatspi.Registry.start()
    if found:
        print("found", flush=True)
        return 0
    print("no pop-up showed %s %r" % (role or "a control", name), file=sys.stderr)
    return 1


def press(node):
    """Does the node's first action; False when it has none (yet)."""
    try:
        action = node.queryAction()
        return action.nActions > 0 and bool(action.doAction(0))
    except Exception:
        return False


def until(timeout, step):
    end = time.monotonic() + timeout
    while True:
        result = step()
        if result:
            return result
        if time.monotonic() > end:
            return None
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["find", "press", "focus", "focused", "gone", "await", "value", "dump"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("role", nargs="?")
    parser.add_argument("--app", default="ZevoClient")
    parser.add_argument("--timeout", type=float, default=30)
    parser.add_argument("--within", nargs=4, type=int, metavar=("X0", "Y0", "X1", "Y1"),
                        help="only controls wholly inside this screen rectangle")
    parser.add_argument("--or", dest="also", action="append", default=[], metavar="NAME",
                        help="another name that matches too (a button renamed by its state)")
    args = parser.parse_args()

    if args.command == "dump":
        dump(args.app)
        return 0
    if args.command == "await":
        return await_popup(args.app, args.name, args.role, args.timeout)
    if args.command == "gone":
        return 0 if until(args.timeout, lambda: not matches(args.app, args.name, args.role)) else 1

    if args.command == "focused":
        if until(args.timeout, lambda: [n for n in matches(args.app, args.name, args.role) if focused(n)]):
            return 0
        print("no %s named %r holds the focus" % (args.role or "control", args.name), file=sys.stderr)
        return 1

    if args.command == "press":
        # A dialog's button can show before the toolkit has given it its
        # action interface: look again until one of the matches can be pressed.
        pressed = until(args.timeout, lambda: any(press(n) for n in
                                                  matches(args.app, args.name, args.role, args.within, args.also)))
        if pressed:
            return 0
        print("no showing %s named %r could be pressed" % (args.role or "control", args.name), file=sys.stderr)
        return 1

    # A match can go away between the look that found it and the read of its
    # box or value (a button the window replaces as its state changes, seen on
    # a busy machine): such a read fails and the look starts again.
    # The read's result comes in a tuple, so an empty text is still a result.
    def first_read(read):
        for node in matches(args.app, args.name, args.role, args.within, args.also):
            try:
                result = read(node)
            except Exception:
                continue
            if result is not None:
                return (result,)
        return None

    def box_of(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        width = box.width
        if args.within:  # the part that shows, where a click lands
            width = min(box.x + box.width, args.within[2]) - box.x
        return "%d %d %d %d" % (box.x, box.y, width, box.height)

    def value_of(node):
        try:
            return str(node.queryValue().currentValue)
        except NotImplementedError:
            text = node.queryText()
            return text.getText(0, text.characterCount)

    def take_focus(node):
        return "focused" if node.queryComponent().grabFocus() else None

    read = {"find": box_of, "value": value_of, "focus": take_focus}[args.command]
    result = until(args.timeout, lambda: first_read(read))
    if result is None:
        print("no showing %s named %r" % (args.role or "control", args.name), file=sys.stderr)
        return 1
    if args.command != "focus":
        print(result[0])
    return 0

if __name__ == "__main__":
    sys.exit(main())
