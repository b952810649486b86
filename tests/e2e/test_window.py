"""Window `main` of the real shell, seen from the X server."""

import os
import threading
import time
import unittest

from Xlib import X

from harness import (AMBER, Shell, XServer, base_environment, close_to, descendants, remove_tree, retry_button_shown,
                     wait_for)
from services import REPORT_SCRIPT, WebServer
from shell_case import ShellTestCase

PITCH = (0x0A, 0x5A, 0x3C)
STRIPE = (0x0D, 0x6A, 0x47)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.env = base_environment(self.x.name)
        self.shell = None

    def tearDown(self):
        if self.shell:
            self.shell.stop()
        self.x.stop()
        remove_tree(self.env["HOME"])
        remove_tree(self.env["XDG_RUNTIME_DIR"])

    def start(self, args=()):
        self.shell = Shell(self.env, args)
        return self.x.wait_for_window("Zelvani")

    def test_window_attributes(self):
        window = self.start()
        geometry = window.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (1180, 820))

        hints = window.get_wm_normal_hints()
        self.assertEqual((hints.min_width, hints.min_height), (360, 560))
        # No upper limit: the maximum-size flag (bit 5) is not set.
        self.assertFalse(hints.flags & (1 << 5))

        icon = self.x.property(window, "_NET_WM_ICON")
        self.assertIsNotNone(icon)
        sizes = []
        at = 0
        while at < len(icon):
            width, height = icon[at], icon[at + 1]
            sizes.append((width, height))
            at += 2 + width * height
        self.assertIn((32, 32), sizes)

        # No menu bar: the web view fills the whole window, so the start page's
        # stripes reach the top edge.
        def striped_top():
            pixel = self.x.screenshot(window)
            return close_to(pixel(10, 2), PITCH) or close_to(pixel(10, 2), STRIPE)
        wait_for(striped_top, what="the start page at the top edge")

    def test_start_page_settles_in_retry_state(self):
        window = self.start()

        wait_for(lambda: retry_button_shown(self.x, window), what="the amber retry button")
        # Stripes are 48 logical pixels wide and alternate from the left edge.
        pixel = self.x.screenshot(window)
        self.assertTrue(close_to(pixel(24, 700), PITCH))
        self.assertTrue(close_to(pixel(72, 700), STRIPE))

    def test_closing_the_window_exits_with_status_zero(self):
        window = self.start()
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)
        self.assertEqual(self.shell.error_output(), "")

    def test_extra_arguments_are_ignored(self):
        window = self.start(["--help", "--display=:999", "https://elsewhere.example/"])
        self.assertEqual(window.get_geometry().width, 1180)
        self.x.close(window)
        self.assertEqual(self.shell.wait(), 0)


