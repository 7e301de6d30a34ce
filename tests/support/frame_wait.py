"""Waits of the python players counted in the frames the program draws, as
world_program.h counts them for the C++ tests: a wait of s seconds ends when
what it waits for holds, or once s seconds have passed and the program has
also drawn as many frames as it would in s at NOMINAL_FPS. The frames are
those the program's window title counts ("... - N frames a second", changed
at the end of the first frame that began a second or more after the last
change, N the frames drawn since), as xprop tells each change. With no
window telling a rate the clock alone decides; a program that draws ever
slower fails the wait after CEILING times s and SLACK seconds."""
import atexit
import subprocess
import threading
import time

NOMINAL_FPS = 6
CEILING = 10
# The first change a wait sees may tell frames begun before it, so a wait
# counts from the second: a short one needs a few seconds more at one frame
# a second.
SLACK = 4
# frames() takes a program drawing slower than this for one that stopped.
SLOWEST_FPS = 0.2


def told_frames(title):
    """The N of a title ending "- N frames a second", or None."""
    end = title.rfind(" frames a second")
    start = title.rfind(" - ", 0, end)
    if end < 0 or start < 0:
        return None
    try:
        return int(title[start + 3:end])
    except ValueError:
        return None


class TITLE_SPY:
    """Every change of the title of the window that tells its frame rate,
    in order, as xprop tells them; one for the whole player, watching the
    window again when the one it watched is gone."""

    def __init__(self):
        self.lock = threading.Lock()
        self.counts = []  # the frames each change told
        self.spy = None
        self.looked = 0.0

    def watching(self, look=False):
        """True while a window is watched; looks for one when told to, else
        at most once a second."""
        with self.lock:
            if self.spy is not None and self.spy.poll() is None:
                return True
            if not look and time.monotonic() - self.looked < 1:
                return False
            self.looked = time.monotonic()
        try:
            ids = subprocess.run(["xdotool", "search", "--name", " frames a second$"],
                                 capture_output=True, text=True, timeout=30).stdout.split()
        except (OSError, subprocess.TimeoutExpired):
            return False
        if not ids:
            return False
        try:
            spy = subprocess.Popen(["stdbuf", "-oL", "xprop", "-spy", "-id", ids[0], "WM_NAME"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        except OSError:
            return False
        with self.lock:
            self.spy = spy
        threading.Thread(target=self.read, args=(spy,), daemon=True).start()
        return True

    def read(self, spy):
        # xprop tells the title it found before any change.
        spy.stdout.readline()
        for line in spy.stdout:
            frames = told_frames(line.rstrip().rstrip('"'))
            if frames is not None:
                with self.lock:
                    self.counts.append(frames)

    def told(self):
        """How many changes were told so far."""
        with self.lock:
            return len(self.counts)

    def frames_since(self, told):
        """The frames begun and ended since the change count was told: those
        of the changes after the first that came later (whose may have
        begun before)."""
        with self.lock:
            return sum(self.counts[told + 1:])

    def stop(self):
        with self.lock:
            if self.spy is not None and self.spy.poll() is None:
                self.spy.terminate()
                self.spy.wait()


TITLE = TITLE_SPY()
atexit.register(TITLE.stop)


class FRAME_WAIT:
    """Frames drawn since the wait began, as the title counts them."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.watched = TITLE.watching(look=True)
        self.told = TITLE.told()
        self.start = time.monotonic()

    def drawn(self):
        if not self.watched:
            self.watched = TITLE.watching()
            self.told = TITLE.told()
        return TITLE.frames_since(self.told) if self.watched else 0

    def going_on(self):
        """False once the wait is over."""
        frames = self.drawn()
        spent = time.monotonic() - self.start
        if spent < self.seconds:
            return True
        if not TITLE.watching() or spent >= self.seconds * CEILING + SLACK:
            return False
        return frames < self.seconds * NOMINAL_FPS


def until(test, seconds, every=0.2):
    """test()'s answer once it is true, polled every `every` seconds; None
    once the frame-counted wait of `seconds` is over. An exception counts as
    not yet: an object may go between two calls of a walk."""
    wait = FRAME_WAIT(seconds)
    while True:
        try:
            found = test()
        except Exception:
            found = None
        if found:
            return found
        if not wait.going_on():
            return None
        time.sleep(every)


def frames(count, every=0.1):
    """Returns once the program has drawn count frames more, or after the
    time a frame more takes at SLOWEST_FPS. A window that does not tell its
    rate yet is still drawing its first frames, which may be long: they
    count from its first change."""
    wait = FRAME_WAIT(count / NOMINAL_FPS)
    while wait.drawn() < count and time.monotonic() - wait.start < (count + 1) / SLOWEST_FPS:
        time.sleep(every)


def still(extents, seconds=30):
    """What extents() answers once it is the same over two frames: a card
    or menu that pops up learns its size in its first frame and may move in
    the next, and a reader meets it in either. None once extents() answers
    None (what it measures is gone); its last answer when it never stands
    still within the wait."""
    last = [None]

    def settled():
        before = extents()
        frames(2)
        after = extents()
        last[0] = after or last[0]
        if before is None or after is None:
            return "gone"
        return after if after == before else None
    got = until(settled, seconds, 0)
    return None if got == "gone" else got or last[0]
