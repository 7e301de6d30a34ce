#!/usr/bin/python3
"""A new user opening the live map, driven through what a screen reader
finds of the program and through the pointer and keys: the game menu's
"Live map", the window's chips and status line, the world chip, a click on
the meadow, "Zoom out" back to the world and "Zoom in" past the close-zoom
threshold, then Escape. Prints one JSON object a line for the test.

map_user.py RECORD SHOT_DIR   the world's record file and where shots go
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import frame_wait  # noqa: E402
from reader import call, say, wait_for_app, walk_raw, xdotool  # noqa: E402

RECORD, SHOTS = sys.argv[1], sys.argv[2]
BUTTON = 43


def record_lines():
    with open(RECORD, encoding="utf-8") as f:
        return sum(1 for _ in f)


def area_requests():
    """The paths of the host's area requests in the world's record."""
    paths = []
    with open(RECORD, encoding="utf-8") as f:
        for line in f:
            try:
                r = json.loads(line)
            except ValueError:  # a line still being written
                continue
            if r.get("event") == "http" and "/api/map/area?" in r.get("path", ""):
                paths.append(r["path"])
    return paths


def search(bus, name, test):
    for r in walk_raw(bus, name):
        if "error" not in r and test(r):
            return r
    return None


def wait_for(bus, name, label, role=None, seconds=90):
    r = frame_wait.until(lambda: search(bus, name, lambda r: r["name"] == label and (role is None or r["role"] == role)),
                         seconds, 0.3)
    if r is None:
        say(what="missing", name=label)
        sys.exit(3)
    return r


def menu_line(bus, name, label):
    """The game menu's line of that name, found beside the menu's other
    lines: the side panel's map is also named "Live map", and the tree can
    tell of it before the frame that opens the menu."""
    records = [r for r in walk_raw(bus, name) if "error" not in r]
    paths = {r["path"]: r for r in records}
    for r in records:
        if any(c in paths and paths[c]["name"] == "Warp home (stuck?)" for c in r["children"]):
            return next((paths[c] for c in r["children"] if c in paths and paths[c]["name"] == label), None)
    return None


def wait_gone(bus, name, label, seconds=30):
    return frame_wait.until(lambda: search(bus, name, lambda r: r["name"] == label) is None, seconds, 0.3) is not None


def click_at(x, y):
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdotool("click", "1")
    # A frame reads the click before the next press, which it would
    # otherwise meet in the same frame.
    frame_wait.frames(2)


def click(bus, name, r):
    """A click at the middle of the object once it stands still over two
    frames: a window that opens learns its size in its first frame and may
    move in the next, and a walk meets it in either."""
    def extents():
        got = call(bus, name, r["path"], "org.a11y.atspi.Component", "GetExtents", (0,), "(u)")
        return tuple(got["answer"][0]) if "answer" in got else None
    x, y, w, h = frame_wait.still(extents) or r["extents"]
    click_at(x + w // 2, y + h // 2)


def text_with(bus, name, words, seconds=60):
    """The first name holding the words, waiting for it."""
    r = frame_wait.until(lambda: search(bus, name, lambda r: words in r["name"]), seconds, 0.3)
    return r["name"] if r is not None else ""


def main():
    bus, app, name = wait_for_app(300)
    window = xdotool("search", "--sync", "--name", "^Yorvane").split()[0]
    xdotool("windowfocus", "--sync", window)
    # The game menu, then its "Live map" line.
    # Escape toggles the menu: once, then a while to show it, before again.
    line = None
    for _ in range(6):
        xdotool("key", "--window", window, "Escape")
        line = frame_wait.until(lambda: menu_line(bus, name, "Live map"), 20, 0.3)
        if line is not None:
            break
    if line is None:
        say(what="missing", name="Live map")
        sys.exit(3)
    click(bus, name, line)
    chips = {}
    for chip in ("Yorvane", "Continents \u25be", "Show \u25be"):
        chips[chip] = wait_for(bus, name, chip, BUTTON) is not None
    status = text_with(bus, name, "walking the world")
    say(what="opened", chips=chips, status=status)

    click(bus, name, wait_for(bus, name, "Yorvane", BUTTON))
    globe = wait_for(bus, name, "The world", BUTTON)
    # The frame that tells of the globe is on the screen once the next is drawn.
    frame_wait.frames(6)
    subprocess.run("xwd -silent -id %s > '%s/world.xwd'" % (window, SHOTS), shell=True, timeout=60)
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    say(what="world", extents=globe["extents"], window=[int(geometry["X"]), int(geometry["Y"])])

    # A click on the meadow (the test works out where it is on the canvas
    # and leaves the point in a file), then back out at the fitted size.
    point = SHOTS + "/meadow"
    end = time.time() + 60
    while not os.path.exists(point) and time.time() < end:
        time.sleep(0.1)
    with open(point) as f:
        x, y = [int(round(float(v))) for v in f.read().split()]
    click_at(x, y)
    gone = wait_gone(bus, name, "The world")
    stage = search(bus, name, lambda r: r["name"] == "Live map" and r["role"] == BUTTON)
    say(what="zone", opened=gone and stage is not None)
    click(bus, name, wait_for(bus, name, "Zoom out", BUTTON))
    wait_for(bus, name, "The world", BUTTON)
    # Time for an area request that should not be made to reach the record.
    frame_wait.frames(12)
    say(what="back", lines=record_lines())
    for _ in range(2):
        click(bus, name, wait_for(bus, name, "Zoom in", BUTTON))
    # The close zoom asks for the cells in view, the mire's among them; a
    # few frames more would show a cell asked twice.
    frame_wait.until(lambda: any("zone=mire&" in p for p in area_requests()) and len(set(area_requests())) >= 8, 30)
    frame_wait.frames(6)
    say(what="zoomed", lines=record_lines())
    xdotool("key", "--window", window, "Escape")
    say(what="closed", gone=wait_gone(bus, name, "Continents \u25be"))
    say(what="end")


if __name__ == "__main__":
    main()
