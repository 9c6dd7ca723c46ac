#!/usr/bin/python3
"""Presses a button of a running application through AT-SPI, found by its
accessible name, as an assistive tool would.

  atspi_press.py [--within X0 Y0 X1 Y1] [--timeout S] NAME [NAME...]

The button must be showing and, with --within, lie inside that screen
rectangle. Any of the names matches (a button renamed by its state, for
example). Exits 0 after the press, 1 when no such button appeared in time.
"""
import argparse
import sys
import time

import pyatspi


def candidates(names, within):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        found = []
        stack = [app]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            try:
                if matches(node, names, within):
                    found.append(node)
                stack.extend(node[i] for i in range(node.childCount))
            except Exception:  # a node that went away while we looked
                continue
        yield from found


def matches(node, names, within):
    if node.getRole() != pyatspi.ROLE_PUSH_BUTTON or node.name not in names:
        return False
    if not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    if within is None:
        return True
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x0, y0, x1, y1 = within
    return x0 <= x and y0 <= y and x + w <= x1 and y + h <= y1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--within", nargs=4, type=int)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("names", nargs="+")
    args = parser.parse_args()
    deadline = time.monotonic() + args.timeout
    while time.monotonic() < deadline:
        for button in candidates(set(args.names), args.within):
            action = button.queryAction()
            for i in range(action.nActions):
                if action.getName(i) in ("Press", "press", "click"):
                    action.doAction(i)
                    print("pressed", button.name)
                    return 0
        time.sleep(0.2)
    print("no showing button named %s; seen: %s" % (" or ".join(args.names), seen_buttons()), file=sys.stderr)
    return 1


def seen_buttons():
    """Applications and their push buttons (name, showing, extents), for the failure message."""
    lines = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        buttons = []
        hidden = 0
        stack = [app]
        while stack:
            node = stack.pop()
            try:
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    if node.getState().contains(pyatspi.STATE_SHOWING):
                        extents = tuple(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
                        buttons.append("%r@%s" % (node.name, extents))
                    else:
                        hidden += 1
                stack.extend(node[i] for i in range(node.childCount))
            except Exception:
                continue
        lines.append("%s: %s and %d hidden" % (app.name, ", ".join(buttons), hidden))
    return "; ".join(lines) or "no application"


if __name__ == "__main__":
    sys.exit(main())
