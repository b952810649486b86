"""The window decides each main-frame navigation before its first request
leaves the shell: another site hears nothing from it, and the desktop
handler gets what the page asked for."""

import unittest

from harness import wait_for
from services import WebServer
from shell_case import ShellTestCase


def button(name, row):
    return (f'<button id="{name}" style="position: fixed; left: 0; top: {row * 120}px;'
            f' width: 200px; height: 100px">{name}</button>')


class BeforeSendingTest(ShellTestCase):
    def test_other_sites_hear_nothing_from_script_navigations_forms_and_redirects(self):
        other = WebServer()
        self.addCleanup(other.stop)
        other.page("/frame", "<!doctype html>a frame of another site")
        self.server.routes["/go"] = (302, "text/plain", "", {"Location": other.origin + "/redirected?from=go"})
        self.app_page(button("post", 0) + button("script", 1) + button("redirect", 2) + f"""
            <form id="form" method="post" action="{other.origin}/form"><input name="secret" value="s3cret"></form>
            <iframe src="{other.origin}/frame" style="position: fixed; left: 300px; top: 0"></iframe>
            <script>
            const on = (id, act) => document.getElementById(id).addEventListener("click", act);
            on("post", () => document.getElementById("form").submit());
            on("script", () => {{ location.href = "{other.origin}/script?q=1#top"; }});
            on("redirect", () => {{ location.href = "/go"; }});
            report({{ ready: true }});
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        # A frame of another site loads in place.
        wait_for(lambda: other.saw("/frame"), what="the frame")

        self.x.click(window, 100, 50)
        self.x.click(window, 100, 170)
        script = "xdg-open " + other.origin + "/script?q=1#top"
        wait_for(lambda: script in self.opener.opened(), what="the script navigation handed over")
        self.x.click(window, 100, 290)
        redirected = "xdg-open " + other.origin + "/redirected?from=go"
        wait_for(lambda: redirected in self.opener.opened(), what="the redirect's target handed over")

        # The form's fields cannot follow its address, so it opened nothing.
        self.assertEqual(sorted(self.opener.opened()), sorted([script, redirected]))
        self.assertEqual([path for _, path, _ in other.requests], ["/frame"])
        self.assertTrue(self.server.saw("/go"))


if __name__ == "__main__":
    unittest.main()
