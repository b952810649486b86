"""How often the window hands addresses to the desktop: once for each thing
the user did, however fast, and a few times at most for everything else."""

import unittest

from harness import wait_for
from services import WebServer
from shell_case import ShellTestCase


class LaunchTest(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.other = WebServer()
        self.addCleanup(self.other.stop)

    def test_five_clicks_on_five_links_within_a_second_launch_five_times(self):
        links = "".join(
            f'<a href="{self.other.origin}/{i}" style="position: fixed; left: 0; top: {i * 120}px;'
            f' width: 200px; height: 100px">{i}</a>' for i in range(5))
        self.app_page(links + "<script>report({ ready: true });</script>")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        for i in range(5):
            self.x.click(window, 100, i * 120 + 50)
        wait_for(lambda: len(self.opener.opened()) >= 5, what="five launches")
        self.assertEqual(sorted(self.opener.opened()),
                         sorted(f"xdg-open {self.other.origin}/{i}" for i in range(5)))

    def test_a_second_click_at_the_same_spot_reaches_the_page(self):
        # Nothing moves the pointer between the clicks: a view whose input
        # state went stale when the first navigation was stopped would drop
        # the second.
        self.app_page(f'''<a href="{self.other.origin}/same" style="position: fixed; inset: 0">same</a>
            <script>report({{ ready: true }});</script>''')
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.x.click(window, 300, 300)
        wait_for(lambda: len(self.opener.opened()) >= 1, what="the first launch")
        self.x.click(window, 300, 300)
        wait_for(lambda: len(self.opener.opened()) >= 2, what="the second launch")
        self.assertEqual(self.opener.opened(), [f"xdg-open {self.other.origin}/same"] * 2)

    def test_a_minute_of_script_navigations_launches_no_more_than_the_burst(self):
        # Every 200 ms for half a minute, then a reload, which must not
        # refill the budget, and on until a minute has passed.
        self.app_page("""
            <script>
            (async () => {
              const phase = sessionStorage.getItem("phase") || "first";
              if (phase === "first")
                sessionStorage.setItem("started", String(Date.now()));
              const started = Number(sessionStorage.getItem("started"));
              const until = started + (phase === "first" ? 30000 : 60000);
              for (let i = 0; Date.now() < until; i++) {
                location.href = "%s/loop/" + phase + "/" + i;
                await new Promise(resolve => setTimeout(resolve, 200));
              }
              if (phase === "first") {
                sessionStorage.setItem("phase", "second");
                location.reload();
                return;
              }
              fetch("/report", { method: "POST", body: JSON.stringify({ done: location.href }), keepalive: true });
            })();
            </script>""" % self.other.origin)
        self.start_shell()
        self.assertEqual(self.server.next_report(timeout=120), {"done": self.app_url()})
        launched = self.opener.opened()
        self.assertGreater(len(launched), 0)
        self.assertLessEqual(len(launched), 3, launched)
        self.assertTrue(all(line.startswith(f"xdg-open {self.other.origin}/loop/first/") for line in launched),
                        launched)


if __name__ == "__main__":
    unittest.main()
