#!/usr/bin/python3
"""A new user at the terms door, seen as a screen reader sees the program
and driven by pointer and keys as a player drives it (xdotool). Prints one
JSON object a line for the test to check.

door_player.py agree    ticks the box and agrees
door_player.py escape   leaves with Escape
door_player.py back     leaves with Back
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import frame_wait  # noqa: E402
import reader  # noqa: E402
import pyatspi  # noqa: E402

say = reader.say


def wait_for(test, seconds=120):
    """test()'s answer once true; the wait is counted in frames drawn."""
    return frame_wait.until(test, seconds)


def named(app, name, role_name=None):
    return reader.find(app, name, role_name)


def states(o):
    return o.getState()


def click(o):
    """A click at the middle of the object once it stands still over two
    frames; none when it is gone."""
    def extents():
        try:
            return tuple(o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        except Exception:  # gone from the tree
            return None
    place = frame_wait.still(extents)
    if place:
        x, y, w, h = place
        reader.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        reader.xdotool("click", "1")


def gone(bus, name, o, title):
    """True once the object is off the screen. One call on its own path: a
    walk of the whole tree costs a call an object, and once the character is
    in the world the tree is large and every call waits for a frame."""
    answer = reader.prop(bus, name, o.path, "org.a11y.atspi.Accessible", "Name")
    return "error" in answer or answer["answer"][0] != title


def main(way):
    bus, app, name = reader.wait_for_app(300)
    title = "The Oath of the Road"
    window = wait_for(lambda: named(app, title, "dialog"))
    say(what="window", title=window.name if window else None, role=window.getRoleName() if window else None)
    if not window:
        return
    # Each object is looked up once and then asked about directly.
    agree = wait_for(lambda: named(window, "Agree and continue"))
    say(what="agree", enabled=states(agree).contains(pyatspi.STATE_ENABLED))
    if way == "escape" or way == "back":
        if way == "escape":
            xid = reader.xdotool("search", "--name", "^Yorvane").split()[0]
            reader.xdotool("windowfocus", "--sync", xid)
            reader.xdotool("key", "--window", xid, "Escape")
        else:
            click(named(window, "Back"))
        form = wait_for(lambda: named(app, "Enter"))
        say(what="form", shown=form is not None, door=not gone(bus, name, window, title))
        return
    box = wait_for(lambda: named(window, "I have read and agree to these terms."))
    click(box)
    ticked = wait_for(lambda: states(box).contains(pyatspi.STATE_CHECKED))
    say(what="ticked", ticked=bool(ticked))
    enabled = wait_for(lambda: states(agree).contains(pyatspi.STATE_ENABLED))
    say(what="agree", enabled=bool(enabled))
    click(agree)
    say(what="gone", gone=bool(wait_for(lambda: gone(bus, name, window, title))))


if __name__ == "__main__":
    main(sys.argv[1])
    say(what="end")
