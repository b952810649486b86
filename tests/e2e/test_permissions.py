"""The web app asks for the user's location, and the answer is remembered."""

import json
import os
import signal
import time
import unittest

from accessibility import accessible_objects, where
from harness import Shell, descendants, memory_kib, retry_button_shown, wait_for, web_processes
from services import REPORT_SCRIPT, TEST_DATA, WebServer
from shell_case import ShellTestCase

QUESTION = "Zelvani wil je locatie gebruiken."
PERMISSION_DENIED = 1
# What a page gets once the engine has the request: the engine's location
# service has a position, none (POSITION_UNAVAILABLE) or not in time (TIMEOUT).
GRANTED = ("position", 2, 3)
ANSWERS = ("Toestaan", "Weigeren")
TLS = os.path.join(TEST_DATA, "tls")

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

# Asks the platform for the location's state, then for the location, and
# once that is answered for the state again; reports each.
STATE_SCRIPT = """
<script>
const state = () => navigator.permissions.query({ name: "geolocation" })
  .then((status) => status.state, (error) => "error " + error.name);
report({ loaded: location.origin });
state().then((before) => {
  report({ state: before });
  navigator.geolocation.getCurrentPosition(
    () => state().then((after) => report({ location: "position", state: after })),
    (error) => state().then((after) => report({ location: error.code, state: after })),
    { timeout: 20000 });
});
</script>
"""

# The same question, asked by each click of a button over the whole page,
# or by the keydown of the Shift+Tab that also takes the focus from the
# page to the bar. The bar slides in above the page, under the pointer. A
# step reloads the page.
ASK_ON_INPUT = """
%s
<script>
const ask = () => navigator.geolocation.getCurrentPosition(
  () => report({ location: "position" }), (error) => report({ location: error.code }), { timeout: 20000 });
%s
fetch("/step").then((r) => r.json()).then(() => location.reload());
report({ loaded: location.origin });
</script>
"""
ASK_ON_CLICK = ASK_ON_INPUT % (
    '<button id="ask" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%">vraag</button>',
    'document.getElementById("ask").addEventListener("click", ask);')
ASK_ON_SHIFT_TAB = ASK_ON_INPUT % (
    "<p>Een pagina zonder knoppen.</p>",
    'addEventListener("keydown", (event) => { if (event.code === "Tab" && event.shiftKey) ask(); });')


def sparse_file_of_2_gib(path):
    with open(path, "wb") as file:
        file.truncate(2 << 30)


def pause_until(moment):
    """The user's own timing (the second press of a double click), not a
    wait for the shell."""
    time.sleep(max(0.0, moment - time.monotonic()))


class QuestionCase(ShellTestCase):
    """The shell with the web app's page, the question bar as a screen
    reader finds it, and the answers file."""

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

    def restart(self, body=ASK_SCRIPT):
        self.shell.stop()
        self.start(body)

    def shell_pid(self):
        """The shell's process: the one started, or the child of the
        namespace's launcher it was started in."""
        if self.shell.process.args[0] != "/usr/bin/bwrap":
            return self.shell.process.pid
        return wait_for(lambda: next((pid for pid, (name, _) in descendants(self.shell.process.pid).items()
                                      if name == "zelvani"), None), what="the shell under its launcher")

    def widgets(self):
        return accessible_objects(self.bus.address, self.shell_pid())

    def bar_asks(self, question=QUESTION):
        return any(item["role"] == "label" and item["showing"] and question in (item["name"], item["text"])
                   for item in self.widgets())

    def answer_buttons(self):
        """The bar's buttons on screen, by name."""
        return {item["name"]: item for item in self.widgets()
                if item["role"] == "push button" and item["showing"] and item["name"] in ANSWERS}

    def takes_answers(self):
        """The bar's buttons are on screen and take a press: a screen reader
        hears "Werkt over een ogenblik" of them until then."""
        buttons = self.answer_buttons()
        return set(buttons) == set(ANSWERS) and all(not button["description"] for button in buttons.values())

    def answer(self, button):
        """Clicks `button` of the bar through the X server, as the user does,
        once the bar takes answers."""
        wait_for(self.takes_answers, what="the bar to take answers")
        self.x.click(self.window, *self.spot_of(button))

    def spot_of(self, button):
        return wait_for(lambda: where(self.bus.address, self.shell_pid(), button), what=f"the {button} button")

    def remembered(self):
        if not os.path.exists(self.answers_file):
            return []
        with open(self.answers_file) as answers:
            return [line.rstrip("\n") for line in answers if not line.startswith("#")]

    def nothing_answered_yet(self):
        """Once the bar takes answers: it still asks, the page has heard
        nothing and nothing is remembered."""
        wait_for(self.takes_answers, what="the bar to take answers")
        self.assertTrue(self.bar_asks())
        self.assertTrue(self.server.reports.empty(), "the page heard an answer")
        self.assertEqual(self.remembered(), [])



