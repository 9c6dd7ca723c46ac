#!/usr/bin/python3
"""Checks one shown window of a program through the accessibility tree
(AT-SPI), as assistive tools see it on the X server:

  tour_check.py --pid PID --box X Y W H

The window is the program's top-level window of that size (within 4 pixels)
nearest to that place. Every control below it must show (a visible
control has a box on the screen), lie inside the window (what shows of a
tree's or table's cell, which may run past its view where the view scrolls
sideways), not overlap a sibling, and, where a user can act on it, carry an
accessible name. Each
fault is printed as "control<TAB>fault"; the exit status is 1 when there is
one, 2 when the window cannot be read.
"""
import argparse
import sys

try:
    import pyatspi
except ImportError:
    print("pyatspi is missing: install the Debian package python3-pyatspi")
    sys.exit(2)

# Roles of controls a user acts on: each needs a name.
ACTIONABLE = {"push button", "toggle button", "check box", "radio button", "combo box", "text", "password text",
              "entry", "spin button", "slider", "page tab", "list", "list box", "table", "tree", "tree table",
              "menu item", "check menu item", "radio menu item", "date editor"}
# Roles of boxes that hold other controls: one of these around a sibling is no overlap.
CONTAINERS = {"panel", "filler", "frame", "dialog", "window", "grouping", "page tab list", "page tab",
              "scroll pane", "viewport", "split pane", "layered pane", "internal frame", "section", "unknown",
              }
# Roles of views whose cells scroll within them.
SCROLLED_VIEWS = {"tree", "tree table", "table", "list"}
MAX_CHILDREN = 300


class Box:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h

    def moved(self, dx, dy):
        return Box(self.x + dx, self.y + dy, self.w, self.h)

    def inside(self, other, slack=1):
        return (self.x >= other.x - slack and self.y >= other.y - slack and
                self.x + self.w <= other.x + other.w + slack and self.y + self.h <= other.y + other.h + slack)

    def clip(self, other):
        """What of the box shows inside the other one (a cell of a view scrolled sideways)."""
        x, y = max(self.x, other.x), max(self.y, other.y)
        w, h = self.overlap(other)
        return Box(x, y, w, h)

    def overlap(self, other):
        w = min(self.x + self.w, other.x + other.w) - max(self.x, other.x)
        h = min(self.y + self.h, other.y + other.h) - max(self.y, other.y)
        return max(w, 0), max(h, 0)

    def __str__(self):
        return "%d,%d %dx%d" % (self.x, self.y, self.w, self.h)


def extents(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return Box(e.x, e.y, e.width, e.height)
    except Exception:
        return None


def state_of(node):
    try:
        return node.getState()
    except Exception:
        return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                app.clearCache()
                return app
        except Exception:
            pass
    return None


def window_at(app, box):
    best, best_score = None, None
    for i in range(min(app.childCount, MAX_CHILDREN)):
        node = app.getChildAtIndex(i)
        state = state_of(node)
        if node is None or state is None or not state.contains(pyatspi.STATE_SHOWING):
            continue
        e = extents(node)
        if e is None:
            continue
        if abs(e.w - box.w) > 4 or abs(e.h - box.h) > 4:
            continue
        score = abs(e.x - box.x) + abs(e.y - box.y)
        if best_score is None or score < best_score:
            best, best_score = node, score
    return best


def label(node, box):
    try:
        role, name = node.getRoleName(), node.name
    except Exception:
        role, name = "?", ""
    return "%s %r at %s" % (role, name, box)


def collect(node, depth=0):
    """The showing controls below the node as (node, role, box, children)."""
    found = []
    if depth > 30:
        return found
    try:
        count = min(node.childCount, MAX_CHILDREN)
    except Exception:
        return found
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        state = state_of(child)
        if child is None or state is None:
            continue
        visible = state.contains(pyatspi.STATE_VISIBLE)
        showing = state.contains(pyatspi.STATE_SHOWING)
        if not visible and not showing:
            continue
        try:
            role = child.getRoleName()
        except Exception:
            role = "?"
        found.append({"node": child, "role": role, "box": extents(child), "showing": showing,
                      "name": (child.name or "").strip(), "children": collect(child, depth + 1) if showing else []})
    return found


def holds(outer, inner):
    """Whether `outer` is a frame around `inner`: a container, or an unnamed
    label drawn as a group's frame."""
    frame = outer["role"] in CONTAINERS or (outer["role"] == "label" and not outer["name"])
    return frame and inner["box"].inside(outer["box"], 0)


def walk(items):
    for item in items:
        yield item
        yield from walk(item["children"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--box", type=int, nargs=4, required=True)
    args = parser.parse_args()
    box = Box(*args.box)

    app = application(args.pid)
    if app is None:
        print("the program is not in the accessibility tree")
        return 2
    window = window_at(app, box)
    if window is None:
        print("no showing window of the program at %s" % box)
        return 2
    items = collect(window)

    # A frameless window may report its controls' boxes relative to itself:
    # the way that puts more of them inside the window is the one it uses.
    every = [i for i in walk(items) if i["box"] is not None and i["box"].w > 0 and i["box"].h > 0]
    absolute = sum(1 for i in every if i["box"].inside(box))
    relative = sum(1 for i in every if i["box"].moved(box.x, box.y).inside(box))
    shift = (box.x, box.y) if relative > absolute else (0, 0)
    for i in walk(items):
        if i["box"] is not None:
            i["box"] = i["box"].moved(*shift)

    faults = []

    def fault(item, text):
        faults.append("%s\t%s" % (label(item["node"], item["box"]), text))

    def check(siblings, view=None):
        shown = [i for i in siblings if i["showing"] and i["box"] is not None and i["box"].w > 0 and i["box"].h > 0]
        for item in siblings:
            if item not in shown:
                fault(item, "visible but not showing (no box on the screen)")
                continue
            # A tree's or table's cell runs past the view where the view scrolls: what shows is inside it.
            if not (item["box"].clip(view) if view else item["box"]).inside(box):
                fault(item, "outside its window (%s)" % box)
            if item["role"] in ACTIONABLE and not item["name"]:
                fault(item, "no accessible name")
            check(item["children"], item["box"] if item["role"] in SCROLLED_VIEWS else None)
        for a in range(len(shown)):
            for b in range(a + 1, len(shown)):
                first, second = shown[a], shown[b]
                w, h = first["box"].overlap(second["box"])
                if w <= 1 or h <= 1:
                    continue
                # A box around another (a group frame, a panel) holds it.
                if holds(first, second) or holds(second, first):
                    continue
                fault(first, "overlaps %s by %dx%d" % (label(second["node"], second["box"]), w, h))

    check(items)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
