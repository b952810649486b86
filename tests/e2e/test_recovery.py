"""The window never strands its user: failed loads, a crashed web process,
restarts, embedded frames and pages that navigate away in a loop."""

import math
import os
import signal
import threading
import unittest

from harness import AMBER, Shell, close_to, descendants, retry_button_shown, running, wait_for, web_processes
from services import REPORT_SCRIPT, WebServer
from shell_case import ShellTestCase

PITCH = (0x0A, 0x5A, 0x3C)
STRIPE = (0x0D, 0x6A, 0x47)
WHITE = (0xFF, 0xFF, 0xFF)


def retry_state(x, window):
    """The start page waiting for a retry: its amber button on the pitch's
    two green stripes (the engine's error page has none of these)."""
    if not retry_button_shown(x, window):
        return None
    pixel = x.screenshot(window)
    row = pixel.height // 2
    colours = {pixel(column, row) for column in range(0, pixel.width, 2)}
    if not any(close_to(c, PITCH, 2) for c in colours) or not any(close_to(c, STRIPE, 2) for c in colours):
        return None
    return status_text_pixels(pixel)


def status_text_pixels(pixel):
    """Where the white status text lies: the white pixels in the band above
    the retry button (the heading and the ball lie higher up)."""
    button_top = next(y for y in range(pixel.height)
                      if sum(close_to(pixel(column, y), AMBER) for column in range(pixel.width)) >= 120)
    # The band stops short of the button's focus ring, which is white too.
    return frozenset((column, y) for y in range(max(0, button_top - 80), button_top - 10)
                     for column in range(pixel.width) if pixel(column, y) == WHITE)


def config_checks(server):
    return sum(1 for method, path, _ in server.requests if path == "/api/config")


