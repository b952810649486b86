"""Every request a page makes for a new window: links aimed at one, clicks
that ask for one, window.open and forms. Other sites go to the desktop once,
the web app's own pages open in pop-up windows of the shell."""

import threading
import unittest

from harness import wait_for
from services import REPORT_SCRIPT, STEP_RUNNER, WebServer
from shell_case import ShellTestCase
from test_desktop import DesktopTestCase


def box(left, top, width=200, height=100):
    return f"position: fixed; left: {left}px; top: {top}px; width: {width}px; height: {height}px"


# The pop-ups' title: their page's, and the host their document comes from.
POPUP = "Pop-up \u2014 127.0.0.1"

# Places to click, in window coordinates, with the boxes below.
FIRST, SECOND, THIRD, FOURTH = (100, 50), (100, 200), (100, 350), (100, 500)


class NewWindowTest(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.other = WebServer()
        self.addCleanup(self.other.stop)

    def launches(self, count):
        """Waits for `count` launches and returns them all, sorted: the
        launchers are detached and log in any order."""
        try:
            wait_for(lambda: len(self.opener.opened()) >= count, timeout=15, what=f"{count} launches")
        except TimeoutError:
            raise AssertionError(self.opener.opened())
        return sorted(self.opener.opened())

    def test_links_that_ask_for_a_new_window_go_to_the_desktop_once(self):
        self.app_page(f"""
            <a href="{self.other.origin}/blank" target="_blank" style="{box(0, 0)}">blank</a>
            <a href="{self.other.origin}/named" target="elsewhere" style="{box(0, 150)}">named</a>
            <a href="{self.other.origin}/modified" style="{box(0, 300)}">modified</a>
            <a href="mailto:secretaris@club.example" target="_blank" style="{box(0, 450)}">mail</a>
            <script>report({{ ready: true }});</script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.x.click(window, *FIRST)
        self.x.click(window, *SECOND)
        self.x.click(window, *THIRD, holding=("Control_L",))
        self.x.click(window, *THIRD, button=2)
        self.x.click(window, *THIRD, holding=("Shift_L",))
        self.x.click(window, *FOURTH)
        want = sorted(["xdg-open " + self.other.origin + "/blank", "xdg-open " + self.other.origin + "/named",
                       "xdg-open mailto:secretaris@club.example"]
                      + ["xdg-open " + self.other.origin + "/modified"] * 3)
        self.assertEqual(self.launches(6), want)
        # No window opened, and the other site saw nothing.
        self.assertEqual(self.other.requests, [])
        self.assertEqual(len(self.x.find_windows("Zelvani")), 1)
        self.assertEqual(self.x.find_windows(""), [])

    def test_window_open_of_another_site_needs_a_users_click(self):
        self.app_page(f"""
            <button id="open" style="{box(0, 0)}">open</button>
            <script>
            document.getElementById("open").addEventListener("click", () => {{
              const opened = window.open("{self.other.origin}/clicked");
              report({{ clicked: opened === null }});
            }});
            // No gesture: the engine's own pop-up blocking stops it.
            report({{ unasked: window.open("{self.other.origin}/unasked") === null }});
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"unasked": True})
        self.x.click(window, *FIRST)
        self.assertEqual(self.server.next_report(), {"clicked": True})
        self.assertEqual(self.launches(1), ["xdg-open " + self.other.origin + "/clicked"])
        self.assertEqual(self.other.requests, [])


POPUP_PAGE = """<!doctype html><html><head><meta charset=utf-8><title>Pop-up</title>""" + REPORT_SCRIPT + """
<script>
addEventListener("message", async (event) => {
  if (event.data.from !== "main")
    return;
  const notify = await window.__ZELVANI__.core.invoke("notify", { title: "t", body: "b" })
    .then(() => "sent", (error) => String(error));
  await report({ popupGot: event.data, notify, label: window.__ZELVANI_BRIDGE__.metadata.currentWindow.label });
  // Closes once the test has seen it.
  await fetch("/step");
  window.close();
});
window.opener.postMessage({ from: "popup" }, "*");
</script></head><body>pop-up</body></html>"""


