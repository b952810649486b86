"""The bars and the start page as a screen-reader user who works by keyboard
alone meets them: what the screen reader hears (the focus arriving on an
object, a description changing, a notification showing) over the
accessibility bus, with keys pressed through the X server.

The listener starts before the shell, as a screen reader runs before the
programs it reads: the engine tells only the listeners it finds at its
start of the page's focus.
"""

import unittest

from accessibility import ScreenReaderEvents, accessible_objects
from harness import wait_for
from shell_case import ShellTestCase

# One control, focused as the page loads and on the key "o" (the web app's
# own shortcut): where the keyboard must come back to.
PAGE = """
<button id="save">Opslaan</button>
<script>
document.getElementById("save").focus();
addEventListener("keydown", (event) => { if (event.key === "o") document.getElementById("save").focus(); });
%s
</script>
<p>Holtvenster speelt thuis. Het veld van HOLTVENSTER ligt achter de kantine.</p>
"""
ASKS = 'navigator.geolocation.getCurrentPosition(() => {}, () => {}, { timeout: 60000 });'
DOWNLOADS = 'location.href = "/export/seizoen";'
FINISHED = "seizoen.csv is gedownload"
PAGE_ELEMENT = "Opslaan"
POPUP_TITLE = "Pop-up \u2014 127.0.0.1"
UNREACHABLE = "Buitenspel! Zelvani is nu niet bereikbaar. Check je internet en probeer het opnieuw."


def named(events):
    """The named objects the focus went to, each arrival once: the toolkit
    tells of some twice, and the view itself is nameless."""
    out = []
    for role, name in events:
        if name and (not out or out[-1] != (role, name)):
            out.append((role, name))
    return [name for _, name in out]


