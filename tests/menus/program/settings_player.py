#!/usr/bin/python3
"""A player in the world opening the settings from the game menu, seen as a
screen reader sees the program and driven by pointer and keys as a player
drives it (xdotool). Prints one JSON object a line for the test to check.

settings_player.py RECORD

Controls: the map's row, then the key k; Escape back to the menu. Sound &
Voice: the first "How loud" to its top, then "Hear it" on the Voice tab
until the world's RECORD holds its sentence; Back to the menu.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import frame_wait  # noqa: E402
import reader  # noqa: E402

say = reader.say
SENTENCE = "The lamps are lit along the market, and the night is yours."


def wait_for(test, seconds=120, every=0.2):
    """test()'s answer once true; the wait is counted in frames drawn."""
    return frame_wait.until(test, seconds, every)


class FOUND:
    """An object met in one walk, read as a screen reader reads it. The walk
    asks for a whole level of the tree at once: a sanitized program answers
    the calls of a pass together, where one call at a time costs a frame
    each."""

    def __init__(self, bus, bus_name, record):
        self.bus, self.bus_name, self.path = bus, bus_name, record["path"]
        self.name = record["name"]
        self.role = record["role"]
        self.extents = record["extents"]

    def getRoleName(self):
        return reader.Atspi.role_get_name(reader.Atspi.Role(self.role))

    def read(self, interface, member):
        got = reader.prop(self.bus, self.bus_name, self.path, interface, member)
        return got["answer"][0] if "answer" in got else None

    @property
    def description(self):
        return self.read("org.a11y.atspi.Accessible", "Description")


class PROGRAM:
    def __init__(self, bus, bus_name):
        self.bus, self.bus_name = bus, bus_name


def named(app, name, role_name=None):
    for r in reader.walk_raw(app.bus, app.bus_name):
        if "error" in r or r["name"] != name:
            continue
        found = FOUND(app.bus, app.bus_name, r)
        if role_name is None or found.getRoleName() == role_name:
            return found
    return None


def window():
    xid = reader.xdotool("search", "--name", "^Yorvane").split()[0]
    reader.xdotool("windowfocus", "--sync", xid)
    return xid


def key(name):
    reader.xdotool("key", "--window", window(), name)


def click_at(x, y):
    reader.xdotool("mousemove", "--sync", str(x), str(y))
    reader.xdotool("click", "1")


def still(o):
    """The object's extents once they stand still over two frames; None when
    the object is gone or never was."""
    def extents():
        got = reader.call(o.bus, o.bus_name, o.path, "org.a11y.atspi.Component", "GetExtents", (0,), "(u)")
        return tuple(got["answer"][0]) if "answer" in got else None
    return frame_wait.still(extents) if o is not None else None


