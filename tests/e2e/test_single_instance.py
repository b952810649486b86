"""One running copy per data folder: a later launch hands over to the first."""

import os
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

    def test_a_later_launch_that_reaches_nobody_fails_and_says_why(self):
        # The first copy holds the folder but has no session bus to answer on.
        self.app_page("<script>report({ loaded: true });</script>")
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        without_bus = dict(self.env)
        self.start_bus(with_notification_server=False)

        cases = [("without a session bus", without_bus, "no session bus"),
                 ("on a bus where no copy answers", self.env, "no answer")]
        for what, env, reason in cases:
            with self.subTest(what):
                later = Shell(env)
                self.addCleanup(later.stop)
                self.assertEqual(later.wait(), 101)
                self.assertIn("Zelvani is already running", later.error_output())
                self.assertIn(reason, later.error_output())
        self.assertIsNone(self.shell.process.poll())
        self.assertEqual([path for _, path, _ in self.server.requests].count("/app/"), 1)

    def window_of(self, shell):
        def found():
            for window in self.x.find_windows("Zelvani"):
                pid = self.x.property(window, "_NET_WM_PID")
                if pid is not None and pid[0] == shell.process.pid:
                    return window
            return None
        return wait_for(found, what=f"the window of process {shell.process.pid}")

    def test_copies_on_two_data_folders_each_bring_only_their_own_window_forward(self):
        self.start_bus(with_notification_server=False)
        self.x.start_window_manager()
        self.app_page("<script>report({ loaded: true });</script>")
        copies = []
        for name in ("first", "second"):
            env = dict(self.env, XDG_DATA_HOME=os.path.join(self.env["HOME"], name, "data"),
                       XDG_CACHE_HOME=os.path.join(self.env["HOME"], name, "cache"))
            shell = Shell(env)
            self.addCleanup(shell.stop)
            self.assertEqual(self.server.next_report(), {"loaded": True})
            copies.append((env, shell, self.window_of(shell)))

        # The second copy's launches first: it started later, so a name shared
        # by both copies would belong to the first.
        for env, shell, window in reversed(copies):
            for _, _, each in copies:
                self.x.minimise(each)
                wait_for(lambda: self.wm_state(each) == ICONIC, what="the windows to be minimised")
            later = Shell(env)
            self.addCleanup(later.stop)
            self.assertEqual(later.wait(), 0)
            wait_for(lambda: self.wm_state(window) == NORMAL, what="the window of the launch's folder to come forward")
            others = [each for _, _, each in copies if each != window]
            self.assertEqual([self.wm_state(other) for other in others], [ICONIC])
        self.assertEqual([shell.process.poll() for _, shell, _ in copies], [None, None])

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
