#!/usr/bin/python3
"""Makes the screenshots of the README and the docs pages from the real shell under Xvfb:

    /usr/bin/python3 tools/make_screenshots.py [--build DIR] [--out DIR]

start-connecting.png  the start page while the server check is under way
start-offline.png     the start page once the server could not be reached
demo-app.png          the demo web app from the demo server, loaded
download-bar.png      the demo web app after its export, with the download bar
find-bar.png          the demo web app with the find bar open (Ctrl+F), finding "print"
permission-question.png  a web app asking for the user's location, with the question bar

Each one is taken when the window shows it (pixels of the page checked),
never after a fixed delay. Run it again whenever the look changes.
"""

import argparse
import os
import socket
import sys
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from demo_app import PITCH, export_button_centre, notify_button_centre, shows_demo_app  # noqa: E402
from demo_server import DemoServer  # noqa: E402
from harness import (Shell, XServer, base_environment, close_to, remove_tree,  # noqa: E402
                     retry_button_shown, wait_for)
from services import WebServer  # noqa: E402

WHITE = (0xFF, 0xFF, 0xFF)


class SilentServer:
    """Accepts connections and never answers, so the shell's server check
    stays under way (until its own deadline) while the picture is taken."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen()
        self.base = f"http://127.0.0.1:{self.listener.getsockname()[1]}"
        self.held = []
        threading.Thread(target=self._hold, daemon=True).start()

    def _hold(self):
        while True:
            try:
                self.held.append(self.listener.accept()[0])
            except OSError:
                return

    def stop(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


def closed_port_base():
    """A loopback address where nothing listens: connecting fails at once."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return f"http://127.0.0.1:{port}"


