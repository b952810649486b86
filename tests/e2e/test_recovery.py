"""The window never strands its user: failed loads, a crashed web process,
a hung one, restarts, embedded frames and pages that navigate away in a
loop."""

import math
import os
import signal
import threading
import time
import unittest

from accessibility import Announcements, accessible_objects, where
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


def busy_seconds(pid):
    """The CPU time the web processes among the descendants of `pid` used."""
    total = 0
    for child in web_processes(pid):
        try:
            with open(f"/proc/{child}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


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

HANG_BAR = "Pagina reageert niet"
MAIN_TITLE = "Zelvani"
POPUP_TITLE = "Pop-up \u2014 127.0.0.1"
HANG_BUTTONS = ("Wachten", "Pagina stoppen")
# The page answers, then runs a script that never ends.
ENDLESS_LOOP = "<script>report({ loaded: true }).then(() => setTimeout(() => { for (;;) {} }, 100));</script>"
# The page answers, then is busy until the server says it may stop: it
# asks between stretches of a tenth of a second of work, each time with a
# request that holds the page until it is answered, so the page takes no
# key in between.
BUSY_UNTIL_TOLD = """<script>
report({ loaded: true }).then(() => setTimeout(() => {
  for (;;) {
    const until = performance.now() + 100;
    while (performance.now() < until) {}
    const ask = new XMLHttpRequest();
    ask.open("GET", "/go-on", false);
    ask.send();
    if (ask.responseText === "stop") break;
  }
  report({ recovered: true });
}, 100));
</script>"""


class HangTest(ShellTestCase):
    """A page whose script never ends: the window offers to wait or to stop
    it, and its screen reader sees the bar. The probes leave out the page's
    own accessible objects, which the hung web process would not answer."""

    def setUp(self):
        super().setUp()
        self.start_bus(with_notification_server=False)
        self.env.pop("NO_AT_BRIDGE", None)

    def widgets(self):
        return accessible_objects(self.bus.address, self.shell.process.pid, shell_only=True)

    def bar_shows(self):
        return any(item["name"] == HANG_BAR and item["showing"] for item in self.widgets())

    def hang_buttons(self, title=MAIN_TITLE):
        """The bar's buttons showing in the window titled `title`."""
        return {item["name"]: item for item in self.widgets()
                if item["role"] == "push button" and item["showing"] and item["name"] in HANG_BUTTONS
                and item["window"] == title}

    def takes_presses(self, title=MAIN_TITLE):
        buttons = self.hang_buttons(title)
        return set(buttons) == set(HANG_BUTTONS) and not any(button["description"] for button in buttons.values())

    def press(self, window, name, keys=(), title=MAIN_TITLE):
        """Clicks `name` through the X server, or presses its `keys`, once
        the bar takes presses (a screen reader hears "Werkt over een
        ogenblik" of its buttons until then)."""
        wait_for(lambda: self.takes_presses(title), what="the bar to take presses")
        if keys:
            self.x.press_keys(*keys)
            return
        spot = wait_for(lambda: where(self.bus.address, self.shell.process.pid, name, shell_only=True),
                        what=f"the {name} button")
        self.x.click(window, *spot)

    def hang(self, window=None):
        """Once the page's script runs (its web process burns CPU time), the
        user presses a key on the frozen page (or, given its `window`, clicks
        it), which the web process never answers; the moment they did."""
        start = busy_seconds(self.shell.process.pid)
        wait_for(lambda: busy_seconds(self.shell.process.pid) - start >= 0.3, what="the page's script to run")
        if window:
            self.x.click(window, 300, 300)
        else:
            self.x.press_key("Down")
        return time.monotonic()

    def test_a_user_who_only_clicks_the_frozen_page_gets_the_bar_too(self):
        self.app_page(ENDLESS_LOOP)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        frozen = self.hang(window)
        wait_for(self.bar_shows, timeout=12, what="the bar within twelve seconds of the click")
        self.assertGreaterEqual(time.monotonic() - frozen, 9.5, "the bar came before ten silent seconds")

    def test_an_endless_loop_gets_the_bar_wachten_waits_and_stopping_brings_the_app_back(self):
        self.app_page(ENDLESS_LOOP)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        announced = Announcements(self.bus.address, self.shell.process.pid)
        self.addCleanup(announced.stop)
        frozen = self.hang()
        wait_for(self.bar_shows, timeout=12, what="the bar within twelve seconds")
        self.assertGreaterEqual(time.monotonic() - frozen, 9.5, "the bar came before ten silent seconds")
        # Named, said and never in the way: both buttons are the keyboard's,
        # but the focus stays where it was.
        self.assertIn("reageert niet", announced.next(timeout=5))
        bar = [item for item in self.widgets() if item["name"] == HANG_BAR]
        self.assertTrue(bar and bar[0]["showing"])
        self.assertTrue(any(item["showing"] and item["role"] == "label" and "reageert niet" in item["text"]
                            for item in self.widgets()))
        buttons = self.hang_buttons()
        self.assertEqual(set(buttons), set(HANG_BUTTONS))
        self.assertTrue(all(button["focusable"] and not button["focused"] for button in buttons.values()))

        # F6 reaches the bar's first button, which the hung page never
        # hands back (Tab stays in the page).
        self.x.press_key("F6")
        wait_for(lambda: self.hang_buttons().get("Wachten", {}).get("focused"), what="F6 on Wachten")

        # Wachten, by its key (the hung page keeps every other key, Tab
        # too): the bar goes, taking the keyboard off it, and comes back
        # only after ten more seconds.
        self.press(window, "Wachten", keys=("Alt_L", "w"))
        waited = time.monotonic()
        wait_for(lambda: not self.bar_shows(), what="the bar gone after Wachten")
        self.assertFalse(any(item["focused"] for item in self.widgets() if item["role"] == "push button"),
                         "the keyboard stayed on a bar nobody sees")
        wait_for(self.bar_shows, timeout=15, what="the bar back after ten more seconds")
        self.assertGreaterEqual(time.monotonic() - waited, 9.5, "the bar came back too soon")
        self.assertIn("reageert niet", announced.next(timeout=5))

        # Pagina stoppen ends the web process; the crash recovery follows.
        before = set(web_processes(self.shell.process.pid))
        self.press(window, "Pagina stoppen")
        wait_for(lambda: retry_state(self.x, window), what="the retry state after the stop")
        self.assertFalse(before & set(web_processes(self.shell.process.pid)), "the hung process lives on")
        self.assertFalse(self.bar_shows())
        self.assertIsNone(self.shell.process.poll())

        self.app_page("<script>report({ loaded: 'again' });</script>")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": "again"})

    def test_a_key_held_since_before_the_bar_does_not_stop_the_page(self):
        from Xlib import X, XK
        from Xlib.ext import xtest
        self.app_page(ENDLESS_LOOP)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.hang()
        # Alt+S held down from before the bar shows: the server repeats the
        # S, each repeat one more Alt+S, until a second after the bar takes
        # presses (some 25 repeats that the bar must not count).
        alt = self.x.display.keysym_to_keycode(XK.string_to_keysym("Alt_L"))
        xtest.fake_input(self.x.display, X.KeyPress, alt)
        self.x.display.sync()
        opened = []
        def a_second_after_the_bar_takes_presses():
            if not opened and self.takes_presses():
                opened.append(time.monotonic())
            return opened and time.monotonic() - opened[0] >= 1
        try:
            self.x.hold_key("s", until=a_second_after_the_bar_takes_presses, what="the bar to take presses")
        finally:
            xtest.fake_input(self.x.display, X.KeyRelease, alt)
            self.x.display.sync()
        self.assertTrue(self.bar_shows())
        self.assertFalse(retry_state(self.x, window))
        # A press of its own stops the page.
        self.press(window, "Pagina stoppen", keys=("Alt_L", "s"))
        wait_for(lambda: retry_state(self.x, window), what="the retry state after the stop")

    def test_a_page_that_recovers_by_itself_hides_the_bar(self):
        told = threading.Event()
        self.addCleanup(told.set)
        self.server.routes["/go-on"] = lambda: (200, "text/plain", "stop" if told.is_set() else "go on", {})
        self.app_page(BUSY_UNTIL_TOLD)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.hang()
        wait_for(self.bar_shows, timeout=12, what="the bar within twelve seconds")
        told.set()
        self.assertEqual(self.server.next_report(), {"recovered": True})
        wait_for(lambda: not self.bar_shows(), what="the bar gone with the hang")
        # Nothing was stopped: the page goes on in the process it had.
        self.assertIsNone(self.shell.process.poll())
        self.assertFalse(retry_state(self.x, window))

    def test_a_hung_popup_offers_the_stop_which_closes_it_and_puts_main_on_its_retry_page(self):
        # The pop-up shares window `main`'s web process: its endless loop
        # hangs both.
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>" + REPORT_SCRIPT
                         + ENDLESS_LOOP)
        self.app_page("""<a href="/app/popup" target="_blank" style="position: fixed; right: 0; bottom: 0;
            width: 200px; height: 100px">pop-up</a><script>report({ ready: true });</script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        geometry = window.get_geometry()
        self.x.click(window, geometry.width - 100, geometry.height - 50)
        self.x.wait_for_window(POPUP_TITLE)
        self.assertEqual(self.server.next_report(), {"loaded": True})
        self.hang()
        # The pop-up, where the user pressed the key, shows the bar (window
        # `main`, hung as well, may show its own).
        wait_for(lambda: POPUP_TITLE in {item["window"] for item in self.widgets()
                                         if item["name"] == HANG_BAR and item["showing"]},
                 timeout=12, what="the bar in the pop-up")

        self.press(None, "Pagina stoppen", keys=("Alt_L", "s"), title=POPUP_TITLE)
        wait_for(lambda: self.x.find_window(POPUP_TITLE) is None, what="the pop-up closed")
        wait_for(lambda: retry_state(self.x, window), what="window main's retry state")
        # No bar stays behind in either window.
        self.assertFalse(self.bar_shows())
        self.assertIsNone(self.shell.process.poll())
        self.app_page("<script>report({ loaded: 'again' });</script>")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": "again"})


if __name__ == "__main__":
    unittest.main()
