"""Downloads in the real window: where they go, what they are called, the bar
that shows them, and the limits, with a HOME whose user-dirs.dirs names the
Downloads folder."""

import json
import os
import stat
import tempfile
import unittest
from urllib.parse import quote

from accessibility import accessible_objects, press
from harness import descendants, memory_kib, running, wait_for
from services import REPORT_SCRIPT, FileManager, StreamedBody
from shell_case import ShellTestCase
from test_desktop import instrumented_with_asan

# The page runs the scripts the test hands it, one at a time, and reports
# each outcome with the document it ran in. A download that starts as a
# navigation of the window makes the engine stop the page's requests in
# flight, so the page asks for each step by its number, again until it has
# it, and sends each report until it is through; the test skips a report
# sent twice. A step with `next_page` then loads a fresh copy of the page,
# which goes on with the next step.
RUNNER = """
<script>
(() => {
  const doc = Math.random().toString(36).slice(2);
  let n = Number(new URLSearchParams(location.search).get("step") || 0);
  const pause = () => new Promise((resume) => setTimeout(resume, 50));
  async function send(value) {
    for (;;) {
      try { await fetch("/report", { method: "POST", body: JSON.stringify(value) }); return; }
      catch (e) { await pause(); }
    }
  }
  (async () => {
    for (;;) {
      let step = null;
      try {
        const response = await fetch("/steps/" + n);
        if (response.status === 200)
          step = await response.json();
      } catch (e) {}
      if (!step) { await pause(); continue; }
      const result = { n, doc, href: location.href, focus: document.hasFocus() };
      try { result.ok = await (new Function(step.script))(); } catch (e) { result.error = String(e); }
      await send(result);
      n += 1;
      if (step.next_page) { location.href = "/app/?step=" + n; return; }
    }
  })();
})();
</script>
"""

# Clicks a link made for the purpose, as a script does: no user gesture.
CLICK = """{
const a = document.createElement("a");
a.href = {href};
{download}
document.body.append(a);
a.click();
a.remove();
}
"""

# A page that starts four downloads on its own, 400 ms apart (a timer
# clicking an <a download>), then reloads itself, five times over; then it
# shows a link for the user's click and reports that it is through. The
# round it is in outlives the reloads in the tab's session storage.
ROUNDS = """
<script>
(() => {
  const rounds = 5, perRound = 4, gap = 400;
  const round = Number(sessionStorage.getItem("round") || 0);
  if (round >= rounds) {
    addEventListener("DOMContentLoaded", async () => {
      const link = document.createElement("a");
      link.href = "/export/klik";
      link.textContent = "Exporteren";
      link.style.cssText = "position: fixed; left: 0; top: 0; width: 300px; height: 200px; display: block";
      document.body.append(link);
      for (;;) {
        try { await report({ through: round }); return; }
        catch (e) { await new Promise((resume) => setTimeout(resume, 50)); }
      }
    });
    return;
  }
  let number = 0;
  const next = () => {
    if (number === perRound) {
      sessionStorage.setItem("round", String(round + 1));
      location.reload();
      return;
    }
    const link = document.createElement("a");
    link.href = `/export/${round}-${number}`;
    link.download = "";
    document.body.append(link);
    link.click();
    link.remove();
    number += 1;
    setTimeout(next, gap);
  };
  setTimeout(next, gap);
})();
</script>
"""

PROGRAM = "zelvani"

# How many downloads a window's scripts may start at once without the user
# asking; the next comes only minutes later, long after any test here.
SCRIPT_BURST = 3


def click_script(href, download=None):
    attribute = "" if download is None else f"a.download = {json.dumps(download)};"
    return CLICK.replace("{href}", href).replace("{download}", attribute)


def disposition(name):
    return {"Content-Disposition": f'attachment; filename="{name}"'}


