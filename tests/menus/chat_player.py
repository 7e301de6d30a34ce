#!/usr/bin/python3
"""A player at the chat line of the play screen, seen as a screen reader
sees the program and driven by pointer and keys (xdotool): puts an emoji
into the line from the picker, types words after it, chooses a GIF from the
world's trending wall and sends the line with Enter. Prints one JSON object
a line for the test to check."""
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import frame_wait  # noqa: E402
import reader  # noqa: E402

say = reader.say
ACCESSIBLE = "org.a11y.atspi.Accessible"
# The program answers the calls waiting for it once a frame: asking a whole
# level of the tree at once keeps a slow machine's walk to a few frames.
POOL = concurrent.futures.ThreadPoolExecutor(48)


class PROGRAM:
    def __init__(self):
        self.bus, _, self.name = reader.wait_for_app(300)

    def ask(self, path, interface, member, args=None, signature=None):
        return reader.call(self.bus, self.name, path, interface, member, args, signature).get("answer")

    def objects(self):
        """Every object's path by its name, walked a level at a time."""
        found = {}
        level = [reader.PREFIX + "root"]
        while level:
            answers = POOL.map(lambda p: self.ask(p, ACCESSIBLE, "GetChildren"), level)
            level = [path for a in answers if a for (_, path) in a[0]]
            names = POOL.map(lambda p: self.ask(p, "org.freedesktop.DBus.Properties", "Get",
                                                (ACCESSIBLE, "Name"), "(ss)"), level)
            for path, n in zip(level, names):
                if n:
                    found.setdefault(n[0], path)
        return found

    def wait_for(self, *names, seconds=150, gone=()):
        """The paths of the names once all are shown and none of gone is;
        the wait is counted in frames drawn."""
        def shown():
            found = self.objects()
            if all(n in found for n in names) and not any(n in found for n in gone):
                return [found[n] for n in names]
            return None
        return frame_wait.until(shown, seconds, 0.3)

    def text_until(self, path, part, seconds=150):
        """The object's text once it holds part; None when it never does."""
        def text():
            got = self.ask(path, "org.a11y.atspi.Text", "GetText", (0, -1), "(ii)")
            return got[0] if got and part in got[0] else None
        return frame_wait.until(text, seconds, 0.3)

    def click(self, path):
        """A click at the middle of the object once it stands still over two
        frames; none when it is gone."""
        def extents():
            got = self.ask(path, "org.a11y.atspi.Component", "GetExtents", (0,), "(u)")
            return tuple(got[0]) if got else None
        place = frame_wait.still(extents)
        if place:
            x, y, w, h = place
            reader.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
            reader.xdotool("click", "1")


def window():
    xid = reader.xdotool("search", "--name", "^Yorvane").split()[0]
    reader.xdotool("windowfocus", "--sync", xid)
    return xid


def main():
    p = PROGRAM()
    row = p.wait_for("Type a command", "Emoji", "GIFs", seconds=300)
    say(what="row", shown=row is not None)
    if not row:
        return
    line, emoji, gifs = row
    window()
    p.click(line)
    p.click(emoji)
    cell = p.wait_for("Emoji and GIFs", "grinning face")
    say(what="emoji tab", shown=cell is not None)
    if not cell:
        return
    p.click(cell[1])
    # Keys typed in the frame of the click would go in before the emoji.
    say(what="line", text=p.text_until(line, "\U0001F600"))
    reader.xdotool("type", "--window", window(), "--delay", "80", "over the hill")
    say(what="line", text=p.text_until(line, "hill"))
    p.click(gifs)
    tile = p.wait_for("GIF 1")
    say(what="gif tab", shown=tile is not None)
    if not tile:
        return
    p.click(tile[0])
    chosen = p.wait_for("Remove the GIF", gone=("Emoji and GIFs",))
    say(what="chosen", ready=chosen is not None)
    reader.xdotool("key", "--window", window(), "Return")
    sent = p.wait_for("Type a command", gone=("Remove the GIF",))
    say(what="sent", bar_gone=sent is not None)


if __name__ == "__main__":
    main()
    say(what="end")
