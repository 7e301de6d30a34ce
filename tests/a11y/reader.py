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


def say(**fields):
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
    say(what="focus", target="Music", done=find(app, "Music").queryComponent().grabFocus())


# ---- calls ----

def calls(gone):
    bus, app, name = wait_for_app()
    play = find(app, "Play").path
    cases = [
        ("introspect unknown", PREFIX + "424242", "org.freedesktop.DBus.Introspectable", "Introspect", None, None),
        ("introspect root", PREFIX + "root", "org.freedesktop.DBus.Introspectable", "Introspect", None, None),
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


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tree":
        tree()
    elif command == "drive":
        drive()
    elif command == "calls":
        calls(sys.argv[2])