def click(o):
    """A click at the middle of the object once it stands still; False,
    with no click, when it is gone."""
    place = still(o)
    if place:
        x, y, w, h = place
        click_at(x + w // 2, y + h // 2)
    return place is not None


def click_until(target, result, tries=4):
    """Clicks what target() finds until result() holds: a click that met a
    page still changing, or missed, is made again. result()'s answer, or
    None."""
    for _ in range(tries):
        if click(wait_for(target, 30)):
            got = wait_for(result, 30)
            if got:
                return got
    return None


def shown_value(o):
    """What a screen reader reads as a control's value: a slider's number
    (60 for "60%"), a key row's key ("M")."""
    if o.getRoleName() == "slider":
        return o.read("org.a11y.atspi.Value", "CurrentValue")
    return o.description


def recorded(path, text):
    try:
        with open(path) as f:
            return text in f.read()
    except OSError:
        return False


def windows(app, where):
    """Every window a reader meets here, and the paths of those without a
    name."""
    found = [r for r in reader.walk_raw(app.bus, app.bus_name) if "error" not in r and r["role"] == 16]
    say(what="windows", where=where, some=len(found) > 0, unnamed=sorted(r["path"] for r in found if not r["name"]))


def open_menu_line(app, line, page):
    """Escape until the game menu shows the line (the world may still be
    sending the entry), then a click on it, until page() finds what the
    line opens. Escape toggles the menu: it is pressed only when a walk made
    a few frames after the last press finds no menu, so a second press
    never closes the menu the first opened; and a click that met a closing
    menu or missed is made again."""
    shown = opened = None
    for _ in range(12):
        found = named(app, line)
        if not found:
            if not named(app, "Items"):
                key("Escape")
            frame_wait.frames(3)
            continue
        if not shown:
            shown = found
            say(what="menu", line=line, shown=True)
            windows(app, "menu")
        if click(found):
            opened = wait_for(page, 30)
            if opened:
                break
    if not shown:
        say(what="menu", line=line, shown=False)
    return opened


def keys(app, record):
    """Controls: the map's row clicked, then the key k, until the world
    hears the new binding; Escape back to the menu."""
    row = open_menu_line(app, "Controls", lambda: named(app, "Open or close the map", "push button"))
    say(what="row", shown=row is not None)
    if not row:
        return False
    windows(app, "settings")
    # A key pressed before a frame has read the click goes to the game,
    # so the key is pressed again before the row is clicked again; the
    # pause after a click is counted in frames.
    bound = False
    for attempt in range(6):
        if attempt % 2 == 0:
            click(named(app, "Open or close the map", "push button"))
            frame_wait.frames(12)
        key("k")
        bound = wait_for(lambda: recorded(record, '\\"map\\":\\"k\\"'), 15)
        if bound:
            break
    say(what="row", bound=bool(bound))
    # Escape with no key awaited leaves the settings for the game menu.
    key("Escape")
    menu = wait_for(lambda: named(app, "Sound & Voice"), 60)
    say(what="escape", menu=menu is not None, settings=named(app, "Settings", "dialog") is not None)
    return menu is not None


def sound(app, record):
    """Sound & Voice: the first "How loud" dragged to its top, "Hear it" on
    the Voice tab until the world hears its sentence, then Back."""
    loud = open_menu_line(app, "Sound & Voice", lambda: named(app, "How loud", "slider"))
    say(what="slider", shown=loud is not None, before=shown_value(loud) if loud else None)
    if not loud:
        return
    # Held past the track's right end for a few frames, the slider goes to its top.
    x, y, w, h = still(loud) or loud.extents
    reader.xdotool("mousemove", "--sync", str(x + w - 3), str(y + h // 2))
    reader.xdotool("mousedown", "1")
    moved = wait_for(lambda: shown_value(named(app, "How loud", "slider")) == 100, 60)
    reader.xdotool("mouseup", "1")
    say(what="slider", moved=bool(moved))
    hear = click_until(lambda: named(app, "Voice", "page tab"), lambda: named(app, "Hear it"))
    say(what="hear", shown=hear is not None)
    if not hear:
        return
    # The first asks the world for its voices; the narrator speaks once it
    # has answered.
    heard = False
    for _ in range(20):
        click(named(app, "Hear it"))
        heard = wait_for(lambda: recorded(record, SENTENCE), 4)
        if heard:
            break
    say(what="hear", heard=bool(heard))
    # Back under the short Sound tab's page.
    click_until(lambda: named(app, "Sound", "page tab"), lambda: named(app, "Back", "push button"))
    menu = click_until(lambda: named(app, "Back", "push button"), lambda: named(app, "Sound & Voice"))
    say(what="back", menu=menu is not None, settings=named(app, "Settings", "dialog") is not None)


def main(record):
    bus, _, name = reader.wait_for_app(300)
    app = PROGRAM(bus, name)
    # The game as the world first shows it, with the column beside it.
    wait_for(lambda: named(app, "Around you", "dialog"), 240)
    windows(app, "play")
    if keys(app, record):
        sound(app, record)


if __name__ == "__main__":
    main(sys.argv[1])
    say(what="end")