class ScreenReaderCase(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.start_bus(with_notification_server=False)
        # The toolkit's bridge registers the window's widgets on the bus's
        # accessibility bus.
        self.env.pop("NO_AT_BRIDGE", None)
        self.heard = ScreenReaderEvents(self.bus.address, 0)
        self.addCleanup(self.heard.stop)

    def start(self, script=""):
        self.server.routes["/export/seizoen"] = (200, "text/csv", "ploeg;punten\n", {
            "Content-Disposition": 'attachment; filename="seizoen.csv"'})
        self.app_page(PAGE % script)
        self.window = self.start_shell()
        self.heard.follow(self.shell.process.pid)
        self.heard.wait_for_focus(PAGE_ELEMENT, "push button")

    def widgets(self):
        return accessible_objects(self.bus.address, self.shell.process.pid)

    def showing(self, role, name):
        return [item for item in self.widgets() if item["showing"] and item["role"] == role and item["name"] == name]


class BarsByKeyboardTest(ScreenReaderCase):
    """Each bar alone on screen, reached from the page's element and left
    again. Each route is checked whole at its end, so a control skipped on
    the way shows: one Tab lands on the bar's first control and one
    Shift+Tab on its last (the window's round comes round past the page);
    F6 and Shift+F6 go between the bar's first control and the page's
    element; closing the bar or answering gives the page its element back.

    Tab out of the page's last element leaves the page without a focused
    element (the engine's way): Shift+F6 back then gives the page itself
    the keyboard (its nameless view), and Shift+Tab there its last element."""

    def go(self, keys, name, role=None):
        self.x.press_keys(*keys)
        self.heard.wait_for_focus(name, role)

    def route(self):
        self.start_of_route = len(self.heard.focus_events())

    def assert_route(self, *names):
        self.assertEqual(named(self.heard.focus_events()[self.start_of_route:]), list(names))

    def check_names(self, bar_name):
        self.assertTrue(self.showing("info bar", bar_name), f"no bar named {bar_name!r}")
        self.assertFalse([item for item in self.widgets() if item["showing"] and item["role"] == "info bar"
                          and item["name"] in ("Information", "Question", "Error", "")])

    def tab_and_shift_tab(self, first, last):
        self.route()
        self.go(["Tab"], first)
        self.go(["Shift_L", "F6"], "", "filler")
        self.go(["Shift_L", "Tab"], PAGE_ELEMENT, "push button")
        self.go(["Shift_L", "Tab"], last)
        self.assert_route(first, PAGE_ELEMENT, last)

    def f6_and_back(self, first, leave):
        self.route()
        self.go(["F6"], first)
        self.go(["F6"], PAGE_ELEMENT, "push button")
        self.go(["Shift_L", "F6"], first)
        self.go(["Shift_L", "F6"], PAGE_ELEMENT, "push button")
        self.go(["F6"], first)
        way = leave()
        self.heard.wait_for_focus(PAGE_ELEMENT, "push button")
        self.assert_route(first, PAGE_ELEMENT, first, PAGE_ELEMENT, first, *way, PAGE_ELEMENT)

    # -- the question bar -------------------------------------------------

    def ask(self):
        self.start(ASKS)
        wait_for(lambda: self.showing("push button", "Weigeren"), what="the question")
        self.check_names("Vraag om toestemming")

    def answer(self):
        # The answer counts once the bar takes answers.
        wait_for(lambda: all(not item["description"] for item in self.showing("push button", "Toestaan")),
                 what="the bar to take answers")
        self.x.press_key("Return")
        return []

    def test_the_question_bar_by_tab(self):
        self.ask()
        self.tab_and_shift_tab("Toestaan", "Weigeren")

    def test_the_question_bar_by_f6_and_an_answer(self):
        self.ask()
        self.f6_and_back("Toestaan", self.answer)
        wait_for(lambda: not self.showing("push button", "Toestaan"), what="the bar to go")

    # -- the find bar -----------------------------------------------------

    def find(self):
        self.start()
        self.go(["Control_L", "f"], "Zoeken op de pagina")
        wait_for(lambda: self.showing("push button", "Zoeken sluiten"), what="the find bar on screen")
        self.go(["F6"], PAGE_ELEMENT, "push button")
        self.check_names("Zoeken op de pagina")

    def escape(self):
        self.x.press_key("Escape")
        return []

    def test_the_find_bar_by_tab(self):
        self.find()
        self.tab_and_shift_tab("Zoeken op de pagina", "Zoeken sluiten")

    def test_the_find_bar_by_f6_and_escape(self):
        self.find()
        self.f6_and_back("Zoeken op de pagina", self.escape)

    # -- the download bar -------------------------------------------------

    def download(self):
        self.start(DOWNLOADS)
        # What a screen reader says wherever the user is.
        self.heard.wait_for(lambda e: e["type"] == "object:state-changed:showing" and e["detail"] == 1
                            and e["role"] == "notification" and e["name"] == FINISHED,
                            what="the download's end announced")
        self.check_names("Downloads")

    def close_the_row(self):
        self.go(["Tab"], "Map tonen")
        self.go(["Tab"], "Sluiten")
        self.x.press_key("Return")
        return ["Map tonen", "Sluiten"]

    def test_the_download_bar_by_tab(self):
        self.download()
        self.tab_and_shift_tab("Openen", "Sluiten")

    def test_the_download_bar_by_f6_and_closing_it(self):
        self.download()
        self.f6_and_back("Openen", self.close_the_row)


class PopupFocusTest(ScreenReaderCase):
    def test_a_popup_starts_with_its_page_and_gives_the_keyboard_back_to_main_s_page(self):
        self.server.page("/app/popup", "<!doctype html><meta charset=utf-8><title>Pop-up</title>"
                         '<button id="login">Inloggen</button>'
                         '<script>document.getElementById("login").focus();</script>')
        self.start('addEventListener("keydown", (event) => {'
                   ' if (event.key === "w") window.open("/app/popup", "", "width=300,height=200"); });')
        self.x.press_key("w")
        # What a screen reader hears as the pop-up opens: its page's element.
        self.heard.wait_for_focus("Inloggen", "push button")
        # Without a window manager the keyboard follows the pointer: into
        # the pop-up (clear of its button), where Ctrl+W closes only it,
        # and then over window `main` again, whose page gets its element
        # back.
        popup = self.x.wait_for_window(POPUP_TITLE)
        self.x.click(popup, 150, 150)
        self.x.press_keys("Control_L", "w")
        wait_for(lambda: not self.x.find_windows(POPUP_TITLE), what="the pop-up to close")
        self.heard.wait_for_focus(PAGE_ELEMENT, "push button")
        self.assertIsNone(self.shell.process.poll())


class AnnouncementsTest(ScreenReaderCase):
    def test_the_find_count_is_said_as_it_changes(self):
        self.start()
        self.x.press_keys("Control_L", "f")
        self.heard.wait_for_focus("Zoeken op de pagina")
        wait_for(lambda: self.showing("push button", "Zoeken sluiten"), what="the find bar on screen")

        # Each count announced as it comes, and the last one the focused
        # entry's description, which a screen reader reads with it.
        def said(text):
            self.heard.wait_for(lambda e: e["type"] == "object:announcement" and e["data"] == text,
                                what=f"{text!r} announced")
            wait_for(lambda: [item for item in self.showing("text", "Zoeken op de pagina")
                              if item["focused"] and item["description"] == text], what=f"{text!r} described")
        self.x.type_text("holtvenster")
        said("1 van 2")
        self.x.press_key("Return")
        said("2 van 2")
        self.x.type_text("x")
        said("Niet gevonden")

    def test_the_start_page_reads_why_with_its_retry_button(self):
        self.app_page(PAGE % "")
        self.server.routes["/api/config"] = (500, "text/plain", "down for maintenance", {})
        self.window = self.start_shell()
        self.heard.follow(self.shell.process.pid)
        self.heard.wait_for_focus("Opnieuw proberen", "push button")
        wait_for(lambda: [item for item in self.showing("push button", "Opnieuw proberen")
                          if item["described_by"] == UNREACHABLE], what="the reason with the button")
        # Retrying: the check's start is said where the button was, and
        # the server, still down, brings the button back.
        self.x.press_key("Return")
        self.heard.wait_for(lambda e: e["type"] == "object:state-changed:focused" and e["detail"] == 1
                            and e["role"] == "status bar", what="the connecting state said")
        self.heard.wait_for_focus("Opnieuw proberen", "push button")


if __name__ == "__main__":
    unittest.main()