class PermissionTest(QuestionCase):
    def test_a_double_click_under_which_the_bar_appears_does_not_answer(self):
        self.start(ASK_ON_CLICK)
        # Where "Toestaan" appears: asked once, then the page reloads,
        # which refuses the question and remembers nothing.
        self.x.click(self.window, 40, 400)
        wait_for(self.takes_answers, what="the bar to take answers")
        spot = self.spot_of("Toestaan")
        self.server.steps.put({})
        self.assertEqual(self.server.next_report(), {"loaded": self.server.origin})
        wait_for(lambda: not self.bar_asks(), what="the bar gone with its page")

        # The first press asks; the second of a double click follows
        # 0.15 to 0.8 s later, on the bar that slid in under the pointer.
        asked = time.monotonic()
        self.x.click(self.window, *spot)
        for after in (0.15, 0.4, 0.8):
            pause_until(asked + after)
            self.x.click(self.window, *spot)
        self.nothing_answered_yet()

        # A deliberate click on the same spot answers, and is remembered.
        self.x.click(self.window, *spot)
        self.assertIn(self.server.next_report()["location"], GRANTED)
        self.assertEqual(self.remembered(), [f"{self.server.origin} location allow"])

    def test_an_enter_right_after_the_key_that_asked_does_not_answer(self):
        # With the desktop's animations off, the bar is there the moment
        # the page asks, before the Shift+Tab that asked leaves the page:
        # the same key takes the focus to an answer.
        settings = os.path.join(self.env["HOME"], ".config", "gtk-3.0")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as ini:
            ini.write("[Settings]\ngtk-enable-animations=0\n")
        self.start(ASK_ON_SHIFT_TAB)
        self.x.click(self.window, 40, 400)  # the page takes the keyboard
        asked = time.monotonic()
        self.x.press_keys("Shift_L", "Tab")
        pause_until(asked + 0.15)
        self.x.press_key("Return")
        self.nothing_answered_yet()

        # The Shift+Tab that asked took the focus to an answer; Enter now
        # gives what that button says, and it is remembered.
        focused = [name for name, button in self.answer_buttons().items() if button["focused"]]
        self.assertEqual(len(focused), 1, self.answer_buttons())
        self.x.press_key("Return")
        location = self.server.next_report()["location"]
        answer = {"Toestaan": "allow", "Weigeren": "deny"}[focused[0]]
        if answer == "allow":
            self.assertIn(location, GRANTED)
        else:
            self.assertEqual(location, PERMISSION_DENIED)
        self.assertEqual(self.remembered(), [f"{self.server.origin} location {answer}"])

    def show_issuer_page(self, script, answers=()):
        """The sign-in issuer, on https, in window `main` as the navigation
        policy lets it, with `script` on its page; the answers file holds
        `answers` (lines, "{issuer}" standing for its origin)."""
        issuer = WebServer(tls=(os.path.join(TLS, "server.pem"), os.path.join(TLS, "server.key")))
        self.addCleanup(issuer.stop)
        if answers:
            os.makedirs(os.path.dirname(self.answers_file))
            with open(self.answers_file, "w") as file:
                file.writelines(line.format(issuer=issuer.origin) + "\n" for line in answers)
        issuer.page("/inloggen", "<!doctype html><title>inloggen</title>" + REPORT_SCRIPT + script)
        self.app_page('<script>report({ loaded: location.origin });'
                      'fetch("/step").then((r) => r.json()).then((step) => { location.href = step.go; });</script>',
                      config=json.dumps({"oidc": {"issuer": issuer.origin}}))
        self.window = self.start_shell_trusting(os.path.join(TLS, "ca.pem"))
        self.assertEqual(self.server.next_report(), {"loaded": self.server.origin})

        self.server.steps.put({"go": issuer.origin + "/inloggen"})
        self.assertEqual(issuer.next_report(), {"loaded": issuer.origin})
        return issuer

    def test_the_sign_in_issuers_page_is_refused_without_a_question(self):
        # It asks for the location as soon as its page loads.
        issuer = self.show_issuer_page(ASK_SCRIPT)
        # Refused at once: a request put to the user would wait for an answer.
        self.assertEqual(issuer.next_report(), {"location": PERMISSION_DENIED})
        self.assertFalse(self.bar_asks())
        self.assertEqual(self.remembered(), [])

    def test_an_answers_file_that_is_no_small_regular_file_is_not_read(self):
        # Far below what reading 2 GiB, or /dev/zero for as long as it
        # lasts, takes; far above a shell that reads none of it.
        most_kib = 400 * 1024
        cases = {
            "a named pipe, which no one writes": os.mkfifo,
            "a sparse file of 2 GiB": sparse_file_of_2_gib,
            "a link to /dev/zero": lambda path: os.symlink("/dev/zero", path),
        }
        os.makedirs(os.path.dirname(self.answers_file))
        for what, make in cases.items():
            with self.subTest(what):
                if os.path.lexists(self.answers_file):
                    os.remove(self.answers_file)
                make(self.answers_file)
                self.app_page(ASK_SCRIPT)
                self.shell = Shell(self.env)
                try:
                    pid = self.shell.process.pid

                    def shown():
                        # Watched while waiting: a shell that reads on and on
                        # is stopped before it takes the machine's memory.
                        if memory_kib(pid) >= most_kib:
                            self.shell.process.kill()
                            self.fail("the shell reads the answers file")
                        return self.x.find_window("Zelvani")
                    self.window = wait_for(shown, what="the window")
                    self.assertEqual(self.server.next_report(), {"loaded": self.server.origin})
                    wait_for(self.bar_asks, what="the question in the bar")
                    self.assertLess(memory_kib(pid, "VmHWM"), most_kib)
                    said = [line for line in self.shell.error_output().splitlines() if "permission answers" in line]
                    self.assertEqual(len(said), 1, said)
                    self.assertIn("none apply", said[0])

                    # The answer replaces it with a file of its own.
                    self.answer("Weigeren")
                    self.assertEqual(self.server.next_report(), {"location": PERMISSION_DENIED})
                    self.assertTrue(os.path.isfile(self.answers_file) and not os.path.islink(self.answers_file))
                    self.assertEqual(self.remembered(), [f"{self.server.origin} location deny"])
                finally:
                    self.shell.stop()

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

    def platform_tells(self, button, state, location, after_restart):
        """The platform's permission state (`navigator.permissions.query`)
        follows the answer given with `button`, also after a restart."""
        self.start(STATE_SCRIPT)
        self.assertEqual(self.server.next_report(), {"state": "prompt"})
        self.answer(button)
        answered = self.server.next_report()
        self.assertIn(answered["location"], location)
        self.assertEqual(answered["state"], state)

        # After a restart the request is settled at once, without a bar,
        # and the platform tells the same.
        self.restart(STATE_SCRIPT)
        self.assertEqual(self.server.next_report(), {"state": after_restart})
        settled = self.server.next_report()
        self.assertIn(settled["location"], location)
        self.assertEqual(settled["state"], state)
        self.assertFalse(self.bar_asks())

    def test_the_platform_tells_the_sign_in_issuer_nothing(self):
        # An answer for the web app, and one planted for the issuer's
        # origin: neither is the issuer's to learn, and the engine answers
        # it as it would without the shell.
        issuer = self.show_issuer_page(STATE_SCRIPT,
                                       answers=(f"{self.server.origin} location allow", "{issuer} location allow"))
        self.assertEqual(issuer.next_report(), {"state": "prompt"})
        # Refused at once; the engine then tells its own refusal.
        self.assertEqual(issuer.next_report(), {"location": PERMISSION_DENIED, "state": "denied"})
        self.assertFalse(self.bar_asks())

    def test_the_platform_tells_an_allow(self):
        self.platform_tells("Toestaan", "granted", GRANTED, after_restart="granted")

    def test_the_platform_tells_a_refusal(self):
        # The shell tells "denied" from the start, but the engine keeps a
        # refusal to itself ("prompt") until the document has asked, so a
        # page cannot learn it was refused without asking.
        self.platform_tells("Weigeren", "denied", (PERMISSION_DENIED, ), after_restart="prompt")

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


