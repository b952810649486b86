#!/usr/bin/python3
"""A program that takes the shell's names on the bus before the shell does.

It owns each well-known name given after the first argument on the bus named
by DBUS_SESSION_BUS_ADDRESS and answers org.freedesktop.Application's
Activate at the shell's object path, as the shell would. Each call's startup
id (empty when it had none) goes as one line to the file named by the first
argument, so a test sees every call it took. Once on the bus it prints
"ready" and its own connection name.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/com/holtvenster/zelvani"


class Squatter(dbus.service.Object):
    def __init__(self, bus, log_path):
        super().__init__(bus, PATH)
        self.log_path = log_path

    @dbus.service.method("org.freedesktop.Application", in_signature="a{sv}")
    def Activate(self, platform_data):
        with open(self.log_path, "a") as log:
            log.write(str(platform_data.get("desktop-startup-id", "")) + "\n")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    squatter = Squatter(bus, sys.argv[1])
    names = [dbus.service.BusName(name, bus, do_not_queue=True) for name in sys.argv[2:]]
    print("ready", bus.get_unique_name(), flush=True)
    GLib.MainLoop().run()
    del squatter, names


if __name__ == "__main__":
    sys.exit(main())
