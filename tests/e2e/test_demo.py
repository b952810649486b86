"""The road a newcomer takes: the shell pointed at the demo server, the demo
web app in the window, and its notification on the desktop."""

import unittest

from Xlib import X
from Xlib.ext import xtest

import os

from accessibility import accessible_objects
from demo_app import AMBER, export_button_centre, notify_button
from demo_server import DemoServer
from harness import Shell, XServer, base_environment, close_to, remove_tree, wait_for
from services import SessionBus

# The amber button at the 60 % opacity of a disabled one, over the white card.
# A pop-up is titled with its page and the host it comes from.
DEMO_POPUP = "Zelvani demo pop-up \u2014 127.0.0.1"
DISABLED = tuple(round(0.6 * amber + 0.4 * 0xFF) for amber in AMBER)


class DemoRoadTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.bus = SessionBus()
        self.addCleanup(remove_tree, self.bus.directory)
        self.addCleanup(self.bus.stop)
        self.bus.start_notification_server()
        self.demo = DemoServer()
        self.addCleanup(self.demo.stop)
        self.env = base_environment(self.x.name)
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])
        self.env["ZELVANI_SERVER"] = self.demo.base
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def click(self, window, x, y):
        origin = window.translate_coords(self.x.display.screen().root, 0, 0)
        # translate_coords gives the root's position relative to the window.
        root_x, root_y = x - origin.x, y - origin.y
        display = self.x.display
        xtest.fake_input(display, X.MotionNotify, x=root_x, y=root_y)
        xtest.fake_input(display, X.ButtonPress, 1)
        xtest.fake_input(display, X.ButtonRelease, 1)
        # Off the window again, so the button loses its hover look.
        screen = display.screen()
        xtest.fake_input(display, X.MotionNotify, x=screen.width_in_pixels - 1, y=screen.height_in_pixels - 1)
        display.sync()

    def test_demo_app_notifies_while_the_user_is_elsewhere(self):
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        left, top, right, bottom = notify_button(self.x, window)
        centre = ((left + right) // 2, (top + bottom) // 2)

        # The user switches away first; a click does not bring the focus back
        # without a window manager, so the countdown ends with the window in
        # the background.
        self.x.focus_elsewhere()

        # The page may draw the button before its script has taken the clicks,
        # so a click counts once the countdown has disabled the button (its
        # padding shows the disabled colour); until then it is clicked again,
        # which a disabled button ignores.
        def counting_down():
            return close_to(self.x.screenshot(window)(left + 8, centre[1]), DISABLED, 8)

        def clicked():
            self.click(window, *centre)
            try:
                return wait_for(counting_down, timeout=10, what="the countdown")
            except TimeoutError:
                return False
        wait_for(clicked, what="a click the page took")

        calls = wait_for(self.bus.notify_calls, what="the demo app's notification")
        self.assertEqual(len(calls), 1, calls)
        app_name, replaces, icon, title, body = calls[0][:5]
        self.assertEqual((app_name, replaces, icon, title), ("zelvani", 0, "zelvani", "Zelvani demo"))
        self.assertTrue(body.startswith("Goal! This notification came from the demo web app"), body)

    def test_demo_app_exports_a_csv_file_into_downloads(self):
        # The toolkit's accessibility bridge shows the bar's texts to the test.
        self.env.pop("NO_AT_BRIDGE", None)
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        centre = export_button_centre(self.x, window)
        # Without a desktop setting, downloads go to ~/Downloads.
        saved = os.path.join(self.env["HOME"], "Downloads", "uitslagen.csv")

        # As with the notify button, the page may draw the button before its
        # script has taken the clicks: it is clicked until the file comes.
        def exported():
            if not os.path.exists(saved):
                self.click(window, *centre)
            try:
                return wait_for(lambda: os.path.exists(saved), timeout=10, what="the export")
            except TimeoutError:
                return False
        wait_for(exported, what="a click the page took")
        with open(saved, "rb") as csv:
            self.assertTrue(csv.read().startswith(b"ploeg;gespeeld;punten\r\n"))

        def bar_says(text):
            return any(item["role"] == "label" and item["showing"] and text in (item["name"], item["text"])
                       for item in accessible_objects(self.bus.address, shell.process.pid))
        wait_for(lambda: bar_says("uitslagen.csv is gedownload"), what="the download bar")

    def test_demo_popup_says_hello_to_its_opener_and_closes(self):
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        notify_button(self.x, window)  # the demo app is drawn
        # The keyboard reaches the pop-up button as it reaches any: notify,
        # print, export, the two links, then the pop-up button.
        def opened():
            for key in ["Tab"] * 6 + ["Return"]:
                self.x.press_key(key)
            try:
                return wait_for(lambda: self.x.find_window(DEMO_POPUP), timeout=5, what="the pop-up")
            except TimeoutError:
                return False
        wait_for(opened, what="the demo pop-up")
        # Its hello is answered, and it closes itself.
        wait_for(lambda: not self.x.find_windows(DEMO_POPUP), what="the pop-up to close")
        self.assertIsNotNone(self.x.find_window("Zelvani"))
        self.assertIsNone(shell.process.poll())


if __name__ == "__main__":
    unittest.main()
