"""The keys a desktop user expects, and the find bar, in the real window.

Keys are pressed through the X server, so the toolkit and the engine see
real input: the page gets each key first, and the window acts only on what
the page leaves alone.
"""

import os
import unittest

from accessibility import accessible_objects
from harness import retry_button_shown, wait_for
from services import REPORT_SCRIPT, STEP_RUNNER, WebServer
from shell_case import ShellTestCase
from test_downloads import SCRIPT_BURST, DownloadTestCase, disposition

# How many times a window's scripts may hand an address to the desktop at
# once without the user asking (navigation/launch_budget.h).
UNASKED_LAUNCHES = 3

# Reports every time a page shows (counted across loads in the tab's session
# storage; a page the engine kept for going back does not load again, but
# shows again) and the keys the test uses as signals: "p" makes the page prevent
# F5 from then on, "x" only reports, "n" goes to the second page.
KEY_PAGE = """
<p>Holtvenster speelt thuis. Het veld van HOLTVENSTER ligt achter de kantine.</p>
<script>
let loads = 0;
addEventListener("pageshow", () => {
  loads = Number(sessionStorage.loads || 0) + 1;
  sessionStorage.loads = loads;
  report({ loaded: loads, here });
});
const here = location.pathname;
addEventListener("keydown", (event) => {
  if (event.key === "F5" && sessionStorage.prevent === "yes") {
    event.preventDefault();
    report({ prevented: loads, here });
  } else if (event.key === "p") {
    sessionStorage.prevent = "yes";
    report({ preventing: loads, here });
  } else if (event.key === "x") {
    report({ x: loads, here });
  } else if (event.key === "n") {
    location.href = "/app/two";
  }
});
</script>
"""


def config_checks(server):
    return sum(1 for _, path, _ in server.requests if path == "/api/config")


class KeysTestCase(ShellTestCase):
    """Without a window manager the shell's window has the keyboard as soon
    as it shows (and with one, the toolkit's widgets stay off the
    accessibility bus here)."""

    def start_app(self, body=KEY_PAGE, with_accessibility=False):
        if with_accessibility:
            self.start_bus(with_notification_server=False)
            # The toolkit's bridge then registers the window's widgets on the
            # bus's accessibility bus.
            self.env.pop("NO_AT_BRIDGE", None)
        self.app_page(body)
        self.server.page("/app/two", "<!doctype html><meta charset=utf-8><title>two</title>" + body.replace(
            "<script>", "<script>" + REPORT_FUNCTION, 1))
        self.window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"loaded": 1, "here": "/app/"})
        # The window has the keyboard once a key reaches the page.
        self.press_until_seen("x")

    def press_until_seen(self, key):
        def seen():
            self.x.press_key(key)
            try:
                report = self.server.next_report(timeout=2)
            except TimeoutError:
                return None
            return report if "x" in report else None
        return wait_for(seen, what="the page to get the keyboard")

    def next_report(self):
        return self.server.next_report()


REPORT_FUNCTION = """
function report(value) {
  return fetch("/report", { method: "POST", body: JSON.stringify(value) });
}
"""


class ReloadTest(KeysTestCase):
    def test_f5_reloads_unless_the_page_prevents_it(self):
        self.start_app()
        self.x.press_key("F5")
        self.assertEqual(self.next_report(), {"loaded": 2, "here": "/app/"})
        self.x.press_keys("Control_L", "r")
        self.assertEqual(self.next_report(), {"loaded": 3, "here": "/app/"})

        # A web app that binds F5 itself keeps it: the page sees the key and
        # nothing reloads. The engine answers keys in order, so by the time
        # "x" reaches the page, the window has already acted on F5 if it was
        # going to, and "x" is reported by the document that saw F5.
        self.x.press_key("p")
        self.assertEqual(self.next_report(), {"preventing": 3, "here": "/app/"})
        self.x.press_key("F5")
        self.assertEqual(self.next_report(), {"prevented": 3, "here": "/app/"})
        self.x.press_key("x")
        self.assertEqual(self.next_report(), {"x": 3, "here": "/app/"})
        # Ctrl+R is still the window's: the next load is the fourth, not a
        # fifth after a reload F5 would have started.
        self.x.press_keys("Control_L", "r")
        self.assertEqual(self.next_report(), {"loaded": 4, "here": "/app/"})

    def test_f5_on_the_start_page_retries_as_its_button_does(self):
        self.app_page("<script>report({ loaded: true });</script>")
        self.server.routes["/api/config"] = (500, "text/plain", "down for maintenance", {})
        window = self.start_shell()
        wait_for(lambda: retry_button_shown(self.x, window), what="the retry button")
        self.server.config("{}")
        self.x.press_key("F5")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        # One check for the key, as for a click.
        self.assertEqual(config_checks(self.server), 2)