# Asks for what each click of a button over the whole page names, in order
# (the screen may only be asked for under a click), and reports each answer:
# the kinds of the tracks it got, or the error's name.
CAPTURE_SCRIPT = """
<button id="ask" style="position: fixed; left: 0; top: 0; width: 100%%; height: 100%%">vraag</button>
<script>
const asks = {
  camera: () => navigator.mediaDevices.getUserMedia({ video: true }),
  microphone: () => navigator.mediaDevices.getUserMedia({ audio: true }),
  both: () => navigator.mediaDevices.getUserMedia({ video: true, audio: true }),
  screen: () => navigator.mediaDevices.getDisplayMedia({ video: true }),
};
const ask = (what) => asks[what]().then((stream) => {
  report({ [what]: stream.getTracks().map((track) => track.kind).sort() });
  stream.getTracks().forEach((track) => track.stop());
}, (error) => report({ [what]: error.name }));
document.getElementById("ask").addEventListener("click", () => %s.forEach(ask));
report({ loaded: location.origin });
</script>
"""

# What each request asks, its question, the tracks it gets when allowed, and
# the lines an answer leaves in the answers file.
CAPTURES = {
    "camera": ("Zelvani wil je camera gebruiken.", ["video"], ["camera"]),
    "microphone": ("Zelvani wil je microfoon gebruiken.", ["audio"], ["microphone"]),
    "both": ("Zelvani wil je camera en microfoon gebruiken.", ["audio", "video"], ["camera", "microphone"]),
    "screen": ("Zelvani wil je scherm gebruiken.", ["video"], ["screen"]),
}