class DownloadTestCase(ShellTestCase):
    def setUp(self):
        super().setUp()
        home = self.env["HOME"]
        # A folder of another name than the fallback's, so the test sees the
        # desktop's setting obeyed.
        self.downloads = os.path.join(home, "Ontvangen")
        os.makedirs(self.downloads)
        config = os.path.join(home, ".config")
        os.makedirs(config)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Ontvangen"\n')
        self.env["XDG_CONFIG_HOME"] = config
        self.step_number = 0

    def start_app(self, with_accessibility=True, executable=None, headers=None):
        if self.bus is None:
            self.start_bus()
        if with_accessibility:
            # The toolkit's bridge then registers the window's widgets on the
            # bus's accessibility bus.
            self.env.pop("NO_AT_BRIDGE", None)
        self.app_page(RUNNER, headers)
        self.window = self.start_shell(executable)
        self.first = self.step("return 1")

    def step(self, script, next_page=False):
        """Runs `script` in the page and returns the page's report of it."""
        number = self.step_number
        self.step_number += 1
        self.server.routes[f"/steps/{number}"] = (
            200, "application/json", json.dumps({"script": script, "next_page": next_page}), {})
        while True:
            report = self.server.next_report()
            if report.get("n") == number:
                self.assertNotIn("error", report, report)
                return report

    def restart_app(self):
        """Ends the shell and starts it again on the same HOME: a new window,
        with a budget of script downloads of its own."""
        self.shell.stop()
        # The new page counts its steps from the start again.
        for path in [path for path in self.server.routes if path.startswith("/steps/")]:
            del self.server.routes[path]
        while not self.server.reports.empty():
            self.server.reports.get_nowait()
        self.step_number = 0
        self.start_app(with_accessibility=False)

    def files(self):
        """The Downloads folder's entries, temporary files included."""
        return sorted(os.listdir(self.downloads))

    def final_files(self):
        """The Downloads folder's files under their final names."""
        return [name for name in self.files() if not name.startswith(".")]

    def saved(self, name):
        """Waits for `name` in Downloads and returns its bytes."""
        path = os.path.join(self.downloads, name)
        wait_for(lambda: os.path.exists(path), what=f"{name} in Downloads")
        with open(path, "rb") as saved:
            return saved.read()

    def page_stayed(self, started):
        """The page that started a download still shows its document and answers."""
        after = self.step("return document.body !== null")
        self.assertEqual((after["doc"], after["href"], after["ok"]), (started["doc"], started["href"], True))

    # -- the bar, through the accessibility bus --------------------------

    def widgets(self):
        return accessible_objects(self.bus.address, self.shell.process.pid)

    def bar_shows(self, text, window=None):
        """Whether a bar shows `text`; with `window`, the bar of the window of that title."""
        return any(item["role"] == "label" and item["showing"] and (item["name"] == text or item["text"] == text)
                   and window in (None, item["window"]) for item in self.widgets())

    def wait_for_bar(self, text, window=None):
        wait_for(lambda: self.bar_shows(text, window), what=f"the bar saying {text!r}")

    def focused(self):
        return [item["name"] for item in self.widgets() if item["focused"] and item["role"] == "push button"]

    def press(self, name):
        self.assertTrue(press(self.bus.address, self.shell.process.pid, name), f"no button {name!r}")


