"""Waits of the python players counted in the frames the program draws, as
world_program.h counts them for the C++ tests: a wait of s seconds ends when
what it waits for holds, or once s seconds have passed and the program has
also drawn as many frames as it would in s at NOMINAL_FPS. The rate is the
one the program's window title tells ("... - N frames a second"). With no
window telling a rate the clock alone decides; a program that draws ever
slower fails the wait after CEILING times s."""
import subprocess
import time

NOMINAL_FPS = 6
CEILING = 10


def titled_rate():
    """The rate the program's title tells, or -1 when no window tells one."""
    try:
        out = subprocess.run(["xdotool", "search", "--name", " frames a second$", "getwindowname", "%@"],
                             capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired):
        return -1
    rate = -1
    for title in out.splitlines():
        end = title.rfind(" frames a second")
        start = title.rfind(" - ", 0, end)
        if end >= 0 and start >= 0:
            try:
                rate = float(title[start + 3:end])
            except ValueError:
                pass
    return rate


class FRAME_WAIT:
    """Frames drawn since the wait began, estimated from the titled rate
    read as it begins and about once a second after."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.rate = titled_rate()
        self.start = self.sampled = time.monotonic()
        self.frames = 0.0

    def drawn(self):
        now = time.monotonic()
        if now - self.sampled >= 1:
            self.frames += max(self.rate, 0.0) * (now - self.sampled)
            self.rate = titled_rate()
            self.sampled = now
        return self.frames + max(self.rate, 0.0) * (now - self.sampled)

    def going_on(self):
        """False once the wait is over."""
        frames = self.drawn()
        spent = time.monotonic() - self.start
        if spent < self.seconds:
            return True
        if self.rate < 0 or spent >= self.seconds * CEILING:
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
    """Returns once the program has drawn about count frames more, which
    takes count / NOMINAL_FPS seconds where it tells no rate."""
    seconds = count / NOMINAL_FPS
    wait = FRAME_WAIT(seconds)
    while wait.drawn() < count:
        spent = time.monotonic() - wait.start
        if (wait.rate < 0 and spent >= seconds) or spent >= seconds * CEILING:
            return
        time.sleep(every)
