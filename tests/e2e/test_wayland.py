"""The whole road under a real Wayland compositor (weston, headless): the
window's app id, the server check, the web app and a notification.

Headless weston has no input devices, so no seat ever gives the window the
keyboard focus: the window is never activated, and the shell (like the page)
sees it unfocused throughout. Wayland also has no way for another client to
minimise or focus a window, nor does the compositor tell a client it was
minimised. So here only the unfocused case of the foreground rule can be
shown; focus and minimising are covered under X11 with a window manager
(test_desktop.py)."""

import os
import re
import unittest

from harness import Shell, WaylandServer, remove_tree, wait_for, wayland_environment
from packaging import APP_ID
from services import REPORT_SCRIPT, STEP_RUNNER, SessionBus, WebServer

REPOSITORY = os.path.join(os.path.dirname(__file__), "..", "..")
SET_APP_ID = re.compile(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)')


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.compositor = WaylandServer()
        self.addCleanup(self.compositor.stop)
        self.server = WebServer()
        self.addCleanup(self.server.stop)
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)
        self.addCleanup(remove_tree, self.bus.directory)
        self.bus.start_notification_server()
        self.env = wayland_environment(self.compositor)
        self.addCleanup(remove_tree, self.env["HOME"])
        self.env["ZELVANI_SERVER"] = self.server.origin
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def app_ids(self, shell):
        return SET_APP_ID.findall(shell.error_output())

    def test_the_whole_road_under_wayland(self):
        self.server.config("{}")
        self.server.page("/app/", "<!doctype html><html><head><meta charset=utf-8><title>app</title>"
                         + REPORT_SCRIPT + "</head><body>" + STEP_RUNNER + "</body></html>")
        shell = Shell(self.env)
        self.addCleanup(shell.stop)

        # The compositor matches the window to the desktop entry of this ID.
        wait_for(lambda: self.app_ids(shell), what="the window's app id")
        self.assertTrue(os.path.exists(os.path.join(REPOSITORY, "data", APP_ID + ".desktop")))

        # The start page checks the server, and the web app loads and calls in.
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        answer = self.server.run_step({"cmd": "enable_notifications"})
        self.assertEqual(answer["ok"], True)
        self.assertFalse(answer["focus"], "headless weston gives no window the focus")

        answer = self.server.run_step({"cmd": "notify", "args": {"title": "rust", "body": "0 - 0"}})
        self.assertEqual(answer["ok"], None)
        wait_for(self.bus.notify_calls, what="the Notify call")
        # Notifications keep the executable's name, whatever the app id.
        self.assertEqual(self.bus.notify_calls(), [["zelvani", 0, "zelvani", "rust", "0 - 0", [], {}, -1]])

        # One announcement, never corrected later: the id was right from the start.
        self.assertEqual(self.app_ids(shell), [APP_ID])
        self.assertEqual(shell.process.poll(), None, shell.error_output()[-2000:])


if __name__ == "__main__":
    unittest.main()