class SourcesTest(DownloadTestCase):
    def test_each_source_saves_exactly_the_bytes_served_and_the_page_stays(self):
        csv = "ploeg;punten\nDe Zwaluwen;12\nHoltvenster;9\n"
        self.server.routes["/export/uitslagen"] = (200, "text/csv", csv, disposition("uitslagen.csv"))
        self.server.routes["/export/rooster"] = (200, "text/plain", "za 10:00 thuis\n", {})
        unknown = bytes(range(256)) * 4
        self.server.routes["/export/kaart.bin"] = (200, "application/x-zelvani-onbekend", unknown, {})
        calendar = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"
        note = "Aanvoerder: Sam\n"
        cases = [
            ("an attachment response to a navigation", 'location.href = "/export/uitslagen"', "uitslagen.csv",
             csv.encode()),
            ("an attachment response to a link",
             click_script('"/export/uitslagen?link"'), "uitslagen (1).csv", csv.encode()),
            ("<a download> of the same origin", click_script('"/export/rooster"', "rooster.txt"), "rooster.txt",
             b"za 10:00 thuis\n"),
            ("<a download> of a blob: address",
             click_script(f"URL.createObjectURL(new Blob([{json.dumps(calendar)}], {{ type: 'text/calendar' }}))",
                          "schema.ics"), "schema.ics", calendar.encode()),
            ("<a download> of a data: address",
             click_script(json.dumps("data:text/plain;charset=utf-8," + quote(note)), "notitie.txt"),
             "notitie.txt", note.encode()),
            ("a response the engine cannot show", 'location.href = "/export/kaart.bin"', "kaart.bin", unknown),
        ]
        self.start_app(with_accessibility=False)
        for number, (what, script, name, body) in enumerate(cases):
            # Every script-started download counts against the window's
            # budget, so each window gets no more than it holds.
            if number and number % SCRIPT_BURST == 0:
                self.restart_app()
            with self.subTest(what):
                started = self.step(script)
                self.assertEqual(self.saved(name), body)
                self.page_stayed(started)
                # Each source on a page of its own.
                self.step("return 1", next_page=True)
        self.assertEqual(self.files(), sorted(name for _, _, name, _ in cases))

    def test_the_same_name_twice_keeps_both_and_the_first_unchanged(self):
        bodies = iter(["eerste\n", "tweede\n"])
        self.server.routes["/export/uitslagen"] = lambda: (200, "text/csv", next(bodies), disposition("uitslagen.csv"))
        self.start_app(with_accessibility=False)
        self.step('location.href = "/export/uitslagen"')
        self.assertEqual(self.saved("uitslagen.csv"), b"eerste\n")
        self.step('location.href = "/export/uitslagen"')
        self.assertEqual(self.saved("uitslagen (1).csv"), b"tweede\n")
        self.assertEqual(self.saved("uitslagen.csv"), b"eerste\n")
        self.assertEqual(self.files(), ["uitslagen (1).csv", "uitslagen.csv"])

    def test_hostile_names_stay_inside_downloads_with_safe_names(self):
        names = [
            'attachment; filename="../../.profile"',
            "attachment; filename*=UTF-8''..%2F..%2F.bashrc",
            "attachment; filename*=UTF-8''nul%00teken.txt",
            'attachment; filename="' + "x" * 300 + '.txt"',
            'attachment; filename=""',
        ]
        bodies = {}
        for number, header in enumerate(names):
            body = f"bestand {number}\n".encode()
            bodies[body] = header
            self.server.routes[f"/hostile/{number}"] = (200, "text/plain", body,
                                                        {"Content-Disposition": header})
        home = self.env["HOME"]
        self.start_app(with_accessibility=False)
        home_before = set(os.listdir(home))
        for number, header in enumerate(names):
            if number and number % SCRIPT_BURST == 0:
                self.restart_app()
            with self.subTest(header):
                self.step(f'location.href = "/hostile/{number}"')
                wait_for(lambda: len(self.final_files()) == number + 1,
                         what=f"the download of {header}")
                self.step("return 1", next_page=True)

        saved = {}
        for name in self.files():
            with self.subTest(name):
                self.assertFalse(name.startswith("."), name)
                self.assertNotIn("\\", name)
                self.assertLessEqual(len(name.encode()), 200)
                self.assertTrue(all(ord(c) >= 0x20 for c in name), repr(name))
                path = os.path.join(self.downloads, name)
                self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
                with open(path, "rb") as f:
                    saved[f.read()] = name
        self.assertEqual(set(saved), set(bodies))
        print(f"\nhostile names saved as: { {bodies[body]: name for body, name in saved.items()} }")

        # Nothing anywhere else in HOME: no new entry at its top, and none of
        # the names the server tried.
        self.assertEqual(set(os.listdir(home)), home_before)
        for folder, _, files in os.walk(home):
            if os.path.abspath(folder).startswith(self.downloads):
                continue
            for name in files:
                self.assertFalse(any(word in name for word in ("profile", "bashrc", "teken", "xxxxxxxx")),
                                 os.path.join(folder, name))

    def test_downloads_go_to_downloads_in_home_without_a_desktop_setting(self):
        os.remove(os.path.join(self.env["XDG_CONFIG_HOME"], "user-dirs.dirs"))
        self.server.routes["/export/uitslagen"] = (200, "text/csv", "a;b\n", disposition("uitslagen.csv"))
        self.start_app(with_accessibility=False)
        self.step('location.href = "/export/uitslagen"')
        self.downloads = os.path.join(self.env["HOME"], "Downloads")
        self.assertEqual(self.saved("uitslagen.csv"), b"a;b\n")


