"""Window `main` of the real shell, seen from the X server."""

import os
import threading
import time
import unittest

from Xlib import X

from harness import (AMBER, Shell, XServer, base_environment, close_to, descendants, remove_tree, retry_button_shown,
                     wait_for)
from services import WebServer

PITCH = (0x0A, 0x5A, 0x3C)
STRIPE = (0x0D, 0x6A, 0x47)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.env = base_environment(self.x.name)
        self.shell = None

    def tearDown(self):
        if self.shell:
            self.shell.stop()
        self.x.stop()
        remove_tree(self.env["HOME"])
        remove_tree(self.env["XDG_RUNTIME_DIR"])

    def start(self, args=()):
        self.shell = Shell(self.env, args)
        return self.x.wait_for_window("Zelvani")

    def test_window_attributes(self):
        window = self.start()
        geometry = window.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (1180, 820))

        hints = window.get_wm_normal_hints()
        self.assertEqual((hints.min_width, hints.min_height), (360, 560))
        # No upper limit: the maximum-size flag (bit 5) is not set.
        self.assertFalse(hints.flags & (1 << 5))

        icon = self.x.property(window, "_NET_WM_ICON")
        self.assertIsNotNone(icon)
        sizes = []
        at = 0
        while at < len(icon):
            width, height = icon[at], icon[at + 1]
            sizes.append((width, height))
            at += 2 + width * height
        self.assertIn((32, 32), sizes)

        # No menu bar: the web view fills the whole window, so the start page's
        # stripes reach the top edge.
        def striped_top():
            pixel = self.x.screenshot(window)
            return close_to(pixel(10, 2), PITCH) or close_to(pixel(10, 2), STRIPE)
        wait_for(striped_top, what="the start page at the top edge")

    def test_start_page_settles_in_retry_state(self):
        window = self.start()

        wait_for(lambda: retry_button_shown(self.x, window), what="the amber retry button")
        # Stripes are 48 logical pixels wide and alternate from the left edge.
        pixel = self.x.screenshot(window)
        self.assertTrue(close_to(pixel(24, 700), PITCH))
        self.assertTrue(close_to(pixel(72, 700), STRIPE))

    def test_closing_the_window_exits_with_status_zero(self):
        window = self.start()
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)
        self.assertEqual(self.shell.error_output(), "")

    def test_extra_arguments_are_ignored(self):
        window = self.start(["--help", "--display=:999", "https://elsewhere.example/"])
        self.assertEqual(window.get_geometry().width, 1180)
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)


