"""One running copy per data folder: a later launch hands over to the first."""

import fcntl
import os
import subprocess
import threading
import unittest

from harness import Shell, descendants, running, terminate, wait_for
from services import SYSTEM_PYTHON, TEST_DATA
from shell_case import ShellTestCase

NORMAL, ICONIC = 1, 3
APPLICATION_ID = "com.holtvenster.zelvani"


def folder_bus_name(folder):
    """The well-known name the copy on `folder` asks for: the application id
    and "d" with the 64-bit FNV-1a hash of the folder's canonical path."""
    hash = 0xcbf29ce484222325
    for byte in os.path.realpath(folder).encode():
        hash = ((hash ^ byte) * 0x100000001b3) & 0xffffffffffffffff
    return f"{APPLICATION_ID}.d{hash:016x}"


def locked_by_another(path):
    """Whether another process holds an flock on the file at `path`."""
    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


class Squatter:
    """Another program on the bus that owns `names` before the shell and
    answers Activate as the shell does, recording each call's startup id."""

    def __init__(self, bus, names):
        self.log_path = os.path.join(bus.directory, "squatter-calls")
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(TEST_DATA, "dbus", "activation_squatter.py"), self.log_path, *names],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        said = self.process.stdout.readline().split()
        if len(said) != 2 or said[0] != b"ready":
            raise RuntimeError(f"the squatter did not start (status {self.process.poll()})")
        self.unique_name = said[1].decode()

    def calls(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as log:
            return [line.rstrip("\n") for line in log]

    def stop(self):
        terminate(self.process)
        self.process.stdout.close()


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

    def test_an_address_noted_on_another_bus_is_never_called(self):
        # What a copy left from the session before: on this bus the same
        # connection name may be another program's.
        self.app_page("<script>report({ loaded: true });</script>")
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.start_bus(with_notification_server=False)
        squatter = Squatter(self.bus, [])
        self.addCleanup(squatter.stop)
        address = os.path.join(self.env["HOME"], ".local", "share", APPLICATION_ID, "instance.address")
        this_bus = subprocess.run(
            ["dbus-send", f"--bus={self.bus.address}", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"],
            capture_output=True, text=True, check=True).stdout.strip()
        another_bus = "0" * 32
        self.assertNotEqual(this_bus, another_bus)

        for bus_id, status, calls in [(another_bus, 101, []), (this_bus, 0, [""])]:
            with self.subTest(bus_id=bus_id):
                with open(address, "w") as record:
                    record.write(f"{bus_id} {squatter.unique_name}\n")
                later = self.later_launch()
                self.assertEqual(later.wait(), status)
                # The same record on the bus it names is called: the bus's
                # id alone keeps the call from the stranger.
                self.assertEqual(squatter.calls(), calls)
                if status:
                    self.assertIn("it is on another session bus", later.error_output())

    def test_a_later_launch_reaches_the_copy_that_holds_the_folder_not_a_program_with_its_names(self):
        self.start_bus(with_notification_server=False)
        self.x.start_window_manager()
        folder = os.path.join(self.env["HOME"], ".local", "share", APPLICATION_ID)
        os.makedirs(folder, mode=0o700)
        squatter = Squatter(self.bus, [folder_bus_name(folder), APPLICATION_ID])
        self.addCleanup(squatter.stop)
        self.app_page("<script>report({ loaded: true });</script>")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        # It says so once, and runs as the first copy all the same.
        wait_for(lambda: "another program holds it" in self.shell.error_output(),
                 what="the first copy to say it does not have its name")
        said = [line for line in self.shell.error_output().splitlines() if "session bus" in line]
        self.assertEqual(said, [f"Zelvani does not have its name {folder_bus_name(folder)} on the session bus: "
                                "another program holds it"])
        self.x.minimise(window)
        wait_for(lambda: self.wm_state(window) == ICONIC, what="the window to be minimised")

        later = Shell(dict(self.env, DESKTOP_STARTUP_ID="zelvani-later-launch"))
        self.addCleanup(later.stop)
        self.assertEqual(later.wait(), 0)
        self.assertEqual(later.error_output(), "")
        wait_for(lambda: self.wm_state(window) == NORMAL, what="the window to come forward")
        self.assertEqual(self.x.property(window, "_NET_STARTUP_ID"), b"zelvani-later-launch")
        self.assertEqual(squatter.calls(), [])
        self.assertEqual([path for _, path, _ in self.server.requests].count("/app/"), 1)

    def test_one_copy_per_folder_whatever_is_at_the_lock_files_place(self):
        self.start_bus(with_notification_server=False)
        self.x.start_window_manager()
        self.app_page("<script>report({ loaded: true });</script>")
        cases = [
            ("a plain file", lambda path: open(path, "w").close()),
            ("a folder", os.mkdir),
            ("a dangling link", lambda path: os.symlink("/nonexistent/zelvani/instance.lock", path)),
            ("a named pipe", os.mkfifo),
        ]
        for what, make in cases:
            with self.subTest(what):
                root = os.path.join(self.env["HOME"], what.replace(" ", "-"))
                env = dict(self.env, XDG_DATA_HOME=os.path.join(root, "data"),
                           XDG_CACHE_HOME=os.path.join(root, "cache"))
                folder = os.path.join(env["XDG_DATA_HOME"], APPLICATION_ID)
                os.makedirs(folder, mode=0o700)
                lock_path = os.path.join(folder, "instance.lock")
                make(lock_path)
                first = Shell(env)
                self.addCleanup(first.stop)
                self.assertEqual(self.server.next_report(), {"loaded": True})
                window = self.window_of(first)
                if os.path.isfile(lock_path) and not os.path.islink(lock_path):
                    # What a copy of an earlier release locks, still held.
                    self.assertTrue(locked_by_another(lock_path))
                self.x.minimise(window)
                wait_for(lambda: self.wm_state(window) == ICONIC, what="the window to be minimised")

                later = Shell(env)
                self.addCleanup(later.stop)
                self.assertEqual(later.wait(), 0)
                wait_for(lambda: self.wm_state(window) == NORMAL, what="the window to come forward")
                self.assertEqual(self.x.find_windows("Zelvani"), [window])
                first.stop()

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