class BarTest(DownloadTestCase):
    def serve_export(self):
        self.csv = "ploeg;punten\nDe Zwaluwen;12\n"
        self.server.routes["/export/uitslagen"] = (200, "text/csv", self.csv, disposition("uitslagen.csv"))

    def test_the_bar_names_the_file_and_opens_it_and_its_folder(self):
        self.serve_export()
        self.start_app()
        file_manager = FileManager(self.bus)
        self.addCleanup(file_manager.stop)
        self.step('location.href = "/export/uitslagen"')
        path = os.path.join(self.downloads, "uitslagen.csv")
        self.wait_for_bar("uitslagen.csv is gedownload")

        # Every control is named for screen readers and takes the keyboard's focus.
        controls = {item["name"]: item for item in self.widgets() if item["role"] == "push button"
                    and item["showing"] and item["name"] in ("Openen", "Map tonen", "Sluiten")}
        self.assertEqual(sorted(controls), ["Map tonen", "Openen", "Sluiten"])
        self.assertTrue(all(item["focusable"] for item in controls.values()), controls)
        self.assertFalse([item for item in self.widgets() if item["role"] == "push button" and item["showing"]
                          and not item["name"]])

        # The keyboard reaches the bar from the page: Tab until "Openen" has
        # the focus (each look sees the last press's effect; a missed stop
        # comes round again), then Enter.
        self.x.click(self.window, 300, 300)

        def openen_focused():
            if self.focused() == ["Openen"]:
                return True
            self.x.press_key("Tab")
            return False
        wait_for(openen_focused, interval=0.5, what="the focus on Openen")
        self.x.press_key("Return")
        wait_for(lambda: f"xdg-open {path}" in self.opener.opened(), what="the file opened")
        self.press("Map tonen")
        wait_for(file_manager.shown, what="the file manager's ShowItems")
        self.assertEqual(file_manager.shown(), [(["file://" + quote(path)], "")])
        self.assertEqual(self.opener.opened(), [f"xdg-open {path}"])

        self.press("Sluiten")
        wait_for(lambda: not self.bar_shows("uitslagen.csv is gedownload"), what="the row closed")

    def test_without_a_file_manager_the_folder_opens(self):
        self.serve_export()
        self.start_app()
        self.step('location.href = "/export/uitslagen"')
        self.wait_for_bar("uitslagen.csv is gedownload")
        self.press("Map tonen")
        wait_for(lambda: f"xdg-open {self.downloads}" in self.opener.opened(), what="the folder opened")

    def test_several_downloads_list_in_the_bar(self):
        self.server.routes["/export/a"] = (200, "text/csv", "a\n", disposition("thuis.csv"))
        self.server.routes["/export/b"] = (200, "text/csv", "b\n", disposition("uit.csv"))
        self.start_app()
        self.step('location.href = "/export/a"')
        self.wait_for_bar("thuis.csv is gedownload")
        self.step('location.href = "/export/b"')
        self.wait_for_bar("uit.csv is gedownload")
        self.assertTrue(self.bar_shows("thuis.csv is gedownload"))

    def test_a_download_cut_off_halfway_shows_the_failure_and_leaves_no_file(self):
        self.server.routes["/export/groot"] = StreamedBody(
            8 << 20, headers=disposition("afgebroken.bin"), cut_after=1 << 20)
        self.start_app()
        self.step('location.href = "/export/groot"')
        self.wait_for_bar("Downloaden van afgebroken.bin is mislukt.")
        wait_for(lambda: self.files() == [], what="no file left")
        self.assertEqual(self.files(), [])

    def test_closing_the_window_during_a_download_leaves_no_file(self):
        route = StreamedBody(8 << 20, headers=disposition("lopend.bin"), cut_after=1 << 20, hold=True)
        self.addCleanup(route.release)
        self.server.routes["/export/lopend"] = route
        self.start_app()
        self.step('location.href = "/export/lopend"')
        self.wait_for_bar("lopend.bin wordt gedownload (12 %)")
        engine = descendants(self.shell.process.pid)
        self.x.close(self.window)
        self.assertEqual(self.shell.wait(), 0)
        # The engine's network process, which wrote the file, ends after the shell.
        wait_for(lambda: not any(running(pid) for pid in engine), what="the engine's processes to end")
        self.assertEqual(self.files(), [])

    def test_a_full_disk_shows_the_failure_and_removes_the_partial_file(self):
        # The file size limit makes every write past 2 MiB fail, as a full
        # disk does, in the engine's network process that writes downloads.
        # Ignored, the signal of that limit leaves the failure to the write.
        wrapper_dir = tempfile.mkdtemp(prefix="zelvani-limit-")
        self.addCleanup(lambda: __import__("shutil").rmtree(wrapper_dir, True))
        wrapper = os.path.join(wrapper_dir, "zelvani")
        with open(wrapper, "w") as script:
            script.write("#!/usr/bin/python3\n"
                         "import os, resource, signal, sys\n"
                         "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
                         "resource.setrlimit(resource.RLIMIT_FSIZE, (2 << 20, 2 << 20))\n"
                         f"os.execv({os.environ['ZELVANI_BINARY']!r}, [{PROGRAM!r}])\n")
        os.chmod(wrapper, 0o755)
        self.server.routes["/export/groot"] = StreamedBody(16 << 20, headers=disposition("te-groot.bin"))
        self.start_app(executable=wrapper)
        self.step('location.href = "/export/groot"')
        self.wait_for_bar("Downloaden van te-groot.bin is mislukt.")
        wait_for(lambda: self.files() == [], what="the partial file removed")


