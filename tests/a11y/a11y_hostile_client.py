# A client of the accessibility bus that misbehaves towards the program's
# keys, one way per command; prints "ready" when it has done its part.
#
#   stale ADDRESS N   registers N key listeners, each from a connection of
#                     its own that then closes: the registry keeps them
#   spoof ADDRESS N   sends N "KeystrokeListenerRegistered" signals of its
#                     own, half to everyone, half to each client by name
#   listen ADDRESS    registers one key listener as a reader does (every
#                     key, synchronous, able to consume) and stays; stopped
#                     with SIGSTOP it never reads its socket again
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

REGISTRY = "org.a11y.atspi.Registry"
CONTROLLER_PATH = "/org/a11y/atspi/registry/deviceeventcontroller"
CONTROLLER = "org.a11y.atspi.DeviceEventController"
LISTENER = "org.a11y.atspi.DeviceEventListener"
FLAGS = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(address, FLAGS, None, None)


def register(connection, path, masks):
    # Every key, presses and releases (3), synchronous and able to consume,
    # under each modifier mask given.
    for mask in masks:
        connection.call_sync(REGISTRY, CONTROLLER_PATH, CONTROLLER, "RegisterKeystrokeListener",
                             GLib.Variant("(oa(iisi)uu(bbb))", (path, [], mask, 3, (True, True, False))),
                             GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)


def stale(address, n):
    for i in range(n):
        connection = connect(address)
        register(connection, "/org/a11y/atspi/listeners/%d" % i, [0])
        connection.close_sync(None)


def spoof(address, n):
    connection = connect(address)
    names = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "ListNames", None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, 5000,
                                 None).unpack()[0]
    clients = [name for name in names if name.startswith(":") and name != connection.get_unique_name()]
    # A listener as the registry describes one: (souua(iisi)u(bbb)).
    body = GLib.Variant("((souua(iisi)u(bbb)))",
                        ((connection.get_unique_name(), "/org/a11y/atspi/listeners/0", 3, 0, [], 0,
                          (True, True, False)),))
    for i in range(n):
        destination = None if i % 2 == 0 else clients[i // 2 % len(clients)]
        connection.emit_signal(destination, CONTROLLER_PATH, LISTENER, "KeystrokeListenerRegistered", body)
    connection.flush_sync(None)
    connection.close_sync(None)


def listen(address):
    connection = connect(address)

    def answer(connection, sender, path, interface, method, args, invocation):
        invocation.return_value(GLib.Variant("(b)", (False,)))

    node = Gio.DBusNodeInfo.new_for_xml(
        "<node><interface name='%s'><method name='NotifyEvent'><arg direction='in' type='(uiuuisb)'/>"
        "<arg direction='out' type='b'/></method></interface></node>" % LISTENER)
    path = "/org/a11y/atspi/listeners/hostile"
    connection.register_object(path, node.interfaces[0], answer, None, None)
    register(connection, path, range(256))
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    what, address = sys.argv[1], sys.argv[2]
    if what == "stale":
        stale(address, int(sys.argv[3]))
    elif what == "spoof":
        spoof(address, int(sys.argv[3]))
    elif what == "listen":
        listen(address)
        sys.exit(0)
    print("ready", flush=True)
