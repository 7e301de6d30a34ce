#!/usr/bin/python3
"""The screen reader's side of the bridge's tests: it finds the program in
the accessibility registry and reads or drives it, through pyatspi as a
screen reader does or through plain D-Bus calls, and prints what it met as
one JSON object a line for the test to check.

reader.py tree            every object: role, name, states, children, ...
reader.py drive           actions, a value set and a focus grab by name
reader.py calls GONE_ID   calls the bridge must refuse or answer oddly
reader.py screen          the program's sample pages under a real window
"""
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, Gio, GLib

# Calls are answered once a frame: a loaded machine may be slow.
Atspi.set_timeout(60000, 60000)

PREFIX = "/org/a11y/atspi/accessible/"
START = time.time()


def say(**fields):
    fields["t"] = round(time.time() - START, 2)
    print(json.dumps(fields), flush=True)


def a11y_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)


def wait_for_app(seconds=120):
    """The program's application object and its name on the bus."""
    bus = a11y_bus()
    desk = pyatspi.Registry.getDesktop(0)
    end = time.time() + seconds
    while time.time() < end:
        reply = bus.call_sync("org.a11y.atspi.Registry", PREFIX + "root", "org.a11y.atspi.Accessible",
                              "GetChildren", None, None, Gio.DBusCallFlags.NONE, 10000, None)
        refs = reply.unpack()[0]
        for i in range(desk.childCount):
            app = desk.getChildAtIndex(i)
            if app is not None and app.name == "Yorvane" and refs:
                say(what="registry", children=[list(r) for r in refs])
                return bus, app, refs[0][0]
        time.sleep(0.2)
    say(what="missing")
    sys.exit(2)


def call(bus, name, path, interface, member, args=None, signature=None):
    """The answer unpacked, or the error's name and text."""
    body = GLib.Variant(signature, args) if signature else None
    try:
        reply = bus.call_sync(name, path, interface, member, body, None, Gio.DBusCallFlags.NONE, 60000, None)
        return {"answer": reply.unpack()}
    except GLib.Error as e:
        name = Gio.DBusError.get_remote_error(e)
        prefix = "GDBus.Error:%s: " % name
        text = e.message[len(prefix):] if e.message.startswith(prefix) else e.message
        return {"error": name, "text": text}


def prop(bus, name, path, interface, member):
    return call(bus, name, path, "org.freedesktop.DBus.Properties", "Get", (interface, member), "(ss)")


def walk(app):
    out = []

    def visit(o, depth):
        out.append((o, depth))
        for i in range(o.childCount):
            c = o.getChildAtIndex(i)
            if c is not None:
                visit(c, depth + 1)

    visit(app, 0)
    return out


def find(app, name, role=None):
    return pyatspi.findDescendant(app, lambda o: o.name == name and (role is None or o.getRoleName() == role))


# ---- tree ----