class PopupDownloadTest(DownloadTestCase):
    """A link aimed at a new window whose address turns into a download, as
    a chat app's uploaded files are: the pop-up the engine asks for has
    nothing to show, and the download is the window's the user clicked in."""

    def click_new_window_link(self, path, target="_blank", holding=()):
        self.step(f"""
const link = document.createElement("a");
link.href = {json.dumps(path)};
link.target = {json.dumps(target)};
link.textContent = "Bijlage";
link.style.cssText = "position: fixed; left: 0; top: 0; width: 300px; height: 200px; display: block";
document.body.append(link);
return true;""")
        self.x.click(self.window, 100, 100, holding=holding)

    def start_app(self):
        # The page's policy keeps its calls off the "ipc" scheme, so they go
        # as script messages, which window `main` refuses while any pop-up
        # is open, shown or not: the sign that none is left.
        super().start_app(headers={"Content-Security-Policy": "connect-src 'self'"})

    def no_popup_left(self):
        call = 'return window.__ZELVANI__.core.invoke("enable_notifications").then(() => "ok", String)'
        wait_for(lambda: self.step(call)["ok"] == "ok", what="no pop-up left")
        self.assertEqual([item["name"] for item in self.widgets() if item["role"] == "frame"], ["Zelvani"])

    def test_a_fast_attachment_is_saved_and_shown_in_the_window_clicked_in(self):
        body = b"notulen van 3 januari\n"
        self.assertEqual(len(body), 22)
        self.server.routes["/bestanden/notulen"] = (200, "text/plain", body, disposition("notulen.txt"))
        self.start_app()
        cases = [
            ("a link aimed at a new window", {}, "notulen.txt"),
            # The shell opens this pop-up itself, with the link's address.
            ("a link Ctrl-clicked for a new window", {"target": "", "holding": ("Control_L",)},
             "notulen (1).txt"),
        ]
        for what, how, name in cases:
            with self.subTest(what):
                self.click_new_window_link("/bestanden/notulen", **how)
                self.assertEqual(self.saved(name), body)
                self.wait_for_bar(f"{name} is gedownload", window="Zelvani")
                self.no_popup_left()
        self.assertEqual(self.files(), ["notulen (1).txt", "notulen.txt"])
        self.page_stayed(self.first)

    def test_a_trickling_attachment_shows_its_progress_in_the_window_clicked_in(self):
        size = 4 << 20
        route = StreamedBody(size, headers=disposition("verslag.bin"), pause_after=1 << 20)
        self.addCleanup(route.release)
        self.server.routes["/bestanden/verslag"] = route
        self.start_app()
        self.click_new_window_link("/bestanden/verslag")
        self.wait_for_bar("verslag.bin wordt gedownload (25 %)", window="Zelvani")
        # The pop-up is gone while the download still runs.
        self.no_popup_left()
        route.release()
        self.wait_for_bar("verslag.bin is gedownload", window="Zelvani")
        self.assertEqual(self.saved("verslag.bin"), StreamedBody.expected(size))
        self.assertEqual(self.files(), ["verslag.bin"])