class HistoryTest(KeysTestCase):
    def test_back_and_forward_never_reach_the_start_page(self):
        self.start_app()
        self.x.press_key("n")
        self.assertEqual(self.next_report(), {"loaded": 2, "here": "/app/two"})
        self.x.press_keys("Alt_L", "Left")
        self.assertEqual(self.next_report(), {"loaded": 3, "here": "/app/"})

        # On the web app's first page, back stays there. Had it gone back to
        # the start page, that would connect and load the web app anew (a
        # page at /app/), and forward would have nowhere to go; instead
        # forward goes on to the second page.
        self.x.press_keys("Alt_L", "Left")
        self.x.press_keys("Alt_L", "Right")
        self.assertEqual(self.next_report(), {"loaded": 4, "here": "/app/two"})
        self.assertEqual(config_checks(self.server), 1)

        # The mouse's back and forward buttons do the same.
        geometry = self.window.get_geometry()
        self.x.click(self.window, geometry.width // 2, geometry.height // 2, button=8)
        self.assertEqual(self.next_report(), {"loaded": 5, "here": "/app/"})
        self.x.click(self.window, geometry.width // 2, geometry.height // 2, button=8)
        self.x.click(self.window, geometry.width // 2, geometry.height // 2, button=9)
        self.assertEqual(self.next_report(), {"loaded": 6, "here": "/app/two"})
        self.assertEqual(config_checks(self.server), 1)


class FindBarTest(KeysTestCase):
    def widgets(self):
        return accessible_objects(self.bus.address, self.shell.process.pid)

    def showing(self):
        return [item for item in self.widgets() if item["showing"]]

    def status_shows(self, text):
        return any(item["role"] == "label" and (item["name"] == text or item["text"] == text)
                   for item in self.showing())

    def wait_for_status(self, text):
        wait_for(lambda: self.status_shows(text), what=f"the find bar saying {text!r}")

    def entry(self):
        # The bar around it bears the same name.
        found = [item for item in self.showing() if item["name"] == "Zoeken op de pagina" and item["role"] != "info bar"]
        return found[0] if found else None

    def focused_entry(self):
        return wait_for(lambda: (lambda e: e if e and e["focused"] else None)(self.entry()),
                        what="the focused search entry")

    def close_with_escape(self):
        self.x.press_key("Escape")
        wait_for(lambda: self.entry() is None, what="the find bar to close")

    def test_finds_steps_and_closes(self):
        self.start_app(with_accessibility=True)
        self.assertIsNone(self.entry())

        self.x.press_keys("Control_L", "f")
        entry = self.focused_entry()
        self.assertIn(entry["role"], ("text", "entry"))
        names = {item["name"] for item in self.showing() if item["role"] == "push button"}
        self.assertLessEqual({"Vorige overeenkomst", "Volgende overeenkomst", "Zoeken sluiten"}, names)

        # Case does not matter: both spellings on the page count.
        self.x.type_text("holtvenster")
        self.wait_for_status("1 van 2")
        self.x.press_key("Return")
        self.wait_for_status("2 van 2")
        self.x.press_key("Return")  # wraps
        self.wait_for_status("1 van 2")
        self.x.press_keys("Shift_L", "Return")
        self.wait_for_status("2 van 2")

        self.x.type_text("x")
        self.wait_for_status("Niet gevonden")

        # Escape closes the bar and the page has the keyboard again.
        self.x.press_key("Escape")
        wait_for(lambda: self.entry() is None, what="the find bar to close")
        self.x.press_key("x")
        self.assertEqual(self.next_report(), {"x": 1, "here": "/app/"})

    def open_with_and_search(self, *keys):
        self.start_app(with_accessibility=True)
        self.x.press_keys(*keys)
        self.focused_entry()
        self.x.type_text("holtvenster")
        self.wait_for_status("1 van 2")

    def test_find_again_with_the_bar_closed_opens_it_and_starts_the_search_over(self):
        # Nothing searched yet: the bar opens, empty, with the keyboard.
        self.open_with_and_search("Control_L", "g")
        # Closing ended that search: each key starts it over at the first
        # match, where a step from "1 van 2" would show "2 van 2".
        for keys in (("F3",), ("Shift_L", "F3"), ("Control_L", "g"), ("Control_L", "Shift_L", "g")):
            with self.subTest(keys=keys):
                self.close_with_escape()
                self.x.press_keys(*keys)
                self.focused_entry()
                self.wait_for_status("1 van 2")

    def test_a_new_document_closes_the_bar(self):
        self.open_with_and_search("Control_L", "f")
        # The window's keys work from the bar: F5 reloads the page.
        self.x.press_key("F5")
        self.assertEqual(self.next_report(), {"loaded": 2, "here": "/app/"})
        wait_for(lambda: self.entry() is None, what="the find bar to close on the new document")
        self.x.press_key("x")
        self.assertEqual(self.next_report(), {"x": 2, "here": "/app/"})


class PrintKeyTest(KeysTestCase):
    def print_dialog_ids(self):
        return sorted(window.id for window in self.x.find_windows("Print"))

    def test_ctrl_p_opens_one_print_dialog(self):
        self.app_page(STEP_RUNNER)
        self.window = self.start_shell()
        wait_for(lambda: self.server.run_step({"cmd": "enable_notifications"})["focus"], what="the window's focus")
        # Pressed twice before the first dialog is up: still one dialog.
        self.x.press_keys("Control_L", "p")
        self.x.press_keys("Control_L", "p")
        dialog = self.x.wait_for_window("Print")
        # The page is answered while the dialog is open, so the shell has
        # handled both keys by now, and a print_page call opens none either.
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        self.assertEqual(self.print_dialog_ids(), [dialog.id])
        self.x.close(dialog)
        wait_for(lambda: not self.print_dialog_ids(), what="the dialog to close")


# Acts on Space (held), "k" (pressed now and then) and "x" (the test's
# signal) with ACTION, a function of the key's kind and the number of keys
# so far, and reports each keydown with how many of them were the server's
# repeats. Each press the window saw is used up that way, so none is left
# over for the held key's repeats. The reports keep alive through the
# navigations the action may start.
HELD_KEY_PAGE = """
<script>
let downs = 0, repeats = 0;
const tell = (value) => fetch("/report", { method: "POST", body: JSON.stringify(value), keepalive: true });
const act = ACTION;
const kinds = { " ": "held", "k": "pressed", "x": "x" };
addEventListener("keydown", (event) => {
  const kind = kinds[event.key];
  if (!kind)
    return;
  event.preventDefault();
  downs += 1;
  if (event.repeat)
    repeats += 1;
  act(kind, downs);
  tell(kind === "x" ? { x: true } : { kind, down: downs, repeats });
});
tell({ ready: true });
</script>
"""


class HeldKeyTest(DownloadTestCase):
    """A key held down repeats, and each repeat is a keydown in the page;
    only the first is the user's press."""

    def hold_space_then_press_five_times(self, action):
        self.start_bus()
        self.app_page(HELD_KEY_PAGE.replace("ACTION", action))
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        wait_for(lambda: self.press_and_see_x(), what="the page to get the keyboard")
        seen = {"repeats": 0}

        def repeated():
            # Some thirty repeats, as two seconds of a held key give.
            while not self.server.reports.empty():
                report = self.server.reports.get_nowait()
                seen["repeats"] = max(seen["repeats"], report.get("repeats", 0))
            return seen["repeats"] >= 30
        self.x.hold_key("space", repeated)
        # Five presses of a key of their own, each let go before the next:
        # five presses, which each act once, after everything the held key
        # asked for. Each waits for the page to see the one before, as a
        # hand does: never two presses of one key in the same millisecond.
        for _ in range(5):
            self.x.press_key("k")
            wait_for(lambda: self.server.next_report().get("kind") == "pressed", what="the page to see the press")

    def press_and_see_x(self):
        self.x.press_key("x")
        try:
            return "x" in self.server.next_report(timeout=2)
        except TimeoutError:
            return False

    def test_a_held_key_launches_once_beyond_the_budget_and_five_presses_five_times(self):
        other = WebServer()
        self.addCleanup(other.stop)
        self.hold_space_then_press_five_times(
            f'(kind, number) => {{ location.href = "{other.origin}/" + kind + "/" + number; }}')
        wait_for(lambda: sum("/pressed/" in line for line in self.opener.opened()) >= 5, what="five launches")
        held = [line for line in self.opener.opened() if "/held/" in line]
        self.assertGreaterEqual(len(held), 1)
        self.assertLessEqual(len(held), 1 + UNASKED_LAUNCHES, held)
        self.assertEqual(sum("/pressed/" in line for line in self.opener.opened()), 5)

    def test_a_held_key_downloads_once_beyond_the_budget_and_five_presses_five_times(self):
        for number in range(200):
            for kind in ("held", "pressed", "x"):
                self.server.routes[f"/export/{kind}/{number}"] = (200, "text/plain", f"{number}\n",
                                                                  disposition(f"{kind}-{number}.txt"))
        self.hold_space_then_press_five_times("""(kind, number) => {
  const link = document.createElement("a");
  link.href = "/export/" + kind + "/" + number;
  link.download = "";
  document.body.append(link);
  link.click();
  link.remove();
}""")
        wait_for(lambda: sum(name.startswith("pressed-") for name in self.final_files()) >= 5
                 and self.files() == self.final_files(), what="five downloads")
        held = [name for name in self.files() if name.startswith("held-")]
        self.assertGreaterEqual(len(held), 1)
        self.assertLessEqual(len(held), 1 + SCRIPT_BURST, held)
        self.assertEqual(sum(name.startswith("pressed-") for name in self.files()), 5)


class HandedBackKeyTest(ShellTestCase):
    def test_a_key_the_page_leaves_alone_is_one_press(self):
        # The engine hands each key the page did not prevent back to the
        # toolkit, the same event once more: no second press. The page first
        # spends the window's unasked launches, then asks for two launches
        # with each "k", which only a press each can pay for.
        other = WebServer()
        self.addCleanup(other.stop)
        self.app_page(f"""<script>
            for (let i = 0; i < {UNASKED_LAUNCHES}; i++)
              setTimeout(() => {{ location.href = "{other.origin}/unasked/" + i; }}, 300 * i);
            let downs = 0;
            addEventListener("keydown", (event) => {{
              if (event.key !== "k")
                return;
              downs += 1;
              open("{other.origin}/first/" + downs);
              open("{other.origin}/second/" + downs);
              fetch("/report", {{ method: "POST", body: JSON.stringify({{ down: downs }}), keepalive: true }});
            }});
            </script>""")
        self.start_shell()
        wait_for(lambda: len(self.opener.opened()) >= UNASKED_LAUNCHES, what="the unasked launches")
        self.x.press_key("k")
        self.assertEqual(self.server.next_report(), {"down": 1})
        for down in range(2, 6):
            self.x.press_key("k")
            self.assertEqual(self.server.next_report(), {"down": down})
        wait_for(lambda: sum("/first/" in line for line in self.opener.opened()) >= 5, what="five launches")
        self.assertEqual([line for line in self.opener.opened() if "/second/" in line], [])


# Takes every key from the page's point of view: nothing comes back to the
# window unhandled.
PREVENT_EVERY_KEY = """
<script>
addEventListener("keydown", (event) => {
  event.preventDefault();
  report({ prevented: event.key });
});
</script>
"""


POPUP_TITLE = "Pop-up \u2014 127.0.0.1"


class ClosingKeysTest(KeysTestCase):
    def test_ctrl_w_and_ctrl_q_close_a_window_whose_page_prevents_every_key(self):
        for key in ("w", "q"):
            with self.subTest(key=key):
                self.app_page(PREVENT_EVERY_KEY)
                self.start_shell()
                wait_for(lambda: self.press_and_see("x"), what="the page to get the keyboard")
                self.x.press_keys("Control_L", key)
                self.assertEqual(self.shell.wait(), 0)
                self.shell.stop()

    def test_ctrl_w_in_a_popup_whose_page_prevents_every_key_closes_only_the_popup(self):
        self.open_popup_preventing_every_key()
        self.x.press_keys("Control_L", "w")
        wait_for(lambda: not self.x.find_windows(POPUP_TITLE), what="the pop-up to close")
        self.assertIsNotNone(self.x.find_window("Zelvani"))
        self.assertIsNone(self.shell.process.poll())

    def test_ctrl_q_in_a_popup_whose_page_prevents_every_key_ends_the_program(self):
        self.open_popup_preventing_every_key()
        self.x.press_keys("Control_L", "q")
        self.assertEqual(self.shell.wait(), 0)

    def open_popup_preventing_every_key(self):
        self.app_page("""<button id="open" style="position: fixed; inset: 0">open</button>
            <script>
            document.getElementById("open").addEventListener("click",
              () => open("/app/popup", "", "width=300,height=200"));
            report({ ready: true });
            </script>""")
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>" + REPORT_SCRIPT + PREVENT_EVERY_KEY)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.x.click(window, 100, 100)
        popup = self.x.wait_for_window(POPUP_TITLE)
        # Without a window manager the keyboard follows the pointer.
        self.x.click(popup, 100, 100)
        wait_for(lambda: self.press_and_see("x"), what="the pop-up to get the keyboard")

    def press_and_see(self, key):
        self.x.press_key(key)
        try:
            return self.server.next_report(timeout=2) == {"prevented": key}
        except TimeoutError:
            return False


if __name__ == "__main__":
    unittest.main()
