#!/usr/bin/python3
"""A player who answers the world's facing question as a screen reader
meets it, in the scripted world's fight: "Move" on the turn's card and the
lit square one east (pointer), then the ring "Face which way?" with its
eight "Face ..." buttons, gone round by keys: the first key lands on the
focus the ring gave my own way (Wren faces north-east), Right and Tab go on
clockwise and Shift+Tab back, and Return answers the way that has the focus. Prints one JSON object a line
for the test."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "menus"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import frame_wait  # noqa: E402
import reader  # noqa: E402
from chat_player import PROGRAM, window  # noqa: E402

say = reader.say
ACCESSIBLE = "org.a11y.atspi.Accessible"
WAYS = ["Face " + w for w in ("north", "northeast", "east", "southeast", "south", "southwest", "west",
                              "northwest")]
# AT-SPI's state bit of the object that has the focus.
FOCUSED = 1 << 12
# Each key, and the way that has the focus after it.
ROUND = [("Tab", "northeast"), ("Right", "east"), ("Tab", "southeast"), ("shift+Tab", "east")]


def click(p, path):
    """A pointer click in the middle of the object once it stands still
    over two frames (a card that pops up may move in its second); False
    when it is gone."""
    if not p.ask(path, "org.a11y.atspi.Component", "GetExtents", (0,), "(u)"):
        return False
    p.click(path)
    return True


def focused_way(p, ways):
    """The word of the way that has the focus; None when none has."""
    for word, path in ways.items():
        state = p.ask(path, ACCESSIBLE, "GetState")
        if state and state[0][0] & FOCUSED:
            return word
    return None


def main():
    p = PROGRAM()
    # A turn that runs out while the tree is walked closes the menu under
    # the pointer: the next turn's is tried again.
    move = square = None
    for _ in range(6):
        move = p.wait_for("Move", seconds=300)
        if not move:
            break
        window()
        if not click(p, move[0]):
            continue
        square = p.wait_for("1 east, 0 north", seconds=20)
        if square:
            break
    say(what="menu", shown=move is not None)
    say(what="square", shown=square is not None)
    if not square:
        return
    click(p, square[0])
    ring = p.wait_for("Face which way?", *WAYS, seconds=60)
    say(what="ring", shown=ring is not None)
    if not ring:
        return
    roles = [(p.ask(path, ACCESSIBLE, "GetRoleName") or [""])[0] for path in ring]
    say(what="roles", ring=roles[0], ways=sorted(set(roles[1:])))
    ways = {name[len("Face "):]: path for name, path in zip(WAYS, ring[1:])}
    window()
    went = []
    for key, way in ROUND:
        reader.xdotool("key", key)
        went.append(frame_wait.until(lambda w=way: focused_way(p, ways) == w and w, 30)
                    or focused_way(p, ways))
    say(what="round", ways=went)
    reader.xdotool("key", "Return")
    gone = p.wait_for("Enemies", gone=("Face which way?",), seconds=60)
    say(what="answered", ring_gone=gone is not None)


if __name__ == "__main__":
    main()