class LimitsTest(DownloadTestCase):
    def test_a_loop_of_script_downloads_gets_the_budget_and_a_click_still_downloads(self):
        for number in range(50):
            self.server.routes[f"/lus/{number}"] = (200, "text/plain", f"{number}\n",
                                                    disposition(f"lus-{number}.txt"))
        self.server.routes["/export/klik"] = (200, "text/plain", "geklikt\n", disposition("klik.txt"))
        self.start_app(with_accessibility=False)
        # Each in a frame of its own: navigations of one window would replace
        # each other before they turned into downloads.
        self.step("""
for (let number = 0; number < 50; number++) {
  const frame = document.createElement("iframe");
  frame.style.display = "none";
  frame.src = "/lus/" + number;
  document.body.append(frame);
}""")
        wait_for(lambda: len(self.final_files()) >= 3, what="the budget's downloads")

        # The user's click on the same page downloads all the same. The loop's
        # downloads the engine reports later can only be dropped, since the
        # page's budget stays spent; so once the click's file is there, the
        # count is final.
        self.step("""
const link = document.createElement("a");
link.href = "/export/klik";
link.textContent = "Exporteren";
link.style.cssText = "position: fixed; left: 0; top: 0; width: 300px; height: 200px; display: block";
document.body.append(link);""")
        self.x.click(self.window, 100, 100)
        self.assertEqual(self.saved("klik.txt"), b"geklikt\n")
        saved = [name for name in self.files() if name.startswith("lus-")]
        self.assertEqual(len(saved), SCRIPT_BURST, self.files())
        self.assertEqual(self.files(), sorted(saved + ["klik.txt"]))

    def test_one_click_whose_handler_sets_ten_timed_downloads_saves_one_beyond_the_budget(self):
        # The engine passes the click's gesture on to each timer its handler
        # sets; the window counts the one press the toolkit saw.
        for number in range(10):
            self.server.routes[f"/export/timer/{number}"] = (200, "text/plain", f"{number}\n",
                                                             disposition(f"timer-{number}.txt"))
        self.server.routes["/export/klik"] = (200, "text/plain", "geklikt\n", disposition("klik.txt"))
        self.start_app(with_accessibility=False)
        self.step("""
const button = document.createElement("button");
button.textContent = "Alles exporteren";
button.style.cssText = "position: fixed; left: 0; top: 0; width: 300px; height: 200px";
button.addEventListener("click", () => {
  for (let number = 0; number < 10; number++)
    setTimeout(() => {
      const link = document.createElement("a");
      link.href = "/export/timer/" + number;
      link.download = "";
      document.body.append(link);
      link.click();
    }, 40 * number);
});
document.body.append(button);
const link = document.createElement("a");
link.href = "/export/klik";
link.textContent = "Exporteren";
link.style.cssText = "position: fixed; left: 400px; top: 0; width: 300px; height: 200px; display: block";
document.body.append(link);""")
        self.x.click(self.window, 100, 100)
        wait_for(lambda: len(self.final_files()) >= SCRIPT_BURST, what="the budget's downloads")
        # A later click of the user's still downloads, after all of them.
        self.step("return new Promise((done) => setTimeout(() => done(true), 40 * 10))")
        self.x.click(self.window, 500, 100)
        self.assertEqual(self.saved("klik.txt"), b"geklikt\n")
        timers = [name for name in self.final_files() if name.startswith("timer-")]
        self.assertGreaterEqual(len(timers), SCRIPT_BURST)
        self.assertLessEqual(len(timers), 1 + SCRIPT_BURST, timers)

    def run_rounds(self):
        """Runs ROUNDS in a new window until the page reports it is through."""
        for turn in range(5):
            for number in range(4):
                self.server.routes[f"/export/{turn}-{number}"] = (
                    200, "text/plain", f"{turn}-{number}\n", disposition(f"ronde-{turn}-{number}.txt"))
        self.server.routes["/export/klik"] = (200, "text/plain", "geklikt\n", disposition("klik.txt"))
        self.start_bus()
        self.app_page(ROUNDS)
        self.window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"through": 5})
        wait_for(lambda: len(self.files()) >= SCRIPT_BURST and self.files() == self.final_files(),
                 what="the first round's downloads")
        return [f"ronde-0-{number}.txt" for number in range(SCRIPT_BURST)]

    def test_four_script_downloads_then_a_reload_five_times_over_save_at_most_the_burst(self):
        # A reload is a new page but the same window: the budget stays spent.
        # When the page is through, the first rounds' downloads were decided
        # seconds ago, so a budget that each page refilled would show here.
        burst = self.run_rounds()
        self.assertEqual(self.files(), burst)

    def test_a_download_from_a_real_click_always_saves(self):
        burst = self.run_rounds()
        self.assertEqual(self.files(), burst)
        self.x.click(self.window, 100, 100)
        self.assertEqual(self.saved("klik.txt"), b"geklikt\n")
        self.assertEqual(self.files(), sorted(burst + ["klik.txt"]))

    def test_a_large_download_streams_to_disk(self):
        size = int(os.environ.get("ZELVANI_LARGE_DOWNLOAD_BYTES", 1 << 30))
        self.server.routes["/export/groot"] = StreamedBody(size, headers=disposition("groot.bin"))
        self.start_app(with_accessibility=False)
        pid = self.shell.process.pid
        before = memory_kib(pid)
        peak = [before]
        final = os.path.join(self.downloads, "groot.bin")

        def done():
            peak[0] = max(peak[0], memory_kib(pid))
            return os.path.exists(final)
        self.step('location.href = "/export/groot"')
        wait_for(done, timeout=600, interval=0.2, what="the large download")
        self.assertEqual(os.path.getsize(final), size)
        with open(final, "rb") as saved:
            self.assertEqual(saved.read(1 << 20), StreamedBody.expected(size)[:1 << 20])
        os.remove(final)
        growth = peak[0] - before
        print(f"\nlarge download: {size} bytes, shell RSS {before} KiB before, peak {peak[0]} KiB, "
              f"growth {growth} KiB")
        if not instrumented_with_asan(pid):
            self.assertLess(growth, 100 * 1024)


