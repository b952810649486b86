"""The web app asks for the user's location, and the answer is remembered."""

import os
import unittest

from accessibility import accessible_objects, where
from harness import wait_for
from services import WebServer
from shell_case import ShellTestCase

QUESTION = "Zelvani wil je locatie gebruiken."
PERMISSION_DENIED = 1
# What a page gets once the engine has the request: the engine's location
# service has a position, none (POSITION_UNAVAILABLE) or not in time (TIMEOUT).
GRANTED = ("position", 2, 3)

# Asks for the position as soon as it loads, and reports what it gets: an
# error's code, or "position". A granted request reaches the engine's
# location service, which on a test machine (no GeoClue) answers
# POSITION_UNAVAILABLE; only a refusal gives PERMISSION_DENIED.
ASK_SCRIPT = """
<script>
report({ loaded: location.origin });
navigator.geolocation.getCurrentPosition(
  () => report({ location: "position" }),
  (error) => report({ location: error.code }),
  { timeout: 20000 });
</script>
"""


class PermissionTest(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.start_bus(with_notification_server=False)
        # The toolkit's bridge registers the window's widgets on the bus's
        # accessibility bus, where the test finds the bar's buttons.
        self.env.pop("NO_AT_BRIDGE", None)
        self.answers_file = os.path.join(self.env["HOME"], ".local", "share", "com.holtvenster.zelvani",
                                         "permissions")

    def start(self, body=ASK_SCRIPT):
        self.app_page(body)
        self.window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": self.server.origin})

    def restart(self):
        self.shell.stop()
        self.start()

    def widgets(self):
        return accessible_objects(self.bus.address, self.shell.process.pid)

    def bar_asks(self):
        return any(item["role"] == "label" and item["showing"] and QUESTION in (item["name"], item["text"])
                   for item in self.widgets())

    def answer(self, button):
        """Clicks `button` of the bar through the X server, as the user does."""
        spot = wait_for(lambda: where(self.bus.address, self.shell.process.pid, button), what=f"the {button} button")
        self.x.click(self.window, *spot)

    def test_weigeren_refuses_and_holds_after_a_restart(self):
        self.start()
        wait_for(self.bar_asks, what="the question in the bar")
        # Every control has a name and takes the keyboard's focus.
        buttons = {item["name"]: item for item in self.widgets()
                   if item["role"] == "push button" and item["showing"]}
        self.assertLessEqual({"Toestaan", "Weigeren"}, set(buttons))
        self.assertTrue(all(buttons[name]["focusable"] for name in ("Toestaan", "Weigeren")))
        # The page goes on while the question waits, without an answer.
        self.assertTrue(self.server.reports.empty())

        self.answer("Weigeren")
        self.assertEqual(self.server.next_report(), {"location": PERMISSION_DENIED})
        wait_for(lambda: not self.bar_asks(), what="the bar gone")
        with open(self.answers_file) as answers:
            self.assertIn(f"{self.server.origin} location deny\n", answers.read())

        self.restart()
        self.assertEqual(self.server.next_report(), {"location": PERMISSION_DENIED})
        self.assertFalse(self.bar_asks())

    def test_toestaan_lets_the_request_through_and_holds_after_a_restart(self):
        self.start()
        wait_for(self.bar_asks, what="the question in the bar")
        self.answer("Toestaan")
        self.assertIn(self.server.next_report()["location"], GRANTED)

        self.restart()
        self.assertIn(self.server.next_report()["location"], GRANTED)
        self.assertFalse(self.bar_asks())

    def test_a_damaged_answers_file_counts_as_no_answers(self):
        os.makedirs(os.path.dirname(self.answers_file))
        with open(self.answers_file, "w") as answers:
            answers.write(f"{self.server.origin} location allow\nthis line is damaged\n")
        self.start()
        wait_for(self.bar_asks, what="the question in the bar")

    def test_a_question_goes_with_its_page(self):
        # The page leaves for another document of the web app while its
        # question waits; the new page asks nothing.
        self.server.page("/app/quiet", "<!doctype html><title>app</title>")
        self.start(ASK_SCRIPT + '<script>fetch("/step").then((r) => r.json())'
                   '.then((step) => { location.href = step.go; });</script>')
        wait_for(self.bar_asks, what="the question in the bar")
        self.server.steps.put({"go": "/app/quiet"})
        wait_for(lambda: self.server.saw("/app/quiet"), what="the next page")
        wait_for(lambda: not self.bar_asks(), what="the bar gone with its page")

    def test_a_frame_of_another_site_gets_no_bar(self):
        other = WebServer()
        self.addCleanup(other.stop)
        other.page("/frame", "<!doctype html><script>"
                   "navigator.geolocation.getCurrentPosition(() => parent.postMessage('position', '*'),"
                   " (error) => parent.postMessage(error.code, '*'), { timeout: 20000 });</script>")
        self.start(ASK_SCRIPT.replace("report({ loaded: location.origin });", """
report({ loaded: location.origin });
addEventListener("message", (event) => report({ frame: event.data }));
""").replace("navigator.geolocation", "false && navigator.geolocation")
                   + f'<iframe src="{other.origin}/frame"></iframe>')
        # Refused at once: a request that reached the shell would wait for
        # an answer in the bar instead.
        self.assertEqual(self.server.next_report(), {"frame": PERMISSION_DENIED})
        self.assertFalse(self.bar_asks())


if __name__ == "__main__":
    unittest.main()
