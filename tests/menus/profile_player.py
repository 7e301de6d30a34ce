#!/usr/bin/python3
"""A player opening another player's profile from the Near window, seen as a
screen reader sees the program and driven by the pointer (xdotool): "Near"
on the top bar, the row of the player Mirelle, "Profile" on her card; then
the colour at the middle of her portrait as the screen shows it. Prints one
JSON object a line for the test to check."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frame_wait  # noqa: E402
import reader  # noqa: E402
from chat_player import PROGRAM, window  # noqa: E402

say = reader.say


def portrait(p):
    """The extents of the square picture named Mirelle, once it shows."""
    def square():
        for r in reader.walk_raw(p.bus, p.name):
            x, y, w, h = r.get("extents", [0, 0, 0, 0])
            if r.get("name") == "Mirelle" and w >= 60 and abs(w - h) <= 2:
                return x, y, w, h
        return None
    return frame_wait.until(square, 150, 0.3)


def colour_at(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         capture_output=True, text=True, timeout=60).stdout
    found = re.search(r"#([0-9A-Fa-f]{6})", out)
    return found.group(1).upper() if found else ""


def close_to(hex_colour, want):
    """Each channel within 6 of the wanted one."""
    if len(hex_colour) != 6:
        return False
    return all(abs(int(hex_colour[i:i + 2], 16) - int(want[i:i + 2], 16)) <= 6 for i in (0, 2, 4))


def main():
    p = PROGRAM()
    near = p.wait_for("Near", seconds=300)
    say(what="bar", shown=near is not None)
    if not near:
        return
    window()
    p.click(near[0])
    row = p.wait_for("Mirelle")
    say(what="row", shown=row is not None)
    if not row:
        return
    p.click(row[0])
    button = p.wait_for("Profile", "Invite to party")
    say(what="card", shown=button is not None)
    if not button:
        return
    p.click(button[0])
    shown = p.wait_for("Follower of the Tide")
    say(what="profile", shown=shown is not None)
    box = portrait(p)
    say(what="portrait", found=box is not None)
    if not box:
        return
    x, y, w, h = box
    # The picture arrives over HTTP a few frames after the window opens.
    colours = ["", "", ""]

    def painted():
        colours[:] = [colour_at(x + w // 2 + dx, y + h // 2 + dy) for dx, dy in ((0, 0), (-20, -20), (20, 20))]
        return all(close_to(c, "3366CC") for c in colours)
    frame_wait.until(painted, 60, 0.5)
    say(what="colour", matches=all(close_to(c, "3366CC") for c in colours), centre=colours[0], around=colours[1:])


if __name__ == "__main__":
    main()
    say(what="end")
