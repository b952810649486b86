"""From the start page to the web app, and links that leave it."""

import threading
import unittest

from harness import retry_button_shown, wait_for
from shell_case import ShellTestCase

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

    def test_closing_while_the_server_check_waits_exits_at_once(self):
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/api/config"] = lambda: release.wait(60) and None
        window = self.start_shell()
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        self.x.close(window)
        # The pending check is abandoned; the process does not wait for it.
        self.assertEqual(self.shell.wait(timeout=15), 0)

    def test_links_that_leave_the_web_app(self):
        self.server.page("/app/next", "<!doctype html><script>fetch('/report', {method: 'POST', "
                         "body: JSON.stringify({ next: location.pathname })});</script>")
        # An http issuer is never listed, so its pages leave the window too.
        issuer = "http://issuer.example/login"
        self.app_page("""
            <a id="file" href="file:///etc/passwd">file</a>
            <a id="custom" href="steam://run/1">custom</a>
            <a id="web" href="https://example.org/page?x=1#top">web</a>
            <a id="issuer" href="%s">issuer</a>
            <a id="mail" href="mailto:team@example.org">mail</a>
            <a id="tel" href="tel:+31201234567">tel</a>
            <a id="next" href="/app/next">next</a>
            <script>
            for (const id of ["file", "custom", "web", "issuer", "mail", "tel"])
              document.getElementById(id).click();
            report({ still: location.href }).then(() => document.getElementById("next").click());
            </script>""" % issuer, config='{"oidc": {"issuer": "%s"}}' % issuer)
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"still": self.app_url()})
        # Another page of the server's origin stays in the window.
        self.assertEqual(self.server.next_report(), {"next": "/app/next"})

        want = ["xdg-open https://example.org/page?x=1#top", "xdg-open " + issuer,
                "xdg-open mailto:team@example.org", "xdg-open tel:+31201234567"]
        wait_for(lambda: len(self.opener.opened()) >= len(want), what="the launcher calls")
        # Decisions are made in order, so the file and custom-scheme links,
        # clicked first, were refused without a launch. The launchers are
        # detached and may log in any order.
        self.assertCountEqual(self.opener.opened(), want)


if __name__ == "__main__":
    unittest.main()