def start_page_drawn(x, window):
    """Stripes at the edge and the white ball and text in the middle."""
    pixel = x.screenshot(window)
    if not close_to(pixel(24, pixel.height // 2), PITCH):
        return False
    middle = pixel.width // 2
    whites = sum(close_to(pixel(px, y), WHITE)
                 for y in range(0, pixel.height, 3) for px in range(middle - 200, middle + 200, 3))
    return whites > 200


class Settled:
    """True once two screenshots in a row are the same: answers and texts
    that the page fills in after loading are in place."""

    def __init__(self):
        self.last = None

    def __call__(self, x, window):
        pixel = x.screenshot(window)
        frame = bytes(c for y in range(0, pixel.height, 2) for px in range(0, pixel.width, 2) for c in pixel(px, y))
        same = frame == self.last
        self.last = frame
        return same


class Exported:
    """Clicks the demo app's export button until its file is in Downloads:
    the page may draw the button before its script takes the clicks. The
    bar has its row from the moment the download starts, before the file
    takes its name."""

    def __init__(self, env):
        self.saved = os.path.join(env["HOME"], "Downloads", "uitslagen.csv")

    def __call__(self, x, window):
        if os.path.exists(self.saved):
            return True
        x.click(window, *export_button_centre(x, window))
        # Off the page again, so the button loses its hover look.
        x.display.screen().root.warp_pointer(0, 0)
        x.display.sync()
        try:
            return wait_for(lambda: os.path.exists(self.saved), timeout=10, what="the export")
        except TimeoutError:
            return False


class Searched:
    """Opens the find bar with Ctrl+F and types `word` into it, once. The
    bar covers the chalk at the window's bottom edge."""

    def __init__(self, word):
        self.word = word

    def __call__(self, x, window):
        x.press_keys("Control_L", "f")
        # The page has the key first, so the bar opens a moment later; typed
        # before it has the focus, the word would go to the page.
        wait_for(lambda: not shows_demo_app(x, window), what="the find bar")
        x.type_text(self.word)
        return True


# A web app that asks for the user's location as it loads, on the pitch's green.
ASKING_APP = """<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>Velden</title>
<style>body { margin: 0; padding: 48px; background: #0a5a3c; color: #fff; font: 20px/1.5 sans-serif; }
h1 { margin: 0 0 8px; }</style></head>
<body><h1>Velden in de buurt</h1><p>Waar is het dichtstbijzijnde veld?</p>
<script>navigator.geolocation.getCurrentPosition(() => {}, () => {});</script></body></html>"""


def question_bar_shown(x, window):
    """The bar above the page: the window's top rows are no longer the page's green."""
    pixel = x.screenshot(window)
    return not close_to(pixel(pixel.width // 2, 4), PITCH)


def shoot(x, server_base, ready, path, env=None, *, runtime_dirs):
    env = env or base_environment(x.name)
    env["ZELVANI_SERVER"] = server_base
    shell = Shell(env)
    try:
        window = x.wait_for_window("Zelvani")
        for condition, what in ready:
            wait_for(lambda: condition(x, window), what=what)
        x.save_png(window, path)
        print("wrote", os.path.relpath(path, ROOT))
    finally:
        shell.stop()
        remove_tree(env["HOME"])
        # The accessibility bus a shell starts lives in its runtime folder and
        # is named on the X server's root window for every later shell; the
        # folder goes only with the X server, or the next shell's web-process
        # sandbox would look for a socket that is gone.
        runtime_dirs.append(env["XDG_RUNTIME_DIR"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build tree (default: build)")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"), help="output folder")
    options = parser.parse_args()
    os.environ["ZELVANI_BINARY"] = os.path.join(options.build, "zelvani")
    os.environ["ZELVANI_DEMO_SERVER"] = os.path.join(options.build, "demo", "zelvani-demo-server")
    for binary in (os.environ["ZELVANI_BINARY"], os.environ["ZELVANI_DEMO_SERVER"]):
        if not os.access(binary, os.X_OK):
            sys.exit(f"make_screenshots: {binary} is missing; build first: "
                     "cmake --build build --target zelvani zelvani-demo-server")
    os.makedirs(options.out, exist_ok=True)

    x = XServer()
    runtime_dirs = []
    try:
        silent = SilentServer()
        try:
            shoot(x, silent.base, [(start_page_drawn, "the start page")],
                  os.path.join(options.out, "start-connecting.png"), runtime_dirs=runtime_dirs)
        finally:
            silent.stop()

        shoot(x, closed_port_base(), [(retry_button_shown, "the retry button")],
              os.path.join(options.out, "start-offline.png"), runtime_dirs=runtime_dirs)

        demo = DemoServer()
        try:
            shoot(x, demo.base,
                  [(shows_demo_app, "the demo web app"),
                   (notify_button_centre, "its buttons"),
                   (Settled(), "the page to settle")],
                  os.path.join(options.out, "demo-app.png"), runtime_dirs=runtime_dirs)
            env = base_environment(x.name)
            shoot(x, demo.base,
                  [(shows_demo_app, "the demo web app"),
                   (Exported(env), "the export saved"),
                   (Settled(), "the bar and the page to settle")],
                  os.path.join(options.out, "download-bar.png"), env, runtime_dirs=runtime_dirs)
            shoot(x, demo.base,
                  [(shows_demo_app, "the demo web app"),
                   (notify_button_centre, "its buttons"),
                   (Searched("print"), "the search typed"),
                   (Settled(), "the bar and the page to settle")],
                  os.path.join(options.out, "find-bar.png"), runtime_dirs=runtime_dirs)
        finally:
            demo.stop()

        asking = WebServer()
        try:
            asking.config()
            asking.page("/app/", ASKING_APP)
            shoot(x, asking.origin,
                  [(question_bar_shown, "the question bar"), (Settled(), "the bar to settle")],
                  os.path.join(options.out, "permission-question.png"), runtime_dirs=runtime_dirs)
        finally:
            asking.stop()
    finally:
        x.stop()
        for folder in runtime_dirs:
            remove_tree(folder)


if __name__ == "__main__":
    main()
