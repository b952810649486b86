"""Desktop notifications and printing for the web app, in the real window."""

import os
import shutil
import tempfile
import unittest

from harness import binary, wait_for
from services import STEP_RUNNER
from shell_case import ShellTestCase


class DesktopTestCase(ShellTestCase):
    """Focus and minimising only behave as on a desktop with a window
    manager, so these tests run one."""

    def setUp(self):
        super().setUp()
        self.x.start_window_manager()

    def start_app(self, executable=None):
        self.app_page(STEP_RUNNER)
        self.window = self.start_shell(executable)

    def wait_for_page(self, key, want):
        def settled():
            result = self.server.run_step({"cmd": "enable_notifications"})
            self.assertEqual(result["ok"], True)
            return result[key] == want
        wait_for(settled, what=f"page {key} {want}")

    def wait_for_focus(self, want):
        self.wait_for_page("focus", want)

    def focus_main_window(self):
        self.x.activate(self.window)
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

    def test_notifies_while_minimised(self):
        bus = self.start_bus()
        self.start_app()
        self.focus_main_window()
        self.x.minimise(self.window)
        # The engine hides the page of a minimised window; once the page says
        # so, the toolkit has seen the new state too.
        self.wait_for_page("visibility", "hidden")
        self.assertEqual(self.notify("half time", "1 - 1")["ok"], None)
        wait_for(lambda: bus.notify_calls(), what="the Notify call")
        self.assertEqual(bus.notify_calls(), [["zelvani", 0, "zelvani", "half time", "1 - 1", [], {}, -1]])

    def test_names_the_program_by_its_file_name(self):
        copy_dir = tempfile.mkdtemp(prefix="zelvani-copy-")
        self.addCleanup(shutil.rmtree, copy_dir, True)
        copy = os.path.join(copy_dir, "voetbal-venster")
        shutil.copy2(binary(), copy)
        bus = self.start_bus()
        self.start_app(copy)
        self.x.focus_elsewhere()
        self.wait_for_focus(False)
        self.assertEqual(self.notify("goal", "2 - 1")["ok"], None)
        wait_for(lambda: bus.notify_calls(), what="the Notify call")
        self.assertEqual(bus.notify_calls(),
                         [["voetbal-venster", 0, "voetbal-venster", "goal", "2 - 1", [], {}, -1]])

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
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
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
