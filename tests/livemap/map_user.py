#!/usr/bin/python3
"""A new user opening the live map, driven through what a screen reader
finds of the program and through the pointer and keys: the game menu's
"Live map", the window's chips and status line, the world chip, a click on
the meadow, "Zoom out" back to the world and "Zoom in" past the close-zoom
threshold, then Escape. Prints one JSON object a line for the test.

map_user.py RECORD SHOT_DIR   the world's record file and where shots go
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
from reader import say, wait_for_app, walk_raw, xdotool  # noqa: E402

RECORD, SHOTS = sys.argv[1], sys.argv[2]
BUTTON = 43


def record_lines():
    with open(RECORD, encoding="utf-8") as f:
        return sum(1 for _ in f)


def search(bus, name, test):
    for r in walk_raw(bus, name):
        if "error" not in r and test(r):
            return r
    return None


def wait_for(bus, name, label, role=None, seconds=90):
    end = time.time() + seconds
    while time.time() < end:
        r = search(bus, name, lambda r: r["name"] == label and (role is None or r["role"] == role))
        if r is not None:
            return r
        time.sleep(0.3)
    say(what="missing", name=label)
    sys.exit(3)


def wait_gone(bus, name, label, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        if search(bus, name, lambda r: r["name"] == label) is None:
            return True
        time.sleep(0.3)
    return False


def click_at(x, y):
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdotool("click", "1")
    time.sleep(0.5)


def click(r):
    x, y, w, h = r["extents"]
    click_at(x + w // 2, y + h // 2)


def text_with(bus, name, words, seconds=60):
    """The first name holding the words, waiting for it."""
    end = time.time() + seconds
    while time.time() < end:
        r = search(bus, name, lambda r: words in r["name"])
        if r is not None:
            return r["name"]
        time.sleep(0.3)
    return ""


def main():
    bus, app, name = wait_for_app(300)
    window = xdotool("search", "--sync", "--name", "^Yorvane").split()[0]
    xdotool("windowfocus", "--sync", window)
    # The game menu, then its "Live map" line.
    # Escape toggles the menu: once, then a while to show it, before again.
    line = None
    for _ in range(6):
        xdotool("key", "--window", window, "Escape")
        end = time.time() + 20
        while line is None and time.time() < end:
            line = search(bus, name, lambda r: r["name"] == "Live map")
            time.sleep(0.3)
        if line is not None:
            break
    click(line if line is not None else wait_for(bus, name, "Live map"))
    chips = {}
    for chip in ("Yorvane", "Continents \u25be", "Show \u25be"):
        chips[chip] = wait_for(bus, name, chip, BUTTON) is not None
    status = text_with(bus, name, "walking the world")
    say(what="opened", chips=chips, status=status)

    click(wait_for(bus, name, "Yorvane", BUTTON))
    globe = wait_for(bus, name, "The world", BUTTON)
    time.sleep(2)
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
    click(wait_for(bus, name, "Zoom out", BUTTON))
    wait_for(bus, name, "The world", BUTTON)
    time.sleep(2)
    say(what="back", lines=record_lines())
    for _ in range(2):
        click(wait_for(bus, name, "Zoom in", BUTTON))
    time.sleep(4)
    say(what="zoomed", lines=record_lines())
    xdotool("key", "--window", window, "Escape")
    say(what="closed", gone=wait_gone(bus, name, "Continents \u25be"))
    say(what="end")


if __name__ == "__main__":
    main()