class CaptureTest(QuestionCase):
    """The camera, the microphone and the screen, with the engine's stand-in
    devices (the machine has none), put in the shell by a preloaded shim."""

    def setUp(self):
        super().setUp()
        self.env["LD_PRELOAD"] = os.environ["ZELVANI_MOCK_CAPTURE"]

    def ask(self, *what):
        """Loads the page asking for `what` in order on a click, and clicks."""
        self.start(CAPTURE_SCRIPT % json.dumps(list(what)))
        self.x.click(self.window, 40, 400)

    def test_each_question_asks_once_and_its_answer_holds_after_a_restart(self):
        for what, (question, tracks, kinds) in CAPTURES.items():
            for button, answer, got in (("Toestaan", "allow", tracks), ("Weigeren", "deny", "NotAllowedError")):
                with self.subTest(what=what, answer=answer):
                    if os.path.exists(self.answers_file):
                        os.remove(self.answers_file)
                    try:
                        self.ask(what)
                        wait_for(lambda: self.bar_asks(question), what=f"the question {question!r}")
                        self.assertTrue(self.server.reports.empty(), "the page heard an answer")
                        self.answer(button)
                        self.assertEqual(self.server.next_report(), {what: got})
                        self.assertEqual(self.remembered(), [f"{self.server.origin} {kind} {answer}" for kind in kinds])

                        # Remembered: after a restart it is settled at once.
                        self.shell.stop()
                        self.ask(what)
                        self.assertEqual(self.server.next_report(), {what: got})
                        self.assertFalse(self.bar_asks(question))
                    finally:
                        self.shell.stop()

    def test_two_questions_in_a_row_are_asked_in_order(self):
        self.ask("camera", "microphone")
        wait_for(lambda: self.bar_asks(CAPTURES["camera"][0]), what="the camera's question")
        self.assertFalse(self.bar_asks(CAPTURES["microphone"][0]))
        self.answer("Toestaan")
        self.assertEqual(self.server.next_report(), {"camera": ["video"]})
        wait_for(lambda: self.bar_asks(CAPTURES["microphone"][0]), what="the microphone's question")
        self.answer("Weigeren")
        self.assertEqual(self.server.next_report(), {"microphone": "NotAllowedError"})
        wait_for(lambda: not self.bar_asks(CAPTURES["microphone"][0]), what="the bar gone")
        self.assertEqual(self.remembered(), [f"{self.server.origin} camera allow",
                                             f"{self.server.origin} microphone deny"])

    def test_a_waiting_question_goes_with_a_crash_of_the_web_process(self):
        self.ask("camera")
        wait_for(lambda: self.bar_asks(CAPTURES["camera"][0]), what="the camera's question")
        for pid in wait_for(lambda: web_processes(self.shell_pid()), what="the web process"):
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not self.bar_asks(CAPTURES["camera"][0]), what="the bar gone with its page")
        wait_for(lambda: retry_button_shown(self.x, self.window), what="the start page's retry state")
        self.assertIsNone(self.shell.process.poll())
        self.assertEqual(self.remembered(), [])

    def test_a_waiting_question_goes_with_the_window(self):
        self.ask("camera", "microphone")
        wait_for(lambda: self.bar_asks(CAPTURES["camera"][0]), what="the camera's question")
        self.x.close(self.window)
        self.assertEqual(self.shell.wait(), 0)
        self.assertEqual(self.remembered(), [])
        self.assertNotIn("CRITICAL", self.shell.error_output())


if __name__ == "__main__":
    unittest.main()