class BallTest(unittest.TestCase):
    """The ball while the server check is held, drawn however the machine
    renders (without a GPU, without accelerated compositing)."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.server = WebServer()
        self.addCleanup(self.server.stop)
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/api/config"] = lambda: release.wait(60) and None
        self.env = base_environment(self.x.name)
        self.env["ZELVANI_SERVER"] = self.server.origin
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])

    def frames_while_checking(self, enough, what):
        """Frames of the window taken during one server check, until
        `enough(frames)` holds for the (time, frame) pairs. The shell gives a
        check ten seconds; one that runs out meanwhile brings the retry state,
        which moves the layout and stops the ball, so then Enter starts
        another check and the frames are taken again."""
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        window = self.x.wait_for_window("Zelvani")
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        # The heading is drawn once the page has painted.
        wait_for(lambda: self.heading_painted(window), what="the start page painted")
        frames = []

        def observed():
            frame = self.frame(window)
            # Without the retry state now, the frame was taken while checking.
            if retry_button_shown(self.x, window):
                frames.clear()
                self.x.press_key("Return")
                wait_for(lambda: not retry_button_shown(self.x, window), what="another server check")
                return False
            frames.append((time.monotonic(), frame))
            return enough(frames)
        wait_for(observed, what=what)
        return {frame for _, frame in frames}

    def heading_painted(self, window):
        """Whether the amber half of the name is on screen."""
        pixel = self.x.screenshot(window)
        return any(close_to(pixel(x, y), AMBER) for y in range(0, pixel.height, 3)
                   for x in range(pixel.width // 2, pixel.width // 2 + 120, 3))

    def frame(self, window):
        geometry = window.get_geometry()
        return window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF).data

    def test_ball_moves_while_the_server_check_runs(self):
        frames = self.frames_while_checking(lambda frames: len({frame for _, frame in frames}) > 1,
                                            "the ball to move")
        self.assertGreater(len(frames), 1)

    def test_ball_stays_still_when_the_desktop_asks_for_reduced_motion(self):
        settings = os.path.join(self.env["HOME"], ".config", "gtk-3.0")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as ini:
            ini.write("[Settings]\ngtk-enable-animations=false\n")
        # Two seconds hold more than two bounces of a moving ball.
        frames = self.frames_while_checking(lambda frames: frames[-1][0] - frames[0][0] >= 2,
                                            "two seconds of frames")
        self.assertEqual(len(frames), 1)


def has_render_node():
    return os.path.isdir("/dev/dri") and any(name.startswith("renderD") for name in os.listdir("/dev/dri"))


@unittest.skipIf(has_render_node(), "this machine has a render node, so the engine keeps its default renderer")
class RendererWithoutGpuTest(unittest.TestCase):
    """Without a GPU the engine's DMA-BUF renderer is left off, which the
    engine's processes inherit from the shell; a user's own setting stands."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.env = base_environment(self.x.name)
        self.addCleanup(remove_tree, self.env["HOME"])
        self.addCleanup(remove_tree, self.env["XDG_RUNTIME_DIR"])

    def engine_variable(self):
        shell = Shell(self.env)
        self.addCleanup(shell.stop)
        self.x.wait_for_window("Zelvani")
        found = {}

        def web_process_environment():
            for pid, (name, _) in descendants(shell.process.pid).items():
                if not name.startswith("WebKitWebProces"):
                    continue
                try:
                    with open(f"/proc/{pid}/environ", "rb") as environ:
                        found["entries"] = environ.read().split(b"\0")
                        return True
                except OSError:
                    continue
            return False
        wait_for(web_process_environment, what="the web process")
        values = [entry.split(b"=", 1)[1] for entry in found["entries"]
                  if entry.startswith(b"WEBKIT_DISABLE_DMABUF_RENDERER=")]
        return values[0].decode() if values else None

    def test_renderer_off_without_a_render_node(self):
        self.assertEqual(self.engine_variable(), "1")

    def test_the_users_own_setting_stands(self):
        self.env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "0"
        self.assertEqual(self.engine_variable(), "0")

    def test_the_variable_is_set_while_the_main_thread_is_the_only_one(self):
        # Another thread may read the environment while it changes: the early
        # server check's worker (started whenever there is a server to check),
        # the instance claim's bus connection, the toolkit's and the engine's.
        server = WebServer()
        self.addCleanup(server.stop)
        self.env["ZELVANI_SERVER"] = server.origin
        changes = os.path.join(self.env["HOME"], "environment-changes")
        self.env["LD_PRELOAD"] = os.environ["ZELVANI_ENVIRONMENT_GUARD"]
        self.env["ZELVANI_ENVIRONMENT_GUARD_LOG"] = changes
        # The toolkit takes the launch's startup id out of the environment.
        self.env["DESKTOP_STARTUP_ID"] = "zelvani-launch-1"
        self.assertEqual(self.engine_variable(), "1")
        with open(changes) as log:  # made by the guard as it loads
            self.assertEqual(log.read(), "")
        # The id still reaches the display, which names the launch with it.
        window = self.x.wait_for_window("Zelvani")
        leader = self.x.display.create_resource_object("window", self.x.property(window, "WM_CLIENT_LEADER")[0])
        self.assertEqual(self.x.property(leader, "_NET_STARTUP_ID"), b"zelvani-launch-1")


class NoDisplayTest(unittest.TestCase):
    def test_fails_with_status_101_without_a_display(self):
        env = base_environment()
        try:
            shell = Shell(env)
            self.assertEqual(shell.wait(), 101)
            self.assertIn("Failed to initialize gtk backend!", shell.error_output())
            shell.stop()
        finally:
            remove_tree(env["HOME"])
            remove_tree(env["XDG_RUNTIME_DIR"])


# The web app's own colour, which a page of another site does not have.
APP_RED = (0xC8, 0x28, 0x28)

# What a widget of another site puts in the top frame: a sign-in form of its
# own that tells its server it is on screen.
FOREIGN_SIGN_IN = ("<title>Wachtwoord</title><input type=password>"
                   "<script>fetch('{origin}/report', {{ method: 'POST', body: JSON.stringify({{ shown: self.origin }}) }})"
                   "<\\/script>")


