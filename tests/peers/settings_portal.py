#!/usr/bin/python3
"""settings_portal.py VALUE

A stand-in for the desktop's settings portal on the session bus: it owns
org.freedesktop.portal.Desktop and answers Settings.Read for
org.gnome.desktop.interface enable-animations with VALUE ("true", "false",
or any other word: that word as a string), wrapped in two variants as the
portal's Read does. It prints "READY" once the name is owned, then takes
one command a line on standard input, printing "DONE" after each:

  set VALUE     the value becomes VALUE, announced by SettingChanged
  other VALUE   SettingChanged for another key of the same namespace
  spoof VALUE   a second connection, not the portal, sends SettingChanged
                to every peer that has called Read
"""
import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.Settings"
NS = "org.gnome.desktop.interface"
KEY = "enable-animations"
XML = """<node><interface name="org.freedesktop.portal.Settings">
<method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="v" direction="out"/></method>
<signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""


def variant_of(word):
    if word in ("true", "false"):
        return GLib.Variant("b", word == "true")
    return GLib.Variant("s", word)


value = variant_of(sys.argv[1])
callers = set()
loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION)
other = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def on_call(connection, sender, path, iface, method, params, invocation):
    if method == "Read" and tuple(params) == (NS, KEY):
        callers.add(sender)
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
    else:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")


def changed(connection, destination, key, word):
    connection.emit_signal(destination, PATH, IFACE, "SettingChanged", GLib.Variant("(ssv)", (NS, key, variant_of(word))))
    connection.flush_sync(None)


def command(line):
    global value
    verb, word = line.split()
    if verb == "set":
        value = variant_of(word)
        changed(bus, None, KEY, word)
    elif verb == "other":
        changed(bus, None, "gtk-theme", word)
    elif verb == "spoof":
        for caller in callers:
            changed(other, caller, KEY, word)
    print("DONE", flush=True)


def read_commands():
    for line in sys.stdin:
        if line.strip():
            GLib.idle_add(command, line)
    GLib.idle_add(loop.quit)


node = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object(PATH, node.interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("READY", flush=True), lambda *a: loop.quit())
threading.Thread(target=read_commands, daemon=True).start()
loop.run()