class BallTest(unittest.TestCase):
    """The ball while the server check is held, drawn however the machine
    renders (without a GPU, without accelerated compositing)."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.server = WebServer()
        self.addCleanup(self.server.stop)
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/api/config"] = lambda: release.wait(60) and None
        self.env = base_environment(self.x.name)
        self.env["ZELVANI_SERVER"] = self.server.origin
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])

    def frames_while_checking(self, enough, what):
        """Frames of the window taken during one server check, until
        `enough(frames)` holds for the (time, frame) pairs. The shell gives a
        check ten seconds; one that runs out meanwhile brings the retry state,
        which moves the layout and stops the ball, so then Enter starts
        another check and the frames are taken again."""
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        # The heading is drawn once the page has painted.
        wait_for(lambda: self.heading_painted(window), what="the start page painted")
        frames = []

        def observed():
            frame = self.frame(window)
            # Without the retry state now, the frame was taken while checking.
            if retry_button_shown(self.x, window):
                frames.clear()
                self.x.press_key("Return")
                wait_for(lambda: not retry_button_shown(self.x, window), what="another server check")
                return False
            frames.append((time.monotonic(), frame))
            return enough(frames)
        wait_for(observed, what=what)
        return {frame for _, frame in frames}

    def heading_painted(self, window):
        """Whether the amber half of the name is on screen."""
        pixel = self.x.screenshot(window)
        return any(close_to(pixel(x, y), AMBER) for y in range(0, pixel.height, 3)
                   for x in range(pixel.width // 2, pixel.width // 2 + 120, 3))

    def frame(self, window):
        geometry = window.get_geometry()
        return window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF).data

    def test_ball_moves_while_the_server_check_runs(self):
        frames = self.frames_while_checking(lambda frames: len({frame for _, frame in frames}) > 1,
                                            "the ball to move")
        self.assertGreater(len(frames), 1)

    def test_ball_stays_still_when_the_desktop_asks_for_reduced_motion(self):
        settings = os.path.join(self.env["HOME"], ".config", "gtk-3.0")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as ini:
            ini.write("[Settings]\ngtk-enable-animations=false\n")
        # Two seconds hold more than two bounces of a moving ball.
        frames = self.frames_while_checking(lambda frames: frames[-1][0] - frames[0][0] >= 2,
                                            "two seconds of frames")
        self.assertEqual(len(frames), 1)


def has_render_node():
    return os.path.isdir("/dev/dri") and any(name.startswith("renderD") for name in os.listdir("/dev/dri"))


@unittest.skipIf(has_render_node(), "this machine has a render node, so the engine keeps its default renderer")
class RendererWithoutGpuTest(unittest.TestCase):
    """Without a GPU the engine's DMA-BUF renderer is left off, which the
    engine's processes inherit from the shell; a user's own setting stands."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.env = base_environment(self.x.name)
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])

    def engine_variable(self):
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        self.x.wait_for_window("Zelvani")
        found = {}

        def web_process_environment():
            for pid, (name, _) in descendants(shell.process.pid).items():
                if not name.startswith("WebKitWebProces"):
                    continue
                try:
                    with open(f"/proc/{pid}/environ", "rb") as environ:
                        found["entries"] = environ.read().split(b"\0")
                        return True
                except OSError:
                    continue
            return False
        wait_for(web_process_environment, what="the web process")
        values = [entry.split(b"=", 1)[1] for entry in found["entries"]
                  if entry.startswith(b"WEBKIT_DISABLE_DMABUF_RENDERER=")]
        return values[0].decode() if values else None

    def test_renderer_off_without_a_render_node(self):
        self.assertEqual(self.engine_variable(), "1")

    def test_the_users_own_setting_stands(self):
        self.env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "0"
        self.assertEqual(self.engine_variable(), "0")

    def test_the_variable_is_set_while_the_main_thread_is_the_only_one(self):
        # Another thread may read the environment while it changes: the early
        # server check's worker (started whenever there is a server to check),
        # the instance claim's bus connection, the toolkit's and the engine's.
        server = WebServer()
        self.addCleanup(server.stop)
        self.env["ZELVANI_SERVER"] = server.origin
        changes = os.path.join(self.env["HOME"], "environment-changes")
        self.env["LD_PRELOAD"] = os.environ["ZELVANI_ENVIRONMENT_GUARD"]
        self.env["ZELVANI_ENVIRONMENT_GUARD_LOG"] = changes
        # The toolkit takes the launch's startup id out of the environment.
        self.env["DESKTOP_STARTUP_ID"] = "zelvani-launch-1"
        self.assertEqual(self.engine_variable(), "1")
        with open(changes) as log:  # made by the guard as it loads
            self.assertEqual(log.read(), "")
        # The id still reaches the display, which names the launch with it.
        window = self.x.wait_for_window("Zelvani")
        leader = self.x.display.create_resource_object("window", self.x.property(window, "WM_CLIENT_LEADER")[0])
        self.assertEqual(self.x.property(leader, "_NET_STARTUP_ID"), b"zelvani-launch-1")


class NoDisplayTest(unittest.TestCase):
    def test_fails_with_status_101_without_a_display(self):
        env = base_environment()
        try:
            shell = Shell(env)
            self.assertEqual(shell.wait(), 101)
            self.assertIn("Failed to initialize gtk backend!", shell.error_output())
            shell.stop()
        finally:
            remove_tree(env["HOME"])
            remove_tree(env["XDG_RUNTIME_DIR"])


if __name__ == "__main__":
    unittest.main()
