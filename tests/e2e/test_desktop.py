"""Desktop notifications and printing for the web app, in the real window."""

import unittest

from harness import wait_for
from services import STEP_RUNNER
from shell_case import ShellTestCase
from Xlib import X


class DesktopTestCase(ShellTestCase):
    def start_app(self):
        self.app_page(STEP_RUNNER)
        self.window = self.start_shell()

    def wait_for_focus(self, want):
        def settled():
            result = self.server.run_step({"cmd": "enable_notifications"})
            self.assertEqual(result["ok"], True)
            return result["focus"] == want
        wait_for(settled, what=f"page focus {want}")

    def focus_main_window(self):
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.display.sync()
        self.wait_for_focus(True)

    def notify(self, title, body):
        return self.server.run_step({"cmd": "notify", "args": {"title": title, "body": body}})


class NotificationTest(DesktopTestCase):
    def test_notifies_only_while_the_user_looks_elsewhere(self):
        bus = self.start_bus()
        self.start_app()

        self.focus_main_window()
        self.assertEqual(self.notify("while looking", "not shown")["ok"], None)

        self.x.focus_elsewhere()
        self.wait_for_focus(False)
        self.assertEqual(self.notify("T" * 81, "é" * 161)["ok"], None)
        self.assertEqual(self.notify("", "second")["ok"], None)
        wait_for(lambda: len(bus.notify_calls()) >= 2, what="two Notify calls")

        calls = sorted(bus.notify_calls(), key=lambda call: call[4])  # deliveries may overtake each other
        self.assertEqual(calls, [
            ["zelvani", 0, "zelvani", "", "second", [], {}, -1],
            ["zelvani", 0, "zelvani", "T" * 80, "é" * 160, [], {}, -1],
        ])

    def test_argument_errors_and_a_missing_notification_server(self):
        self.start_bus(with_notification_server=False)
        self.start_app()
        self.assertEqual(self.server.run_step({"cmd": "notify", "args": {"title": 3, "body": "x"}})["error"],
                         "invalid args `title` for command `notify`: invalid type: number `3`, expected a string")
        self.x.focus_elsewhere()
        self.wait_for_focus(False)
        # Nobody answers on the bus; the page learns nothing of it.
        self.assertEqual(self.notify("lost", "quietly")["ok"], None)
        self.assertEqual(self.server.run_step({"cmd": "enable_notifications"})["ok"], True)


class PrintTest(DesktopTestCase):
    def test_print_dialog_opens_and_cancelling_changes_nothing(self):
        self.start_app()
        self.assertEqual(self.server.run_step({"cmd": "print_page"}), {"ok": None, "focus": True})
        # A top-level window of its own. (The shell passes no parent; the
        # engine still marks it transient for the web view's window.)
        dialog = self.x.wait_for_window("Print")
        self.assertNotEqual(dialog.id, self.window.id)

        # Cancelling prints nothing and leaves the web app answering as before.
        self.x.close(dialog)
        wait_for(lambda: self.x.find_window("Print") is None, what="the dialog to close")
        self.assertEqual(self.server.run_step({"cmd": "enable_notifications"})["ok"], True)


if __name__ == "__main__":
    unittest.main()