class NotificationTest(DownloadTestCase):
    """Focus only behaves as on a desktop with a window manager."""

    def setUp(self):
        super().setUp()
        self.x.start_window_manager()

    def wait_for_focus(self, want):
        wait_for(lambda: self.step("return document.hasFocus()")["ok"] == want, what=f"page focus {want}")

    def test_one_notification_when_the_window_is_not_in_front_and_none_when_it_is(self):
        self.server.routes["/export/voor"] = (200, "text/csv", "1\n", disposition("voor.csv"))
        self.server.routes["/export/achter"] = (200, "text/csv", "2\n", disposition("achter.csv"))
        self.start_app(with_accessibility=False)
        self.x.activate(self.window)
        self.wait_for_focus(True)
        self.step('location.href = "/export/voor"')
        self.saved("voor.csv")

        self.x.focus_elsewhere()
        self.wait_for_focus(False)
        self.step('location.href = "/export/achter"')
        self.saved("achter.csv")
        # One connection delivers both in order, so once the second is there
        # a first would have been too.
        calls = wait_for(self.bus.notify_calls, what="the notification")
        self.assertEqual(calls, [[PROGRAM, 0, PROGRAM, "Zelvani", "achter.csv is gedownload", [], {}, -1]])


if __name__ == "__main__":
    unittest.main()
