"""From the start page to the web app, and links that leave it."""

import json
import threading
import unittest

from harness import retry_button_shown, wait_for
from services import WebServer
from shell_case import ShellTestCase

def config_checks(server):
    return sum(1 for _, path, _ in server.requests if path == "/api/config")


class ConnectTest(ShellTestCase):
    def test_loads_the_web_app_after_the_server_check(self):
        self.app_page("<script>report({ href: location.href, api: typeof window.__ZELVANI__.core.invoke });</script>")
        self.env["ZELVANI_SERVER"] = self.server.origin + "///"  # trailing slashes are stripped
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"href": self.app_url(), "api": "function"})

        method, path, headers = self.server.requests[0]
        self.assertEqual((method, path), ("GET", "/api/config"))
        names = {name.lower(): value for name, value in headers.items()}
        self.assertEqual(names["accept"], "*/*")
        self.assertEqual(names["accept-encoding"], "gzip")
        self.assertEqual(names["host"], self.server.origin.removeprefix("http://"))
        self.assertTrue(names["user-agent"].startswith("curl/"))
        self.assertEqual(set(names), {"accept", "accept-encoding", "host", "user-agent"})
        # The check started with the process is the one the start page used.
        self.assertEqual(config_checks(self.server), 1)

    def test_failed_check_shows_retry_and_enter_retries(self):
        self.app_page("<script>report({ loaded: true });</script>")
        self.server.routes["/api/config"] = (500, "text/plain", "down for maintenance", {})
        window = self.start_shell()
        wait_for(lambda: retry_button_shown(self.x, window), what="the retry button")
        self.assertFalse(self.server.saw("/app/"))

        # The retry button has the focus, so Enter retries at once.
        self.server.config("{}")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        # The retry checked afresh instead of reusing the early answer.
        self.assertEqual(config_checks(self.server), 2)

    def test_closing_while_the_server_check_waits_exits_at_once(self):
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/api/config"] = lambda: release.wait(60) and None
        window = self.start_shell()
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        self.x.close(window)
        # The pending check is abandoned; the process does not wait for it.
        self.assertEqual(self.shell.wait(), 0)

    def test_links_that_leave_the_web_app(self):
        # Foreign sites are played by a second loopback server: the window
        # only hands a main-frame address over once the engine has shown the
        # navigation to be the main frame's (its response or its failure).
        other = WebServer()
        self.addCleanup(other.stop)
        self.server.page("/app/next", "<!doctype html><script>fetch('/report', {method: 'POST', "
                         "body: JSON.stringify({ next: location.pathname })});</script>")
        # An http issuer is never listed, so its pages leave the window too.
        issuer = other.origin + "/login"
        web = other.origin + "/page?x=1#top"
        self.app_page("""
            <a id="file" href="file:///etc/passwd">file</a>
            <a id="custom" href="steam://run/1">custom</a>
            <a id="web" href="%s">web</a>
            <a id="issuer" href="%s">issuer</a>
            <a id="mail" href="mailto:team@example.org">mail</a>
            <a id="tel" href="tel:+31201234567">tel</a>
            <a id="next" href="/app/next">next</a>
            <script>
            // Follows the link the test names at /current. Starting a
            // main-frame navigation stops the page's own requests, so this
            // one asks again until the test names the next link.
            const clicked = new Set();
            (async () => {
              for (;;) {
                try {
                  const step = await (await fetch("/current")).json();
                  if (!clicked.has(step.click + step.round)) {
                    clicked.add(step.click + step.round);
                    document.getElementById(step.click).click();
                    report({ clicked: step.click, still: location.href }).catch(() => {});
                  }
                } catch {}
                await new Promise(resolve => setTimeout(resolve, 50));
              }
            })();
            </script>""" % (web, issuer), config='{"oidc": {"issuer": "%s"}}' % issuer)
        current = {"click": None, "round": 0}
        self.server.routes["/current"] = lambda: (200, "application/json", json.dumps(current), {})
        self.start_shell()
        # One click at a time: a navigation started before the previous one
        # was handed over replaces it, as in a browser.
        want = []
        for link, launch in (("file", None), ("custom", None), ("web", web), ("issuer", issuer),
                             ("mail", "mailto:team@example.org"), ("tel", "tel:+31201234567")):
            current["click"] = link
            if launch:
                want.append("xdg-open " + launch)
                # Launches are limited to a few at once and then one a
                # second, so a quick click may open nothing; click again.
                def launched_after_a_click():
                    try:
                        return wait_for(lambda: "xdg-open " + launch in self.opener.opened(), timeout=3,
                                        what=f"the launch for {link}")
                    except TimeoutError:
                        current["round"] += 1
                        return False
                wait_for(launched_after_a_click, what=f"the launch for {link}")
            else:
                # A refused link leaves the page as it is, so its report arrives.
                while self.server.next_report() != {"clicked": link, "still": self.app_url()}:
                    pass
        # Another page of the server's origin stays in the window.
        current["click"] = "next"
        while self.server.next_report() != {"next": "/app/next"}:
            pass
        # The file and custom-scheme links, clicked first, were refused
        # without a launch.
        self.assertEqual(set(self.opener.opened()), set(want))


if __name__ == "__main__":
    unittest.main()
