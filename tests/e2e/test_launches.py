"""How often the window hands addresses to the desktop: once for each thing
the user did, however fast, and a few times at most for everything else."""

import threading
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

    def test_one_click_whose_handler_sets_twenty_timers_launches_four_times_at_most(self):
        # The engine passes the click's gesture on to each timer its handler
        # sets; the window counts the one press the toolkit saw.
        self.app_page(f"""
            <button id="go" style="position: fixed; left: 0; top: 0; width: 400px; height: 200px">go</button>
            <a href="{self.other.origin}/after" style="position: fixed; left: 0; top: 300px; width: 400px;
               height: 200px">after</a>
            <script>
            document.getElementById("go").addEventListener("click", () => {{
              for (let i = 0; i < 20; i++)
                setTimeout(() => {{ location.href = "{self.other.origin}/timer/" + i; }}, 40 * i);
              setTimeout(() => fetch("/report", {{ method: "POST", body: JSON.stringify({{ done: true }}),
                                                 keepalive: true }}), 40 * 20 + 200);
            }});
            report({{ ready: true }});
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.x.click(window, 200, 100)
        self.assertEqual(self.server.next_report(), {"done": True})
        # A later click of the user's still launches, after all of them.
        self.x.click(window, 200, 400)
        wait_for(lambda: f"xdg-open {self.other.origin}/after" in self.opener.opened(), what="the click's launch")
        timers = [line for line in self.opener.opened() if "/timer/" in line]
        self.assertGreater(len(timers), 0)
        self.assertLessEqual(len(timers), 4, timers)
        self.assertEqual(self.other.requests, [])

    def test_a_click_in_a_popup_is_the_popups_alone(self):
        # Window `main` spends its budget first; its pop-up's link is then
        # clicked, and `main`'s script goes to the same address at once.
        self.server.page("/app/links", f"""<!doctype html><title>Links</title>
            <a id="shared" href="{self.other.origin}/shared" style="position: fixed; inset: 0">shared</a>
            <script>
            document.getElementById("shared").addEventListener("click", () => opener.postMessage("clicked", "*"));
            </script>""")
        self.app_page(f"""
            <button id="open" style="position: fixed; right: 0; bottom: 0; width: 200px; height: 100px">open</button>
            <a href="{self.other.origin}/after" style="position: fixed; right: 0; bottom: 150px; width: 200px;
               height: 100px">after</a>
            <script>
            addEventListener("message", (event) => {{
              if (event.data !== "clicked")
                return;
              // The engine stops the page's requests once the navigation has
              // begun: only then is it reported, so the click below comes
              // after it began and is no press it could have been given.
              fetch("/app/hold").catch(() => fetch("/report", {{
                method: "POST", body: JSON.stringify({{ followed: true }}), keepalive: true }}));
              location.href = "{self.other.origin}/shared";
            }});
            // Small, in the corner the buttons below leave free.
            document.getElementById("open").addEventListener("click", () => open("/app/links", "", "width=300,height=200"));
            for (let i = 0; i < 3; i++)
              setTimeout(() => {{ location.href = "{self.other.origin}/unasked/" + i; }}, 300 * i);
            report({{ ready: true }});
            </script>""")
        held = threading.Event()
        self.addCleanup(held.set)
        self.server.routes["/app/hold"] = lambda: held.wait(60) and (200, "text/plain", "", {})
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        wait_for(lambda: len(self.opener.opened()) >= 3, what="the budget's three launches")
        geometry = window.get_geometry()
        self.x.click(window, geometry.width - 100, geometry.height - 50)
        popup = self.x.wait_for_window("Links \u2014 127.0.0.1")
        self.x.click(popup, 100, 100)
        self.assertEqual(self.server.next_report(), {"followed": True})
        self.x.click(window, geometry.width - 100, geometry.height - 200)
        wait_for(lambda: f"xdg-open {self.other.origin}/after" in self.opener.opened(), what="the click's launch")
        self.assertEqual([line for line in self.opener.opened() if line.endswith("/shared")],
                         [f"xdg-open {self.other.origin}/shared"])
        self.assertEqual(len(self.opener.opened()), 5, self.opener.opened())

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
