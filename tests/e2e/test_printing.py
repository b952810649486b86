"""The print dialog in the real window: a page that prints without the user
asking gets it a few times at most, and closing the window while it shows
ends the program."""

import os
import unittest

from accessibility import press, where
from harness import descendants, running, wait_for
from services import REPORT_SCRIPT, STEP_RUNNER
from shell_case import ShellTestCase

# How many times a window's pages may open the print dialog at once without
# the user asking (windows/print_budget.h).
UNASKED_PRINTS = 2

POPUP = "Pop-up \u2014 127.0.0.1"

# Calls window.print() every 300 ms for four seconds, reloads, and does the
# same again; then reports that it is through. The phase outlives the reload
# in the tab's session storage. The engine puts a print off while anything
# of the page still loads, so the page waits for its load first.
PRINT_ON_A_TIMER = """
<script>
addEventListener("load", () => {
  const phase = sessionStorage.getItem("phase") || "first";
  const until = Date.now() + 4000;
  const timer = setInterval(() => {
    if (Date.now() < until) {
      window.print();
      return;
    }
    clearInterval(timer);
    if (phase === "first") {
      sessionStorage.setItem("phase", "second");
      location.reload();
    } else {
      report({ through: true });
    }
  }, 300);
});
</script>
"""

# Prints once its load is over, as HOW says.
PRINT_ONCE_LOADED = """
<script>
addEventListener("load", () => HOW);
</script>
"""


class PrintingTest(ShellTestCase):
    def print_dialogs(self):
        return self.x.find_windows("Print")

    def test_a_page_printing_on_a_timer_across_a_reload_gets_the_budget(self):
        self.app_page(PRINT_ON_A_TIMER)
        self.start_shell()
        opened = set()

        def through():
            # Each dialog is closed as soon as it shows, as an annoyed user
            # does; the page then asks again 300 ms later.
            for dialog in self.print_dialogs():
                opened.add(dialog.id)
                self.x.close(dialog)
            return not self.server.reports.empty()
        # The page's own eight seconds bound the watch: it reports only once
        # it has stopped asking.
        wait_for(through, what="the page to be through")
        self.assertEqual(self.server.next_report(), {"through": True})
        self.assertGreaterEqual(len(opened), 1)
        self.assertLessEqual(len(opened), UNASKED_PRINTS, opened)

    def test_the_dialog_prints_the_page_to_a_file(self):
        # The toolkit's "Print to File" printer writes to the Documents
        # folder the desktop names.
        home = self.env["HOME"]
        documents = os.path.join(home, "Documenten")
        os.makedirs(documents)
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOCUMENTS_DIR="$HOME/Documenten"\n')
        self.env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
        self.start_bus(with_notification_server=False)
        self.env.pop("NO_AT_BRIDGE", None)
        self.app_page("<p>Holtvenster speelt thuis.</p>" + PRINT_ONCE_LOADED.replace("HOW", "window.print()"))
        self.start_shell()
        dialog = self.x.wait_for_window("Print")
        pid = self.shell.process.pid
        # The printers come in while the dialog shows; choose the file.
        printer = wait_for(lambda: where(self.bus.address, pid, "Print to File", "table cell"),
                           what="the file printer in the dialog")
        self.x.click(dialog, *printer)
        output = os.path.join(documents, "output.pdf")
        wait_for(lambda: os.path.exists(output) or not press(self.bus.address, pid, "Print"), what="printing")
        wait_for(lambda: os.path.exists(output) and os.path.getsize(output) > 0, what="the printed file")
        wait_for(lambda: not self.print_dialogs(), what="the dialog to go")

        def printed():
            with open(output, "rb") as pdf:
                data = pdf.read()
            return data.rstrip().endswith(b"%%EOF") and data
        # The web app's page, by its title.
        self.assertIn(b"/Title (app)", wait_for(printed, what="the whole file"))

    def test_closing_the_window_while_its_print_dialog_shows_ends_the_program(self):
        for how in ("window.print()", 'window.__ZELVANI__.core.invoke("print_page")'):
            with self.subTest(how=how):
                self.app_page(PRINT_ONCE_LOADED.replace("HOW", how))
                window = self.start_shell()
                dialog = self.x.wait_for_window("Print")
                # A window of its own, for no other.
                self.assertNotEqual(dialog.id, window.id)
                self.assertNotIn(window.id, self.x.property(dialog, "WM_TRANSIENT_FOR") or [])
                engine = descendants(self.shell.process.pid)
                self.x.close(window)
                self.assertEqual(self.shell.wait(), 0)
                wait_for(lambda: not any(running(pid) for pid in engine), what="the engine's processes to end")
                wait_for(lambda: not self.print_dialogs(), what="the dialog to go")
                self.shell.stop()

    def test_print_page_calls_get_the_same_budget_and_a_click_one_more(self):
        self.app_page(STEP_RUNNER)
        window = self.start_shell()
        for _ in range(UNASKED_PRINTS):
            self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
            self.x.close(self.x.wait_for_window("Print"))
            wait_for(lambda: not self.print_dialogs(), what="the dialog to close")
        # Spent: a call on its own opens nothing. Its answer comes before the
        # dialog would, and the next call's after the shell has handled it.
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        self.server.run_step({"cmd": "enable_notifications"})
        self.assertEqual(self.print_dialogs(), [])
        # A click of the user's on the page vouches for one.
        self.x.click(window, 200, 200)
        self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
        self.x.wait_for_window("Print")

    def test_a_popup_prints_on_its_openers_budget(self):
        """Opening a window is no way to print more: a pop-up's pages draw on
        the budget of the window that opened them."""
        self.server.page("/app/popup", "<!doctype html><title>Pop-up</title>" + REPORT_SCRIPT + """
            <script>
            addEventListener("load", () => {
              for (let i = 0; i < UNASKED; i++) window.print();
              report({ printed: true });
            });
            </script>""".replace("UNASKED", str(UNASKED_PRINTS)))
        self.app_page(STEP_RUNNER + """
            <button style="position: fixed; inset: 0; width: 100%; height: 100%"
                    onclick="window.open('/app/popup', 'p', 'width=300,height=200')">open</button>""")
        window = self.start_shell()
        for _ in range(UNASKED_PRINTS):
            self.assertEqual(self.server.run_step({"cmd": "print_page"})["ok"], None)
            self.x.close(self.x.wait_for_window("Print"))
            wait_for(lambda: not self.print_dialogs(), what="the dialog to close")
        self.x.click(window, 200, 200)
        self.assertEqual(self.server.next_report(), {"printed": True})
        self.x.wait_for_window(POPUP)
        # The pop-up's prints were handled as they were asked for, before
        # its report; this answer comes after the shell has handled them.
        self.server.run_step({"cmd": "enable_notifications"})
        self.assertEqual(self.print_dialogs(), [])


if __name__ == "__main__":
    unittest.main()
