"""Desktop notifications and printing for the web app, in the real window."""

import os
import shutil
import tempfile
import unittest

from Xlib import Xutil

from harness import binary, memory_kib, wait_for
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
        self.start_app_page_as_is(executable)

    def start_app_page_as_is(self, executable=None):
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

    def look_elsewhere(self):
        """Gives the focus to another window. The window has it first, so the
        page losing it shows that the shell has seen this switch, and not a
        state from before the window manager's own focus changes (a window
        just mapped, a dialog just closed) have reached it."""
        self.focus_main_window()
        self.x.focus_elsewhere()
        self.wait_for_focus(False)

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

    def asks_for_attention(self):
        """The window's urgency hint, as the toolkit gives it to the X
        server (WM_HINTS), where a taskbar reads it."""
        hints = self.window.get_wm_hints()
        return bool(hints and hints.flags & Xutil.UrgencyHint)

    def test_a_notification_while_elsewhere_asks_for_attention_until_the_user_returns(self):
        bus = self.start_bus()
        self.start_app()
        self.focus_main_window()
        self.assertEqual(self.notify("while looking", "not shown")["ok"], None)
        # Only a page the user reads goes back to it, after the notification's.
        self.look_elsewhere()
        self.assertFalse(self.asks_for_attention(), "asked while the user looked")

        self.assertEqual(self.notify("goal", "2 - 1")["ok"], None)
        wait_for(lambda: bus.notify_calls(), what="the Notify call")
        wait_for(self.asks_for_attention, what="the window asking for attention")

        self.focus_main_window()
        wait_for(lambda: not self.asks_for_attention(), what="the request for attention ended")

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
        # The shell's server check is a program beside it, and goes with it.
        shutil.copy2(os.path.join(os.path.dirname(binary()), "zelvani-server-check"), copy_dir)
        bus = self.start_bus()
        self.start_app(copy)
        self.look_elsewhere()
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


def instrumented_with_asan(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return any("libasan" in line for line in maps)


class HungNotificationServerTest(DesktopTestCase):
    """A notification server that takes Notify calls and never answers must
    not stall the shell's other commands, nor make it grow."""

    def answers_quickly(self, cmd):
        result = self.server.run_step({"cmd": cmd})
        self.assertIn("ok", result, result)
        # The command itself takes milliseconds; five seconds leave room for a
        # loaded machine under the sanitizers, and are far below the bus's
        # 25-second timeout that a stalled command would wait out.
        self.assertLess(result["elapsed"], 5000, f"{cmd} took {result['elapsed']:.0f} ms")
        return result["elapsed"]

    def close_print_dialog(self):
        dialog = self.x.wait_for_window("Print")
        self.x.close(dialog)
        wait_for(lambda: self.x.find_window("Print") is None, what="the print dialog to close")

    def test_commands_answer_while_notifications_hang(self):
        bus = self.start_bus(with_notification_server=False)
        bus.start_hung_notification_server()
        self.start_app()
        pid = self.shell.process.pid
        figures = {}

        for total, batch in ((8, 8), (1000, 992)):
            # Unfocused, so notify really delivers (closing the print dialog
            # hands the focus back to the window).
            self.look_elsewhere()
            result = self.server.run_step({"cmd": "notify", "args": {"title": "t", "body": "b"}, "times": batch})
            self.assertEqual(result, {**result, "ok": None})
            held = min(total, 32)
            wait_for(lambda: bus.swallowed() >= held, what=f"the hung server holding {held} calls")
            figures[total] = {
                "enable_notifications ms": round(self.answers_quickly("enable_notifications")),
                "print_page ms": round(self.answers_quickly("print_page")),
            }
            self.close_print_dialog()
            figures[total]["rss KiB"] = memory_kib(pid)
            figures[total]["held by the server"] = bus.swallowed()

        print(f"\nhung notification server: {figures}")
        # Calls beyond the ceiling of 32 in flight are dropped, so the server
        # holds 32 (a few more only if the first calls' 25 s ran out
        # meanwhile), and the shell keeps nothing of the rest.
        self.assertLessEqual(figures[1000]["held by the server"], 64, figures)
        # Under AddressSanitizer freed memory waits in the allocator's
        # quarantine (256 MiB by default), so resident memory then measures
        # the sanitizer, not what the shell keeps; the plain build checks it.
        if not instrumented_with_asan(pid):
            self.assertLess(figures[1000]["rss KiB"] - figures[8]["rss KiB"], 32 * 1024, figures)


class PrintTest(DesktopTestCase):
    def test_print_dialog_opens_and_cancelling_changes_nothing(self):
        self.start_app()
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        # A top-level window of its own, with no parent.
        dialog = self.x.wait_for_window("Print")
        self.assertNotEqual(dialog.id, self.window.id)

        # Cancelling prints nothing and leaves the web app answering as before.
        self.x.close(dialog)
        wait_for(lambda: self.x.find_window("Print") is None, what="the dialog to close")
        self.assertEqual(self.server.run_step({"cmd": "enable_notifications"})["ok"], True)

    def print_dialog_ids(self):
        return sorted(window.id for window in self.x.find_windows("Print"))

    def test_one_print_dialog_at_a_time(self):
        self.start_bus()
        self.start_app()
        # A double-click on the web app's print button: two calls at once,
        # both answered as usual.
        result = self.server.run_step({"cmd": "print_page", "times": 2})
        self.assertEqual(result, {**result, "ok": None})
        self.assertNotIn("error", result)
        dialog = self.x.wait_for_window("Print")

        # The page is answered while the dialog is open, and a print request
        # made now is answered without a dialog of its own. Each answer comes
        # after the shell has handled every request made before it, so the
        # second and third requests have had their chance to open a dialog.
        self.assertEqual(self.server.run_step({"cmd": "enable_notifications"})["ok"], True)
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        self.assertEqual(self.server.run_step({"cmd": "notify", "args": {"title": "t", "body": "b"}})["ok"], None)
        self.assertEqual(self.print_dialog_ids(), [dialog.id])

        # Once it is closed, the next request opens a dialog again.
        self.x.close(dialog)
        wait_for(lambda: not self.print_dialog_ids(), what="the dialog to close")
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        self.x.wait_for_window("Print")
        self.assertEqual(len(self.print_dialog_ids()), 1)

    def test_the_pages_own_print_opens_no_second_dialog(self):
        # The page's own window.print(), asked for once print_page's dialog
        # is open, returns without a dialog of its own; a dialog would keep
        # it from returning until that dialog closed. While anything of the
        # page is still loading, the engine puts a print off until the
        # document's load ends instead, so the page waits for its load and
        # reads every answer to its end first.
        self.app_page("""<script>
(async () => {
  if (document.readyState !== "complete")
    await new Promise((loaded) => addEventListener("load", loaded));
  await window.__ZELVANI__.core.invoke("print_page");
  for (;;) {
    const step = await fetch("/step");
    await step.text();
    if (step.status === 200)
      break;
  }
  window.print();
  await report({ returned: true });
})();
</script>""")
        self.start_app_page_as_is()
        dialog = self.x.wait_for_window("Print")
        self.server.steps.put({})
        self.assertEqual(self.server.next_report(), {"returned": True})
        self.assertEqual(self.print_dialog_ids(), [dialog.id])


if __name__ == "__main__":
    unittest.main()
