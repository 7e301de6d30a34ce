#!/usr/bin/python3
"""A new user meeting the map card of the side panel, driven through what a
screen reader finds of the program and through the pointer. Prints one JSON
object a line for the test.

zone_user.py RECORD SHOT_DIR meadow   the stage, a picture of it, then a long
                                      press on Mill House and one on open
                                      ground, choosing each menu's first line
zone_user.py RECORD SHOT_DIR cave     a click on the Old Drake, its card as
                                      the bestiary arrives, then its link
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import frame_wait  # noqa: E402
from reader import call, prop, say, wait_for_app, walk_raw, xdotool  # noqa: E402

RECORD, SHOTS, WHERE = sys.argv[1], sys.argv[2], sys.argv[3]
BUTTON = 43


def search(bus, name, test):
    for r in walk_raw(bus, name):
        if "error" not in r and test(r):
            return r
    return None


def wait_for(bus, name, test, what, seconds=120):
    r = frame_wait.until(lambda: search(bus, name, test), seconds)
    if r is None:
        say(what="missing", name=what)
        sys.exit(3)
    return r


def wait_for_all(bus, name, tests, what, seconds):
    """Rows passing each test, all from one walk of the tree."""
    def all_found():
        rows = [r for r in walk_raw(bus, name) if "error" not in r]
        found = [next((r for r in rows if test(r)), None) for test in tests]
        return found if all(r is not None for r in found) else None
    found = frame_wait.until(all_found, seconds)
    if found is None:
        say(what="missing", name=what)
        sys.exit(3)
    return found


def named(label, role=None):
    return lambda r: r["name"] == label and (role is None or r["role"] == role)


def holding(label):
    return lambda r: label in r["name"]


def long_press(bus, name, x, y):
    """Held until the travel menu shows (half a second of the program's own
    clock, seen by a frame while held), or for a wait of 10 seconds counted
    in frames; answers the menu or None."""
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.3)
    xdotool("mousedown", "1")
    menu = frame_wait.until(lambda: search(bus, name, named("Where you can go")), 10)
    xdotool("mouseup", "1")
    return menu


def click_at(x, y):
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdotool("click", "1")


def centre(r):
    x, y, w, h = r["extents"]
    return x + w // 2, y + h // 2


def still_centre(bus, name, r):
    """The middle of the object once it stands still over two frames: a menu
    that pops up learns its size in its first frame and may move in the
    next, and a walk meets it in either."""
    def extents():
        got = call(bus, name, r["path"], "org.a11y.atspi.Component", "GetExtents", (0,), "(u)")
        return tuple(got["answer"][0]) if "answer" in got else None
    x, y, w, h = frame_wait.still(extents) or r["extents"]
    return x + w // 2, y + h // 2


def stage_saying(bus, name, words, seconds=120):
    """The map's stage once what it holds, as a screen reader hears it in
    its description, has all the words."""
    heard = [""]

    def saying():
        stage = search(bus, name, named("Live map", BUTTON))
        if stage is not None:
            heard[0] = prop(bus, name, stage["path"], "org.a11y.atspi.Accessible", "Description").get("answer", [""])[0]
            if all(w in heard[0] for w in words):
                return stage
        return None
    stage = frame_wait.until(saying, seconds, 0.3)
    if stage is None:
        say(what="missing", name=" ".join(words), heard=heard[0])
        sys.exit(3)
    return stage


def map_in_view(bus, name, window):
    """Wheels the side panel "Around you" until the map card's stage shows
    whole (274 x 320 units; a cut one is shorter): the room, Here and Near
    cards stand above it."""
    wait_for(bus, name, named("Around you"), "Around you", 240)
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    for _ in range(40):
        stage = search(bus, name, named("Live map", BUTTON))
        if stage is not None:
            _, _, w, h = stage["extents"]
            if h * 274 >= w * 320 - 2 * 274:
                return
        # Over the panel's top, away from the map, whose wheel zooms.
        xdotool("mousemove", str(int(geometry["X"]) + int(geometry["WIDTH"]) - 80), str(int(geometry["Y"]) + 60))
        xdotool("click", "5")
        frame_wait.frames(2)
    say(what="missing", name="the whole map card")
    sys.exit(3)


def travel(bus, name, x, y, line, stage_at):
    """A long press at (x, y) on the stage that stood at stage_at when the
    points were read, then the menu's line of that name. The side panel may
    have moved the card since (its other cards fill as the world speaks), so
    the press follows the stage; a press a slow frame missed is made again."""
    menu = None
    for _ in range(3):
        stage = search(bus, name, named("Live map", BUTTON))
        dx, dy = (stage["extents"][0] - stage_at[0], stage["extents"][1] - stage_at[1]) if stage else (0, 0)
        menu = long_press(bus, name, x + dx, y + dy)
        if menu is not None:
            break
    if menu is None:
        say(what="missing", name="Where you can go")
        sys.exit(3)
    choice = wait_for(bus, name, named(line, BUTTON), line, 30)
    click_at(*still_centre(bus, name, choice))
    frame_wait.until(lambda: search(bus, name, named("Where you can go")) is None, 30)
    return menu


def meadow(bus, name, window):
    map_in_view(bus, name, window)
    stage = stage_saying(bus, name, ["You", "Mill House"])
    # The frame that told it is on the screen once the next is drawn.
    frame_wait.frames(6)
    subprocess.run("xwd -silent -id %s > '%s/meadow.xwd'" % (window, SHOTS), shell=True, timeout=60)
    # Where the stage stood when the picture the points come from was taken.
    shot_stage = search(bus, name, named("Live map", BUTTON)) or stage
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    say(what="stage", extents=shot_stage["extents"], window=[int(geometry["X"]), int(geometry["Y"])])
    # The test says where the place's dot and an open spot are on the screen.
    point = SHOTS + "/points"
    end = time.time() + 60
    while not os.path.exists(point) and time.time() < end:
        time.sleep(0.1)
    with open(point) as f:
        mx, my, ox, oy = [int(round(float(v))) for v in f.read().split()]
    travel(bus, name, mx, my, "Travel to Mill House", shot_stage["extents"])
    say(what="mill")
    travel(bus, name, ox, oy, "Travel here", shot_stage["extents"])
    say(what="here", x=ox, y=oy)


def cave(bus, name, window):
    map_in_view(bus, name, window)
    stage = stage_saying(bus, name, ["Old Drake"])
    say(what="stage", extents=stage["extents"])
    point = SHOTS + "/drake"
    end = time.time() + 60
    while not os.path.exists(point) and time.time() < end:
        time.sleep(0.1)
    with open(point) as f:
        x, y = [int(round(float(v))) for v in f.read().split()]
    # The side panel may have moved the card since the stage was reported
    # (its other cards fill as the world speaks): the click follows the
    # stage once it stands still over two frames.
    def stage_at():
        # A walk that misses the stage counts as not yet: it may go between
        # two calls of a walk.
        return tuple(search(bus, name, named("Live map", BUTTON))["extents"])
    now = frame_wait.still(stage_at) or stage["extents"]
    click_at(x + now[0] - stage["extents"][0], y + now[1] - stage["extents"][1])
    # The world holds the bestiary back: meanwhile the card says so, under
    # what the map knows of the creature. One walk of a busy machine's tree
    # can take seconds, so both are read from the same walk.
    _, sub_row = wait_for_all(bus, name, [named("Reading the bestiary\u2026"), holding("health now")],
                              "Reading the bestiary, health now", 30)
    reading, sub = True, sub_row["name"]
    # The world holds the bestiary back until the waiting card was read (or
    # the program's patience for an answer nearly ran out).
    with open(SHOTS + "/bestiary.gate", "w"):
        pass
    page = wait_for(bus, name, holding("gold of three kingdoms"), "the drake's page", 60)["name"]
    words = ("Health", "Experience", "Gold", "900", "5000", "300-400", "Fights with Fire Breath, Tail Sweep.",
             "DROPS", "Drake Scale", "Smoke Glass", "Cinder Key", "Ash Pearl")
    found = {w: False for w in words}
    sub_after = wait_for(bus, name, holding("dragon"), "the bestiary's sub-line", 30)["name"]
    # The card holds more than 0.7 of the map's height: read it, then wheel
    # it down over its header and read the rest.
    header = search(bus, name, named("Old Drake"))
    for turn in range(6):
        names = [r.get("name") for r in walk_raw(bus, name) if "error" not in r]
        for w in words:
            found[w] = found[w] or w in names
        if header is not None:
            hx, hy = centre(header)
            xdotool("mousemove", str(hx), str(hy))
            for _ in range(2):
                xdotool("click", "5")
            frame_wait.frames(3)
    link = wait_for(bus, name, named("Read it in the bestiary", BUTTON), "Read it in the bestiary", 30)
    done = call(bus, name, link["path"], "org.a11y.atspi.Action", "DoAction", (0,), "(i)")
    say(what="card", sub=sub, reading=reading, page=page, found=found, sub_after=sub_after, link=str(done))


def main():
    bus, app, name = wait_for_app(300)
    window = xdotool("search", "--sync", "--name", "^Yorvane").split()[0]
    xdotool("windowfocus", "--sync", window)
    (meadow if WHERE == "meadow" else cave)(bus, name, window)
    say(what="end")


if __name__ == "__main__":
    main()
