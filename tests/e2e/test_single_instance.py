"""One running copy per data folder: a later launch hands over to the first."""

import threading
import unittest

from harness import Shell, descendants, running, wait_for
from shell_case import ShellTestCase

NORMAL, ICONIC = 1, 3

# Keeps what the page stores across runs in both places the engine keeps it,
# and says what the previous run left.
STORING_PAGE = """<script>
const before = { stored: localStorage.getItem("kept"), cookies: document.cookie };
const run = String(Number(localStorage.getItem("runs") || 0) + 1);
localStorage.setItem("runs", run);
localStorage.setItem("kept", "yes-" + run);
document.cookie = "kept=yes-" + run + "; Max-Age=3600; Path=/";
report({ before, run });
</script>"""


class SingleInstanceTest(ShellTestCase):
    def wm_state(self, window):
        state = self.x.property(window, "WM_STATE")
        return state[0] if state else None

    def later_launch(self):
        later = Shell(self.env)
        self.addCleanup(later.stop)
        return later

    def close_and_wait(self, shell, window):
        engine = [pid for pid, (name, _) in descendants(shell.process.pid).items() if name.startswith("WebKit")]
        self.x.close(window)
        self.assertEqual(shell.wait(), 0)
        # The engine's processes may outlive the window for a moment while
        # they write what they keep.
        wait_for(lambda: not any(running(pid) for pid in engine), what="the engine processes to end")

    def test_a_later_launch_brings_the_window_forward_and_ends(self):
        self.start_bus(with_notification_server=False)
        self.x.start_window_manager()
        self.app_page("<script>report({ loaded: true });</script>")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.x.minimise(window)
        wait_for(lambda: self.wm_state(window) == ICONIC, what="the window to be minimised")

        later = self.later_launch()
        self.assertEqual(later.wait(), 0)
        self.assertEqual(later.error_output(), "")
        wait_for(lambda: self.wm_state(window) == NORMAL, what="the window to come forward")
        self.assertIsNone(self.shell.process.poll())
        # The later launch loaded nothing of its own.
        self.assertEqual([path for _, path, _ in self.server.requests].count("/app/"), 1)

    def test_without_a_session_bus_a_later_launch_says_so_and_ends(self):
        self.app_page("<script>report({ loaded: true });</script>")
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})

        later = self.later_launch()
        self.assertEqual(later.wait(), 0)
        self.assertIn("Zelvani is already running", later.error_output())
        self.assertIsNone(self.shell.process.poll())
        self.assertEqual([path for _, path, _ in self.server.requests].count("/app/"), 1)

    def test_launches_at_once_and_again_and_again_lose_nothing(self):
        self.start_bus(with_notification_server=False)
        self.app_page(STORING_PAGE)
        # Two launches at the same moment on a fresh folder: one window.
        launches = []
        threads = [threading.Thread(target=lambda: launches.append(Shell(self.env))) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for shell in launches:
            self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        self.assertEqual(self.server.next_report(), {"before": {"stored": None, "cookies": ""}, "run": "1"})
        wait_for(lambda: sum(shell.process.poll() is not None for shell in launches) == 1,
                 what="one of the two launches to end")
        first = next(shell for shell in launches if shell.process.poll() is None)
        self.assertEqual([shell.process.returncode for shell in launches if shell is not first], [0])

        # Many more launches while the first copy runs: each ends at once and
        # none touches the data the first one keeps.
        for _ in range(20):
            self.assertEqual(self.later_launch().wait(), 0)
        self.assertIsNone(first.process.poll())
        self.close_and_wait(first, window)

        self.app_page(STORING_PAGE)
        second = self.later_launch()
        self.x.wait_for_window("Zelvani")
        self.assertEqual(self.server.next_report(),
                         {"before": {"stored": "yes-1", "cookies": "kept=yes-1"}, "run": "2"})
        self.assertIsNone(second.process.poll())


if __name__ == "__main__":
    unittest.main()
