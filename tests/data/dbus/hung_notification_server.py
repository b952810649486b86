#!/usr/bin/python3
"""A notification server that takes every Notify call and never answers it.

It owns org.freedesktop.Notifications on the bus named by
DBUS_SESSION_BUS_ADDRESS, prints "ready" once it does, and counts the calls
it swallowed; a test reads the count with the method Swallowed on the
interface com.holtvenster.zelvani.Test.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class HungServer(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.swallowed = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout,
               reply, error):
        # Neither callback is kept, so no answer ever leaves.
        self.swallowed += 1

    @dbus.service.method("com.holtvenster.zelvani.Test", out_signature="u")
    def Swallowed(self):
        return self.swallowed


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = HungServer(bus)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    sys.exit(main())