def tree():
    bus, app, name = wait_for_app()
    for path in (PREFIX + "root",):
        for key in ("ToolkitName", "Version", "AtspiVersion"):
            say(what="app", key=key, value=prop(bus, name, path, "org.a11y.atspi.Application", key))
        say(what="app", key="GetState", value=call(bus, name, path, "org.a11y.atspi.Accessible", "GetState"))
    for o, depth in walk(app):
        path = o.path
        children = call(bus, name, path, "org.a11y.atspi.Accessible", "GetChildren")["answer"][0]
        count = prop(bus, name, path, "org.a11y.atspi.Accessible", "ChildCount")["answer"][0]
        record = dict(what="object", path=path, depth=depth, role=int(o.getRole()), role_name=o.getRoleName(),
                      name=o.name, description=o.description,
                      states=sorted(int(s) for s in o.getState().getStates()),
                      child_count=count, children=len(children), index=o.getIndexInParent(),
                      interfaces=call(bus, name, path, "org.a11y.atspi.Accessible", "GetInterfaces")["answer"][0],
                      attributes=call(bus, name, path, "org.a11y.atspi.Accessible", "GetAttributes")["answer"][0])
        if path != PREFIX + "root":
            record["extents"] = list(o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        if "org.a11y.atspi.Action" in record["interfaces"]:
            a = o.queryAction()
            record["actions"] = [a.getName(i) for i in range(a.nActions)]
        if "org.a11y.atspi.Value" in record["interfaces"]:
            v = o.queryValue()
            record["value"] = [v.minimumValue, v.currentValue, v.maximumValue]
            record["increment"] = v.minimumIncrement
        if "org.a11y.atspi.Text" in record["interfaces"]:
            t = o.queryText()
            record["text"] = dict(count=t.characterCount, tail=t.getText(1, -1),
                                  code=call(bus, name, path, "org.a11y.atspi.Text", "GetCharacterAtOffset",
                                            (1,), "(i)")["answer"][0])
        say(**record)


# ---- drive ----

def drive():
    bus, app, name = wait_for_app()
    say(what="action", target="Play", done=find(app, "Play").queryAction().doAction(0))
    # A disabled button offers no action; asked all the same, it does nothing.
    delete = find(app, "Delete")
    say(what="raw_action", target="Delete", interfaces=delete.get_interfaces(),
        result=call(bus, name, delete.path, "org.a11y.atspi.Action", "DoAction", (0,), "(i)"))
    volume = find(app, "Volume", "slider").queryValue()
    volume.currentValue = 100
    say(what="value", target="Volume")
    size = find(app, "Interface size", "slider").queryValue()
    size.currentValue = 80
    say(what="value", target="Interface size")
    say(what="action", target="High", done=find(app, "High", "radio button").queryAction().doAction(0))
    say(what="focus", target="Music", done=find(app, "Music").queryComponent().grabFocus())


# ---- calls ----

def calls(gone):
    bus, app, name = wait_for_app()
    play = find(app, "Play").path
    cases = [
        ("introspect unknown", PREFIX + "424242", "org.freedesktop.DBus.Introspectable", "Introspect", None, None),
        ("introspect root", PREFIX + "root", "org.freedesktop.DBus.Introspectable", "Introspect", None, None),
        ("cache", "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems", None, None),
        ("gone item", PREFIX + gone, "org.a11y.atspi.Accessible", "GetRole", None, None),
        ("numbered application", PREFIX + "0", "org.a11y.atspi.Accessible", "GetRole", None, None),
        ("numbered window", PREFIX + "1", "org.a11y.atspi.Accessible", "GetRole", None, None),
        ("beyond 32 bits", PREFIX + str(int(play[len(PREFIX):]) + (1 << 32)), "org.a11y.atspi.Accessible",
         "GetRole", None, None),
        ("ping", PREFIX + "root", "org.freedesktop.DBus.Peer", "Ping", None, None),
        ("lacking interface", play, "org.a11y.atspi.Text", "GetText", (0, -1), "(ii)"),
        ("unknown member", play, "org.a11y.atspi.Accessible", "Explode", None, None),
        ("unknown property", play, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Accessible", "Colour"),
         "(ss)"),
        ("application property on an item", play, "org.freedesktop.DBus.Properties", "Get",
         ("org.a11y.atspi.Application", "Version"), "(ss)"),
        ("wrong argument types", play, "org.a11y.atspi.Accessible", "GetChildAtIndex", ("seven",), "(s)"),
        ("set application id", PREFIX + "root", "org.freedesktop.DBus.Properties", "Set",
         ("org.a11y.atspi.Application", "Id", GLib.Variant("d", 1e300)), "(ssv)"),
        ("application id", PREFIX + "root", "org.freedesktop.DBus.Properties", "Get",
         ("org.a11y.atspi.Application", "Id"), "(ss)"),
        ("child past the end", PREFIX + "window", "org.a11y.atspi.Accessible", "GetChildAtIndex", (99,), "(i)"),
    ]
    for label, path, interface, member, args, signature in cases:
        say(what="call", label=label, result=call(bus, name, path, interface, member, args, signature))
    # Asked not to answer, the bridge carries the action out all the same.
    message = Gio.DBusMessage.new_method_call(name, play, "org.a11y.atspi.Action", "DoAction")
    message.set_body(GLib.Variant("(i)", (0,)))
    message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    ok, serial = bus.send_message(message, Gio.DBusSendMessageFlags.NONE)
    bus.flush_sync(None)
    say(what="no_reply", sent=ok, serial=serial, sender=bus.get_unique_name())
    # A later answered call proves the quiet one was taken in order before it.
    say(what="call", label="after", result=call(bus, name, play, "org.a11y.atspi.Accessible", "GetRole"))


# ---- screen: the program under a real window ----

class SIGNALS:
    """Every signal the program sends, as it arrives."""

    def __init__(self, bus, sender):
        self.seen = []
        bus.signal_subscribe(sender, None, None, None, None, Gio.DBusSignalFlags.NONE, self.heard, None)

    def heard(self, bus, sender, path, interface, member, args, data):
        self.seen.append((member, path, args.unpack()))

    def wait(self, test, since=None, seconds=120):
        """The first signal from since (or now) on that passes the test, or
        None."""
        start = len(self.seen) if since is None else since
        end = time.time() + seconds
        while time.time() < end:
            self.take()
            for member, path, args in self.seen[start:]:
                if test(member, path, args):
                    return (member, path, args)
            time.sleep(0.02)
        return None

    def mark(self):
        """Where the signals heard after all that came so far begin."""
        self.take()
        return len(self.seen)

    def take(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass


def many(bus, name, requests):
    """Answers of many calls sent at once, so a slow frame serves them all."""
    answers = [None] * len(requests)
    left = [len(requests)]
    loop = GLib.MainLoop()

    def done(source, result, index):
        try:
            answers[index] = source.call_finish(result).unpack()
        except GLib.Error as e:
            answers[index] = {"error": Gio.DBusError.get_remote_error(e)}
        left[0] -= 1
        if left[0] == 0:
            loop.quit()

    for index, (path, interface, member, args, signature) in enumerate(requests):
        body = GLib.Variant(signature, args) if signature else None
        bus.call(name, path, interface, member, body, None, Gio.DBusCallFlags.NONE, 120000, None, done, index)
    if requests:
        loop.run()
    return answers


def describe(bus, name, paths):
    """Name, role, count, children and extents of each object, in one go."""
    requests = []
    for path in paths:
        requests += [(path, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Accessible", "Name"), "(ss)"),
                     (path, "org.a11y.atspi.Accessible", "GetRole", None, None),
                     (path, "org.freedesktop.DBus.Properties", "Get",
                      ("org.a11y.atspi.Accessible", "ChildCount"), "(ss)"),
                     (path, "org.a11y.atspi.Accessible", "GetChildren", None, None),
                     (path, "org.a11y.atspi.Component", "GetExtents", (0,), "(u)")]
    answers = many(bus, name, requests)
    records = []
    for k, path in enumerate(paths):
        got = answers[5 * k:5 * k + 5]
        if any("error" in g for g in got):
            records.append(dict(path=path, error=[g.get("error", "") for g in got if "error" in g][0]))
            continue
        records.append(dict(path=path, name=got[0][0], role=got[1][0], child_count=got[2][0],
                            children=[c[1] for c in got[3][0]], extents=list(got[4][0])))
    return records


def walk_raw(bus, name):
    """Every object from the window down, level by level."""
    records = []
    level = [PREFIX + "window"]
    while level:
        found = describe(bus, name, level)
        records += found
        level = [c for r in found for c in r.get("children", [])]
    return records


def path_named(records, name, role=None):
    for r in records:
        if r["name"] == name and (role is None or r["role"] == role):
            return r["path"]
    raise SystemExit("no %s named %r" % (role, name))


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=60).stdout.strip()


def screen():
    bus, app, name = wait_for_app(300)
    signals = SIGNALS(bus, name)
    say(what="bus_name", name=name)
    root = PREFIX + "root"
    answers = many(bus, name, [
        (root, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Accessible", "Name"), "(ss)"),
        (root, "org.a11y.atspi.Accessible", "GetRole", None, None),
        (root, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Application", "ToolkitName"), "(ss)"),
        (root, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Application", "Version"), "(ss)"),
        (root, "org.freedesktop.DBus.Properties", "Get", ("org.a11y.atspi.Application", "AtspiVersion"), "(ss)"),
        (root, "org.a11y.atspi.Accessible", "GetState", None, None),
        (root, "org.a11y.atspi.Accessible", "GetChildren", None, None),
    ])
    say(what="application", name=answers[0][0], role=answers[1][0], toolkit=answers[2][0], version=answers[3][0],
        atspi=answers[4][0], state=list(answers[5][0]), children=[list(c) for c in answers[6][0]])
    settings = walk_raw(bus, name)
    say(what="walk", label="settings", objects=settings)

    # The pointer off the window, so that the focus alone makes a hint show.
    xdotool("mousemove", "1279", "1023")
    window = xdotool("search", "--sync", "--name", "^Yorvane").split()[0]
    # The window may hold the input focus from the start already.
    state = many(bus, name, [(PREFIX + "window", "org.a11y.atspi.Accessible", "GetState", None, None)])[0][0]
    if not state[0] & 2:
        xdotool("windowfocus", "--sync", window)
        signals.wait(lambda m, p, a: m == "Activate")
    say(what="mark", step="activated", heard=True)
    for tab in range(2):
        xdotool("key", "--window", window, "Tab")
        say(what="mark", step="tab", heard=signals.wait(lambda m, p, a: m == "Focus") is not None)

    # Another window takes the input focus; the focus moved meanwhile to the
    # close button is told when the program's window is active again, and
    # the button's hint shows once it has held the focus a while.
    clock = subprocess.Popen(["xclock", "-geometry", "100x100+1100+900"])
    try:
        other = xdotool("search", "--sync", "--class", "xclock").split()[0]
        xdotool("windowfocus", "--sync", other)
        say(what="mark", step="deactivated", heard=signals.wait(lambda m, p, a: m == "Deactivate") is not None)
        close = path_named(settings, "Close", 43)
        since = signals.mark()
        grabbed = many(bus, name, [(close, "org.a11y.atspi.Component", "GrabFocus", None, None)])[0]
        say(what="mark", step="grabbed", done=grabbed,
            heard=signals.wait(lambda m, p, a: m == "StateChanged" and a[0] == "focused" and a[1] == 0) is not None)
        xdotool("windowfocus", "--sync", window)
        say(what="mark", step="reactivated", heard=signals.wait(lambda m, p, a: m == "Focus") is not None)
    finally:
        clock.kill()
        clock.wait()
    added = signals.wait(lambda m, p, a: m == "ChildrenChanged" and a[0] == "add", since)
    say(what="hint", objects=describe(bus, name, [added[2][3][1]]) if added else [])

    # Cancel closes the settings for the party page: its items come in one
    # pass, each told by an "add".
    cancel = path_named(settings, "Cancel", 43)
    since = signals.mark()
    say(what="mark", step="cancel",
        done=many(bus, name, [(cancel, "org.a11y.atspi.Action", "DoAction", (0,), "(i)")])[0][0])
    signals.wait(lambda m, p, a: m == "ChildrenChanged" and a[0] == "add", since)
    time.sleep(0.3)
    signals.take()
    came = [a[3][1] for m, p, a in signals.seen[since:] if m == "ChildrenChanged" and a[0] == "add"]
    found = describe(bus, name, came + [r["path"] for r in settings])
    say(what="party", objects=found[:len(came)], gone=[r["path"] for r in found[len(came):] if "error" in r])
    say(what="end")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tree":
        tree()
    elif command == "drive":
        drive()
    elif command == "calls":
        calls(sys.argv[2])
    elif command == "screen":
        screen()
