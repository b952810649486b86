"""A test case that runs the shell against its played peers."""

import os
import unittest

from harness import Shell, XServer, base_environment, binary, remove_tree
from services import REPORT_SCRIPT, RecordingOpener, SessionBus, WebServer


class ShellTestCase(unittest.TestCase):
    """Starts an X server, a web server and a recording opener per test;
    a session bus only when asked for. The shell itself starts in
    `start_shell`, once the test has set up its pages."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.server = WebServer()
        self.addCleanup(self.server.stop)
        self.opener = RecordingOpener()
        self.addCleanup(remove_tree, self.opener.directory)
        self.bus = None
        self.shell = None
        self.env = base_environment(self.x.name)
        self.env["PATH"] = self.opener.path_with_opener(self.env["PATH"])
        self.env["ZELVANI_SERVER"] = self.server.origin
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])

    def start_bus(self, with_notification_server=True):
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)
        self.addCleanup(remove_tree, self.bus.directory)
        if with_notification_server:
            self.bus.start_notification_server()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        return self.bus

    def start_shell(self, executable=None):
        self.shell = Shell(self.env, executable=executable)
        self.addCleanup(self.shell.stop)
        return self.x.wait_for_window("Zelvani")

    def start_shell_trusting(self, certificate):
        """The shell with `certificate` as the system's only trusted root,
        bound over the system's list in a mount namespace of its own, so
        nothing in the shell knows about the test. `self.shell` is the
        namespace's launcher, the shell its child."""
        self.shell = Shell(self.env, ["--dev-bind", "/", "/", "--ro-bind", certificate,
                                      "/etc/ssl/certs/ca-certificates.crt", binary()], executable="/usr/bin/bwrap")
        self.addCleanup(self.shell.stop)
        return self.x.wait_for_window("Zelvani")

    def app_page(self, body, headers=None, config="{}"):
        """Serves the web app at /app/ with `body` after the report helper."""
        self.server.config(config)
        self.server.page("/app/", "<!doctype html><html><head><meta charset=utf-8><title>app</title>"
                         + REPORT_SCRIPT + "</head><body>" + body + "</body></html>", headers)

    def app_url(self):
        return self.server.origin + "/app/"