class PopupTest(ShellTestCase):
    def opener_page(self, script=""):
        """The web app with a button (at FIRST) that opens its own page in a
        small pop-up placed clear of the button's corner, and reports what
        passes between them."""
        self.server.page("/app/popup", POPUP_PAGE)
        self.app_page(f"""
            <button id="open" style="position: fixed; right: 0; bottom: 0; width: 200px; height: 100px">open</button>
            <script>
            let popup = null;
            addEventListener("message", (event) => {{
              if (event.data.from !== "popup")
                return;
              report({{ mainGot: event.data, fromOpened: event.source === popup }});
              popup.postMessage({{ from: "main" }}, "*");
              const watch = setInterval(() => {{
                if (popup.closed) {{ clearInterval(watch); report({{ closed: true }}); }}
              }}, 50);
            }});
            document.getElementById("open").addEventListener("click", () => {{
              const opened = window.open("/app/popup", "", "width=300,height=200");
              if (opened) popup = opened;
              report({{ opened: opened !== null }});
            }});
            {script}
            report({{ ready: true }});
            </script>""")

    def click_open(self, window, **how):
        geometry = window.get_geometry()
        self.x.click(window, geometry.width - 100, geometry.height - 50, **how)

    def test_own_page_opens_in_a_popup_that_talks_to_its_opener_and_closes(self):
        self.opener_page()
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.click_open(window)
        self.assertEqual(self.server.next_report(), {"opened": True})
        self.assertEqual(self.server.next_report(), {"mainGot": {"from": "popup"}, "fromOpened": True})
        # The pop-up's pages get the page scripts, and no grant.
        self.assertEqual(self.server.next_report(), {
            "popupGot": {"from": "main"}, "notify": "Command notify not allowed by ACL", "label": "main"})
        popup = self.x.wait_for_window(POPUP)
        geometry = popup.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (300, 200))
        icon = self.x.property(popup, "_NET_WM_ICON")
        self.assertIsNotNone(icon)
        self.server.steps.put({})
        self.assertEqual(self.server.next_report(), {"closed": True})
        wait_for(lambda: not self.x.find_windows(POPUP), what="the pop-up to close")
        self.assertIsNotNone(self.x.find_window("Zelvani"))
        self.assertIsNone(self.shell.process.poll())
        self.assertEqual(self.opener.opened(), [])

    def test_main_calls_over_script_messages_are_refused_while_a_popup_is_open(self):
        """A pop-up shares window `main`'s message handler, which cannot tell
        whose message it gets: a call of `main` that goes that way (its
        policy blocks the "ipc" scheme) is refused rather than left waiting."""
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>"
                         "<script>window.opener.postMessage({ from: 'popup' }, '*');</script>")
        self.app_page(f"""
            <button id="open" style="{box(0, 0)}">open</button>
            <script>
            const api = window.__ZELVANI__.core;
            const settle = (call) => call.then((ok) => ({{ ok }}), (error) => ({{ error: String(error) }}));
            addEventListener("message", async (event) => {{
              if (event.data.from === "popup")
                report({{ withPopup: await settle(api.invoke("enable_notifications")) }});
            }});
            document.getElementById("open").addEventListener("click", () => window.open("/app/popup"));
            settle(api.invoke("enable_notifications")).then((alone) => report({{ alone }}));
            </script>""", headers={"Content-Security-Policy": "connect-src 'self'"})
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"alone": {"ok": True}})
        self.x.click(window, *FIRST)
        self.assertEqual(self.server.next_report(), {"withPopup": {
            "error": "The shell cannot tell which window sent this call while a pop-up window is open"}})

    def test_the_window_managers_close_closes_a_popup_and_its_opener_sees_it(self):
        self.opener_page()
        # Says hello, then stays until it is closed from outside.
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>"
                         "<script>window.opener.postMessage({ from: 'popup' }, '*');</script>")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.click_open(window)
        self.assertEqual(self.server.next_report(), {"opened": True})
        self.assertEqual(self.server.next_report(), {"mainGot": {"from": "popup"}, "fromOpened": True})
        self.x.close(self.x.wait_for_window(POPUP))
        self.assertEqual(self.server.next_report(), {"closed": True})
        self.assertIsNotNone(self.x.find_window("Zelvani"))

    def test_an_own_link_clicked_for_a_new_window_opens_a_popup(self):
        self.server.page("/app/other", "<!doctype html><title>Pop-up</title>another page of the app")
        # In the corner that the pop-ups, centred on the window, leave free.
        self.app_page("""<a href="/app/other" style="position: fixed; right: 0; bottom: 0; width: 200px;
            height: 100px">other</a><script>report({ ready: true });</script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.click_open(window, holding=("Control_L",))
        popup = self.x.wait_for_window(POPUP)
        geometry = popup.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (520, 640))
        self.click_open(window, button=2)
        wait_for(lambda: len(self.x.find_windows(POPUP)) == 2, what="a second pop-up")
        self.assertEqual(self.opener.opened(), [])

    def test_a_popup_that_names_no_size_gets_the_default_size_centred_on_its_opener(self):
        # The engine reports a size for these too: its smallest window for
        # the link, the opener's size for window.open.
        self.server.page("/app/other", "<!doctype html><title>Pop-up</title>another page of the app")
        self.app_page("""
            <a href="/app/other" target="_blank"
               style="position: fixed; right: 0; bottom: 0; width: 200px; height: 50px; display: block">link</a>
            <button onclick="window.open('/app/other')"
               style="position: fixed; left: 0; bottom: 0; width: 200px; height: 50px">open</button>
            <script>report({ ready: true });</script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        opener = window.get_geometry()
        root = self.x.display.screen().root
        opener_at = root.translate_coords(window, 0, 0)
        centre = (opener_at.x + opener.width // 2, opener_at.y + opener.height // 2)
        for what, spot in (("a link aimed at a new window", (opener.width - 100, opener.height - 25)),
                           ("window.open without features", (100, opener.height - 25))):
            with self.subTest(what):
                self.x.click(window, *spot)
                popup = self.x.wait_for_window(POPUP)
                geometry = popup.get_geometry()
                at = root.translate_coords(popup, 0, 0)
                self.assertEqual((geometry.width, geometry.height), (520, 640))
                self.assertEqual((at.x + geometry.width // 2, at.y + geometry.height // 2), centre)
                self.x.close(popup)
                wait_for(lambda: not self.x.find_windows(POPUP), what="the pop-up to close")

    def test_at_most_four_popups_and_main_closes_them_all(self):
        # The pop-ups here stay open: this page never answers them.
        self.opener_page()
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>stays")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        opened = []
        for _ in range(5):
            self.click_open(window)
            opened.append(self.server.next_report()["opened"])
        self.assertEqual(opened, [True, True, True, True, False])
        wait_for(lambda: len(self.x.find_windows(POPUP)) == 4, what="four pop-ups")
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)
        self.assertEqual(self.x.find_windows(POPUP), [])

    def test_a_crashed_popup_closes_and_main_recovers(self):
        import os
        import signal
        from test_recovery import retry_state, web_processes
        self.opener_page()
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>stays")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.click_open(window)
        self.assertEqual(self.server.next_report(), {"opened": True})
        self.x.wait_for_window(POPUP)
        for pid in web_processes(self.shell.process.pid):
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not self.x.find_windows(POPUP), what="the dead pop-up to close")
        wait_for(lambda: retry_state(self.x, window), what="window main's retry state")
        self.assertIsNone(self.shell.process.poll())


class PopupDocumentTest(ShellTestCase):
    """A pop-up shows the web app's own documents and nothing else, judged
    by the origin the engine gave the document, not by its address."""

    def setUp(self):
        super().setUp()
        self.other = WebServer()
        self.addCleanup(self.other.stop)

    def test_a_blank_window_a_frame_of_another_site_writes_into_never_appears(self):
        # A ticket widget of another site inside the web app: after one
        # click in it, it writes a sign-in form of its own into a blank
        # window. It reports to its own server.
        self.other.page("/widget", "<!doctype html><title>widget</title>" + REPORT_SCRIPT + """
            <button id="buy" style="position: fixed; inset: 0">kaarten</button>
            <script>
            document.getElementById("buy").addEventListener("click", () => {
              const w = open();
              if (!w) { report({ opened: false }); return; }
              w.document.write("<title>Zelvani - inloggen</title><input type=password>");
              w.document.close();
              const watch = setInterval(() => {
                if (w.closed) { clearInterval(watch); report({ opened: true, closed: true }); }
              }, 50);
            });
            report({ ready: true });
            </script>""")
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>own")
        self.app_page(f"""
            <iframe src="{self.other.origin}/widget" style="{box(0, 0, 400, 200)}; border: 0"></iframe>
            <button id="open" style="position: fixed; right: 0; bottom: 0; width: 200px; height: 100px">open</button>
            <script>
            document.getElementById("open").addEventListener("click", () => open("/app/popup"));
            report({{ ready: true }});
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.assertEqual(self.other.next_report(), {"ready": True})
        self.x.click(window, 100, 50)
        # The engine handed the widget a window, which closed unseen.
        self.assertEqual(self.other.next_report(), {"opened": True, "closed": True})
        self.assertEqual(self.x.find_windows("Zelvani - inloggen"), [])
        self.assertEqual(self.x.find_windows("Zelvani - inloggen \u2014 127.0.0.1"), [])
        # The web app's own pop-up still opens, titled with its host.
        geometry = window.get_geometry()
        self.x.click(window, geometry.width - 100, geometry.height - 50)
        self.x.wait_for_window(POPUP)
        self.assertEqual(len(self.x.find_windows(POPUP)), 1)
        self.assertEqual(self.opener.opened(), [])

    def test_a_popup_whose_first_navigation_is_replaced_shows_the_second_page(self):
        held = threading.Event()
        self.addCleanup(held.set)

        def slow():
            held.wait(30)
            return (200, "text/html; charset=utf-8", "<!doctype html><title>Slow</title>slow", {})
        self.server.routes["/app/slow"] = slow
        self.server.page("/app/inloggen", "<!doctype html><title>Inloggen</title>form")
        self.app_page("""
            <button id="open" style="position: fixed; right: 0; bottom: 0; width: 200px; height: 100px">open</button>
            <script>
            document.getElementById("open").addEventListener("click", () => {
              const w = open("/app/slow");
              // While the first page is on its way, the address changes.
              fetch("/step").then(() => { w.location = "/app/inloggen"; });
            });
            report({ ready: true });
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        geometry = window.get_geometry()
        self.x.click(window, geometry.width - 100, geometry.height - 50)
        wait_for(lambda: self.server.saw("/app/slow"), what="the first page's request")
        self.server.steps.put({})
        self.x.wait_for_window("Inloggen \u2014 127.0.0.1")
        self.assertEqual(self.x.find_windows("Slow \u2014 127.0.0.1"), [])


class PopupGrantTest(DesktopTestCase):
    def test_a_popup_forced_onto_script_messages_borrows_no_grant(self):
        """A pop-up runs on its opener's content manager, so its script
        messages reach the handler of window `main`. Its policy blocks the
        "ipc" scheme, which sends its call that way."""
        bus = self.start_bus()
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>" + REPORT_SCRIPT + """<script>
            // The transport warns just before it sends the call as a script
            // message; the pop-up closes once that has gone.
            console.warn = () => queueMicrotask(() => report({ fellBack: true }).then(() => window.close()));
            window.__ZELVANI__.core.invoke("notify", { title: "from the pop-up", body: "b" });
            </script>""", {"Content-Security-Policy": "connect-src 'self'"})
        self.app_page(STEP_RUNNER + """
            <button id="open" style="position: fixed; left: 0; top: 0; width: 200px; height: 100px">open</button>
            <script>
            document.getElementById("open").addEventListener("click", () => window.open("/app/popup"));
            </script>""")
        self.window = self.start_shell()
        self.focus_main_window()
        self.x.click(self.window, 100, 50)
        self.assertEqual(self.server.next_report(), {"fellBack": True})
        wait_for(lambda: not self.x.find_windows(POPUP), what="the pop-up to close")
        # The pop-up's message was handled before its close request; a call
        # of window `main` after it is the only one to reach the bus.
        self.look_elsewhere()
        self.assertEqual(self.notify("from main", "b")["ok"], None)
        wait_for(bus.notify_calls, what="the Notify call")
        self.assertEqual([call[3] for call in bus.notify_calls()], ["from main"])


if __name__ == "__main__":
    unittest.main()
