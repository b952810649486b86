"""Window `main` of the real shell, seen from the X server."""

import unittest

from harness import Shell, XServer, base_environment, close_to, remove_tree, retry_button_shown, wait_for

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