class RecoveryTest(ShellTestCase):
    def test_failed_load_shows_the_retry_state_and_enter_brings_the_app_back(self):
        self.app_page("<script>report({ loaded: true });</script>")
        page = self.server.routes["/app/"]
        self.server.routes["/app/"] = WebServer.RESET  # the check passes, the web app's load is reset
        window = self.start_shell()
        wait_for(lambda: retry_state(self.x, window), what="the retry state")
        self.assertTrue(self.server.saw("/app/"))
        # The start page reached this way waits for the user: one check only.
        self.assertEqual(config_checks(self.server), 1)

        self.server.routes["/app/"] = page
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.assertEqual(config_checks(self.server), 2)

    def test_app_address_redirecting_elsewhere_shows_the_retry_state(self):
        other = WebServer()
        self.addCleanup(other.stop)
        # The web app's address moved to an origin the window may not show
        # (an http to https move, a "www." host): it goes to the desktop.
        self.server.config("{}")
        self.server.routes["/app/"] = (302, "text/plain", "", {"Location": other.origin + "/app/"})
        window = self.start_shell()
        wait_for(lambda: retry_state(self.x, window), timeout=10, what="the retry state")
        self.assertEqual(self.opener.opened(), ["xdg-open " + other.origin + "/app/"])

        self.app_page("<script>report({ loaded: true });</script>")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.assertEqual(config_checks(self.server), 2)

    def test_killed_web_process_shows_the_crash_text_and_retry_reconnects(self):
        self.app_page("<script>report({ loaded: true });</script>")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})

        for pid in wait_for(lambda: web_processes(self.shell.process.pid), what="the web process"):
            os.kill(pid, signal.SIGKILL)
        crashed_text = wait_for(lambda: retry_state(self.x, window), what="the retry state after the crash")
        self.assertIsNone(self.shell.process.poll())

        # The retry page's own process dies too: the retry page comes back,
        # and nothing reconnects or reloads the web app by itself.
        for _ in range(2):
            before = web_processes(self.shell.process.pid)
            for pid in before:
                os.kill(pid, signal.SIGKILL)
            wait_for(lambda: set(web_processes(self.shell.process.pid)) - set(before),
                     what="a new web process")
            wait_for(lambda: retry_state(self.x, window) == crashed_text, what="the retry state again")
        self.assertIsNone(self.shell.process.poll())
        self.assertEqual(config_checks(self.server), 1)
        self.assertEqual(sum(1 for _, path, _ in self.server.requests if path == "/app/"), 1)

        # A retry while the server is down shows the unreachable sentence,
        # which is not the crash's.
        self.server.routes["/api/config"] = (503, "text/plain", "down", {})
        # The window may still show the last process's picture of the retry
        # page while the new process loads it, and a key pressed before it
        # has is lost, so Enter is pressed until the check comes. (A press
        # the page took hides the button until the check has failed.)
        def retried():
            self.x.press_key("Return")
            try:
                return wait_for(lambda: config_checks(self.server) >= 2, timeout=5, what="the retried check")
            except TimeoutError:
                return False
        wait_for(retried, what="a retry the page took")
        wait_for(lambda: (retry_state(self.x, window) or crashed_text) != crashed_text,
                 what="the unreachable sentence")

        self.server.config("{}")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.assertIsNone(self.shell.process.poll())

    def test_sign_in_cookie_with_an_expiry_survives_a_restart(self):
        self.app_page("<script>report({ cookies: document.cookie });</script>",
                      headers=[("Set-Cookie", "kept=yes; Max-Age=3600; Path=/"),
                               ("Set-Cookie", "session=yes; Path=/")])
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"cookies": "kept=yes; session=yes"})
        engine = [pid for pid, (name, _) in descendants(self.shell.process.pid).items() if name.startswith("WebKit")]
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)
        # The engine's network process keeps the cookie store and may outlive
        # the window for a moment; the second run must not meet it there.
        wait_for(lambda: not any(running(pid) for pid in engine), what="the first run's engine processes to end")
        # The store lies in the engine's data directory for this program.
        stores = [os.path.join(folder, "cookies.sqlite") for folder, _, files in os.walk(self.env["HOME"])
                  if "cookies.sqlite" in files]
        self.assertEqual(len(stores), 1, stores)

        first_run = len(self.server.requests)
        self.app_page("<script>report({ cookies: document.cookie });</script>")
        second = Shell(self.env)
        self.addCleanup(second.stop)
        self.assertEqual(self.server.next_report(), {"cookies": "kept=yes"})
        requests = self.server.requests[first_run:]
        app_cookies = [headers.get("Cookie") for _, path, headers in requests if path == "/app/"]
        self.assertEqual(app_cookies, ["kept=yes"])
        # The server check has its own client and sends no cookie.
        self.assertTrue(all("Cookie" not in headers for _, path, headers in requests if path == "/api/config"))

    def test_foreign_frame_loads_in_place_launches_nothing_and_gets_no_bridge(self):
        other = WebServer()
        self.addCleanup(other.stop)
        probe = ("<!doctype html>" + REPORT_SCRIPT
                 + "<script>const reported = report({ frame: location.pathname, api: typeof window.__ZELVANI__,"
                 " bridge: typeof window.__ZELVANI_BRIDGE__, ipc: typeof window.ipc });</script>")
        # The first frame document moves on to a second by a link click, as a
        # map or a payment check does inside its own frame. It waits for its
        # report's answer first: leaving the page could cancel the report, or
        # let the next page's overtake it.
        other.page("/frame", probe + "<a id=next href='/frame/next'>next</a>"
                   "<script>reported.then(() => document.getElementById('next').click());</script>")
        other.page("/frame/next", probe + "<script>parent.postMessage('done', '*');</script>")
        self.app_page("""
            <a id="away" href="%s/elsewhere">away</a>
            <script>
            addEventListener("message", () => {
              report({ still: location.href }).then(() => document.getElementById("away").click());
            });
            const frame = document.createElement("iframe");
            frame.src = "%s/frame";
            document.body.append(frame);
            </script>""" % (other.origin, other.origin))
        self.start_shell()

        no_bridge = {"api": "undefined", "bridge": "undefined", "ipc": "undefined"}
        self.assertEqual(other.next_report(), dict(no_bridge, frame="/frame"))
        self.assertEqual(other.next_report(), dict(no_bridge, frame="/frame/next"))
        self.assertEqual(self.server.next_report(), {"still": self.app_url()})
        # The main frame's own link to that origin still goes to the desktop.
        wait_for(lambda: self.opener.opened(), what="the launch")
        self.assertEqual(self.opener.opened(), ["xdg-open " + other.origin + "/elsewhere"])

    def test_a_users_click_on_a_foreign_link_is_handed_over_at_once(self):
        other = WebServer()
        self.addCleanup(other.stop)
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/pending"] = lambda: (release.wait(60), (200, "text/plain", "answered", {}))[1]
        # The link covers the whole window, so a click anywhere follows it.
        self.app_page("""
            <a href="%s/page" style="position: fixed; inset: 0">away</a>
            <script>
            fetch("/pending").then(r => r.text()).then(text => report({ pending: text }),
                                                       error => report({ pending: String(error) }));
            report({ ready: true });
            </script>""" % other.origin)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.x.click(window, 200, 200)
        wait_for(lambda: self.opener.opened(), what="the launch")
        self.assertEqual(self.opener.opened(), ["xdg-open " + other.origin + "/page"])
        # Known as the main frame's before it started: the foreign site saw
        # nothing and the page's pending request goes on.
        release.set()
        self.assertEqual(self.server.next_report(), {"pending": "answered"})
        self.assertEqual(other.requests, [])

    def test_a_hostile_page_opens_the_browser_only_a_few_times(self):
        other = WebServer()
        self.addCleanup(other.stop)
        # Fifty foreign frames, then fifty script navigations of the page itself.
        self.app_page("""
            <script>
            (async () => {
              const loaded = [];
              for (let i = 0; i < 50; i++) {
                const frame = document.createElement("iframe");
                loaded.push(new Promise(resolve => frame.addEventListener("load", resolve)));
                frame.src = "%s/frame/" + i;
                document.body.append(frame);
              }
              await Promise.all(loaded);
              const started = performance.now();
              for (let i = 0; i < 50; i++) {
                location.href = "%s/away/" + i;
                await new Promise(resolve => setTimeout(resolve, 40));
              }
              const seconds = (performance.now() - started) / 1000;
              // Kept alive: the engine stops a page's requests when a
              // main-frame navigation starts.
              fetch("/report", { method: "POST", body: JSON.stringify({ done: location.href, seconds }),
                                 keepalive: true });
            })();
            </script>""" % (other.origin, other.origin))
        self.start_shell()
        report = self.server.next_report()
        self.assertEqual(report["done"], self.app_url())
        # Every frame loaded in place.
        wait_for(lambda: all(other.saw(f"/frame/{i}") for i in range(50)), what="the fifty frames")
        wait_for(lambda: self.opener.opened(), what="a launch")
        launched = self.opener.opened()
        # The burst of three and a launch a second while the page navigated,
        # and one more for a navigation whose turn came just after it stopped:
        # six for its two seconds, more only where a loaded machine made its
        # timers late.
        allowed = 3 + math.floor(report["seconds"]) + 1
        self.assertLessEqual(len(launched), allowed, (launched, report))
        self.assertTrue(all(line.startswith("xdg-open " + other.origin + "/away/") for line in launched), launched)

if __name__ == "__main__":
    unittest.main()