# Three text fields, one above the other, each reporting where it is; a
# click focuses one, and the keys typed go into it.
SPELLING_PAGE = """
<style>
  body { margin: 0 }
  input { display: block; margin: 40px; width: 600px; font: 32px sans-serif; color: black; background: white }
</style>
<input id="correct"><input id="english"><input id="misspelt">
<script>
const rects = {};
for (const field of document.querySelectorAll("input")) {
  const r = field.getBoundingClientRect();
  rects[field.id] = [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)];
}
report({ fields: rects });
addEventListener("focusin", (event) => report({ focused: event.target.id }));
// A word ended with a space has reached its field.
addEventListener("input", (event) => {
  if (event.target.value.endsWith(" "))
    report({ [event.target.id]: event.target.value });
});
</script>
"""


def red_marks(pixel, box):
    """How many pixels of the engine's red spelling mark are inside `box`:
    the text is black on white, so nothing else there is red."""
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if pixel(x, y)[0] > 170 and pixel(x, y)[1] < 110 and pixel(x, y)[2] < 110)


class SpellingTest(ShellTestCase):
    """The engine checks the spelling of the web app's text fields in Dutch
    and the user's own language, with the dictionaries installed."""

    def spelling(self, lang):
        """Types a Dutch word, an English one and a misspelt Dutch one, each
        in a field of its own and in that order, and tells which are marked."""
        self.env["LANG"] = lang
        self.app_page(SPELLING_PAGE)
        window = self.start_shell()
        fields = self.server.next_report()["fields"]
        for field, word in (("correct", "fiets"), ("english", "bicycle"), ("misspelt", "fietz")):
            left, top, right, bottom = fields[field]
            self.x.click(window, (left + right) // 2, (top + bottom) // 2)
            self.assertEqual(self.server.next_report(), {"focused": field})
            self.x.type_text(word + " ")
            self.assertEqual(self.server.next_report(), {field: word + " "})
        # The engine checks each word as it is ended, in the order typed,
        # and draws the view's marks at once: once the last is marked, the
        # others have been checked.
        wait_for(lambda: red_marks(self.x.screenshot(window), fields["misspelt"]),
                 what="the misspelt word marked")
        pixel = self.x.screenshot(window)
        return {field for field, box in fields.items() if red_marks(pixel, box)}

    def test_dutch_alone_without_a_language_of_the_users(self):
        self.assertEqual(self.spelling("C.UTF-8"), {"english", "misspelt"})

    def test_dutch_and_the_users_english(self):
        self.assertEqual(self.spelling("en_US.UTF-8"), {"misspelt"})


class MainWindowDocumentTest(ShellTestCase):
    """Window `main` shows the web app's own documents and nothing else,
    judged by the origin of the document, not by the scheme of its address."""

    def setUp(self):
        super().setUp()
        self.other = WebServer()
        self.addCleanup(self.other.stop)

    def app_with_widget(self, on_click):
        """The web app, red, with a ticket widget of another site in its top
        left corner that runs `on_click` after a real click in it. The web
        app says when its top frame begins to leave it, and where it is when
        it is clicked itself."""
        self.other.page("/widget", "<!doctype html><title>widget</title>" + REPORT_SCRIPT + f"""
            <button id="buy" style="position: fixed; inset: 0">kaarten</button>
            <script>
            document.getElementById("buy").addEventListener("click", () => {{ {on_click} }});
            report({{ ready: true }});
            </script>""")
        self.app_page(f"""
            <style>html, body {{ background: rgb{APP_RED}; margin: 0 }}</style>
            <iframe src="{self.other.origin}/widget"
                    style="position: fixed; left: 0; top: 0; width: 400px; height: 200px; border: 0"></iframe>
            <script>
            addEventListener("beforeunload", () => navigator.sendBeacon("/report", JSON.stringify({{ leaving: true }})));
            addEventListener("click", () => report({{ at: location.href, title: document.title }}));
            report({{ ready: true }});
            </script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.assertEqual(self.other.next_report(), {"ready": True})
        return window

    def shows_the_app(self, window):
        pixel = self.x.screenshot(window)
        return close_to(pixel(700, 500), APP_RED)

    def app_loads(self):
        return sum(1 for method, path, _ in self.server.requests if method == "GET" and path == "/app/")

    def next_report_but_leaving(self):
        """The next report of the web app's pages other than the note that
        the top frame begins to leave, which the engine sends on its own way."""
        while True:
            report = self.server.next_report(timeout=20)
            if report != {"leaving": True}:
                return report

    def test_a_foreign_frames_blob_page_never_replaces_the_web_app(self):
        window = self.app_with_widget(f"""
            const page = "{FOREIGN_SIGN_IN.format(origin=self.other.origin)}";
            top.location = URL.createObjectURL(new Blob([page], {{ type: "text/html" }}));""")
        wait_for(lambda: self.shows_the_app(window), what="the web app on screen")
        self.x.click(window, 100, 50)
        self.assertEqual(self.server.next_report(), {"leaving": True})
        # The page is in memory and fetches nothing: once the top frame has
        # begun to leave for it, it shows within moments or not at all. Two
        # seconds bound the wait for a page that must never come.
        with self.assertRaises(TimeoutError):
            self.other.next_report(timeout=2)
        # The web app's own document is still the one in the window.
        self.assertTrue(self.shows_the_app(window))
        self.x.click(window, 700, 500)
        self.assertEqual(self.server.next_report(), {"at": self.app_url(), "title": "app"})
        self.assertEqual(self.app_loads(), 1)

    def test_a_blank_page_a_foreign_frame_sends_the_window_to_brings_the_web_app_back(self):
        window = self.app_with_widget('top.location = "about:blank";')
        self.x.click(window, 100, 50)
        # The web app's address, loaded again.
        self.assertEqual(self.next_report_but_leaving(), {"ready": True})
        self.assertEqual(self.other.next_report(), {"ready": True})
        wait_for(lambda: self.shows_the_app(window), what="the web app on screen")
        self.x.click(window, 700, 500)
        self.assertEqual(self.server.next_report(), {"at": self.app_url(), "title": "app"})
        self.assertEqual(self.app_loads(), 2)

    def test_the_web_apps_own_blob_page_stays_and_its_own_blank_page_brings_the_app_back(self):
        # A blank top-level page has no origin at all in this engine,
        # whoever made it: no one, the web app included, can write into it.
        own = ("<title>eigen</title><script>"
               f"const say = (value) => fetch('{self.server.origin}/report', "
               "{ method: 'POST', body: JSON.stringify(value) });"
               f"say({{ own: self.origin }}).then(() => fetch('{self.server.origin}/step'))"
               ".then(() => say({ still: location.protocol, title: document.title }))"
               ".then(() => { location = 'about:blank'; });"
               "<\\/script>")
        # Frames load such pages in place, whoever made them.
        in_frame = ("<script>fetch('" + self.server.origin + "/report', { method: 'POST', "
                    "body: JSON.stringify({ frame: location.protocol }) })</script>")
        in_frame_script = in_frame.replace("</", "<\\/")
        self.app_page(f"""
            <button id="own" style="position: fixed; inset: 0">eigen pagina</button>
            <iframe id="blob" style="position: fixed; right: 0; bottom: 0; width: 50px; height: 50px"></iframe>
            <iframe src="data:text/html,{in_frame}"
                    style="position: fixed; right: 60px; bottom: 0; width: 50px; height: 50px"></iframe>
            <script>
            document.getElementById("own").addEventListener("click", () => {{
              location = URL.createObjectURL(new Blob(["{own}"], {{ type: "text/html" }}));
            }});
            document.getElementById("blob").src = URL.createObjectURL(new Blob(["{in_frame_script}"],
                                                                               {{ type: "text/html" }}));
            report({{ ready: true }});
            </script>""")
        window = self.start_shell()
        reports = [self.server.next_report() for _ in range(3)]
        self.assertCountEqual(reports, [{"ready": True}, {"frame": "data:"}, {"frame": "blob:"}])
        self.x.click(window, 100, 50)
        self.assertEqual(self.server.next_report(), {"own": self.server.origin})
        self.assertEqual(self.server.run_step({}), {"still": "blob:", "title": "eigen"})
        self.assertEqual(self.server.next_report(), {"ready": True})
        self.assertEqual(self.app_loads(), 2)

    def test_a_web_app_that_keeps_leaving_for_a_blank_page_ends_on_the_retry_state(self):
        self.app_page("""<script>report({ ready: true }).then(() => { location = "about:blank"; });</script>""")
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        # Loaded again once; the second time it leaves with no press in
        # between, the window waits for the user.
        self.assertEqual(self.server.next_report(), {"ready": True})
        wait_for(lambda: retry_button_shown(self.x, window), what="the retry state")
        self.assertEqual(self.app_loads(), 2)


if __name__ == "__main__":
    unittest.main()
