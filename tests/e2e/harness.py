"""Runs the real shell in a real X server and watches it from outside.

Everything waits for a condition (a window mapped, a pixel drawn, a process
gone) with a generous deadline instead of sleeping for a fixed time, so the
tests pass on a loaded machine and finish as soon as the shell is ready.
"""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay, protocol

DEFAULT_TIMEOUT = 60.0


def binary():
    path = os.environ.get("ZELVANI_BINARY")
    if not path:
        raise RuntimeError("ZELVANI_BINARY must name the shell executable")
    return path


def wait_for(condition, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls `condition` until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


def read_reported_line(read_fd, what, process, timeout=DEFAULT_TIMEOUT):
    """One line a child writes to its end of a pipe (a display number, a bus
    address), read as soon as it is there."""
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([read_fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise TimeoutError(f"{what} did not report")
        chunk = os.read(read_fd, 256)
        if not chunk:
            raise RuntimeError(f"{what} exited before reporting (status {process.poll()})")
        line += chunk
    os.close(read_fd)
    return line.decode().strip()


class XServer:
    """A private Xvfb on a display number the server picks itself."""

    def __init__(self, width=1600, height=1200):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        try:
            self.name = ":" + read_reported_line(read_fd, "Xvfb", self.process)
        except Exception:
            self.stop()
            raise
        self.display = xdisplay.Display(self.name)

    def stop(self):
        if getattr(self, "window_manager", None):
            terminate(self.window_manager)
            self.window_manager = None
        if getattr(self, "display", None):
            self.display.close()
            self.display = None
        terminate(self.process)

    # -- windows -----------------------------------------------------------

    def top_windows(self):
        """Client top-level windows: the root's children, or with a window
        manager running, the children of its frames."""
        windows = []
        for child in self.display.screen().root.query_tree().children:
            windows.append(child)
            try:
                windows.extend(child.query_tree().children)
            except Exception:  # gone while we looked
                continue
        return windows

    def find_windows(self, title):
        """Every mapped top-level window whose title is `title`."""
        found = []
        for window in self.top_windows():
            try:
                attributes = window.get_attributes()
                name = window.get_full_text_property(self.display.intern_atom("_NET_WM_NAME"))
                if name is None:
                    name = window.get_wm_name()
            except Exception:  # the window went away while we looked
                continue
            if attributes.map_state == X.IsViewable and name == title:
                found.append(window)
        return found

    def find_window(self, title):
        """The mapped top-level window whose title is `title`, or None."""
        found = self.find_windows(title)
        return found[0] if found else None

    def start_window_manager(self):
        """Runs a window manager, for tests of focus and minimising, which
        only behave as on a desktop with one. Stopped with the server."""
        self.window_manager = subprocess.Popen(
            ["metacity", "--sm-disable", "--no-composite", "--replace"],
            env=dict(os.environ, DISPLAY=self.name, GSETTINGS_BACKEND="memory"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for(lambda: self.display.screen().root.get_full_property(check, X.AnyPropertyType),
                 what="the window manager")

    def _root_message(self, window, kind, data):
        root = self.display.screen().root
        event = protocol.event.ClientMessage(window=window, client_type=self.display.intern_atom(kind),
                                             data=(32, data + [0] * (5 - len(data))))
        root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()

    def activate(self, window):
        """Asks the window manager to give `window` the focus."""
        self._root_message(window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    def minimise(self, window):
        """Asks the window manager to minimise `window` (3 is IconicState)."""
        self._root_message(window, "WM_CHANGE_STATE", [3])

    def wait_for_window(self, title, timeout=DEFAULT_TIMEOUT):
        return wait_for(lambda: self.find_window(title), timeout, what=f"window {title!r}")

    def property(self, window, name, kind=X.AnyPropertyType):
        value = window.get_full_property(self.display.intern_atom(name), kind)
        return None if value is None else value.value

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()

    def focus_elsewhere(self):
        """Maps a window of our own and gives it the input focus, as a user
        switching to another application would."""
        screen = self.display.screen()
        other = screen.root.create_window(1300, 900, 100, 100, 0, screen.root_depth,
                                          background_pixel=screen.white_pixel)
        other.set_wm_name("elsewhere")
        other.map()
        self.display.sync()
        wait_for(lambda: other.get_attributes().map_state == X.IsViewable, what="the other window mapped")
        other.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        return other

    def press_key(self, keysym_name):
        """Presses and releases one key on whatever window has the focus."""
        from Xlib import XK
        from Xlib.ext import xtest
        keycode = self.display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(self.display, X.KeyPress, keycode)
        xtest.fake_input(self.display, X.KeyRelease, keycode)
        self.display.sync()

    def press_keys(self, *keysym_names):
        """Presses a combination ("Control_L", "r"): each key down in order,
        then all up in the reverse order, as fingers do."""
        from Xlib import XK
        from Xlib.ext import xtest
        keycodes = [self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in keysym_names]
        for keycode in keycodes:
            xtest.fake_input(self.display, X.KeyPress, keycode)
        for keycode in reversed(keycodes):
            xtest.fake_input(self.display, X.KeyRelease, keycode)
        self.display.sync()

    def hold_key(self, keysym_name, until, what="the held key's repeats"):
        """Holds one key down until `until()` is true, then lets it go. The
        server repeats a held key as a keyboard does (a press some 25 times
        a second after a delay), which the toolkit reports as more presses
        without releases; pressing a key that is down again through XTEST
        gives no such repeat."""
        from Xlib import XK
        from Xlib.ext import xtest
        keycode = self.display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(self.display, X.KeyPress, keycode)
        self.display.sync()
        try:
            return wait_for(until, what=what)
        finally:
            xtest.fake_input(self.display, X.KeyRelease, keycode)
            self.display.sync()

    def type_text(self, text):
        """Types lower-case letters and spaces, one key each."""
        for letter in text:
            self.press_key("space" if letter == " " else letter)

    def click(self, window, x, y, button=1, holding=()):
        """Clicks `button` at (x, y) inside `window`, as a user does, with the
        keys named in `holding` (keysym names, "Control_L") held down."""
        from Xlib import XK
        from Xlib.ext import xtest
        keycodes = [self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in holding]
        position = self.display.screen().root.translate_coords(window, x, y)
        xtest.fake_input(self.display, X.MotionNotify, x=position.x, y=position.y)
        for keycode in keycodes:
            xtest.fake_input(self.display, X.KeyPress, keycode)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        for keycode in reversed(keycodes):
            xtest.fake_input(self.display, X.KeyRelease, keycode)
        self.display.sync()

    # -- pixels ------------------------------------------------------------

    def screenshot(self, window):
        """The window's pixels as a function (x, y) -> (r, g, b)."""
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        width = geometry.width

        def pixel(x, y):
            offset = (y * width + x) * 4
            blue, green, red = data[offset], data[offset + 1], data[offset + 2]
            return red, green, blue

        pixel.width = geometry.width
        pixel.height = geometry.height
        return pixel

    def save_png(self, window, path):
        """Writes the window's pixels to a PNG file (for documentation)."""
        import struct
        import zlib
        pixel = self.screenshot(window)
        rows = bytearray()
        for y in range(pixel.height):
            rows.append(0)
            for x in range(pixel.width):
                rows.extend(pixel(x, y))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", pixel.width, pixel.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def close_to(colour, want, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


AMBER = (0xF5, 0xB8, 0x3D)


def retry_button_shown(x, window):
    """Whether the start page shows its retry button. The heading's "vani" is
    amber too, but only the button is a solid amber band well over a hundred
    pixels wide."""
    pixel = x.screenshot(window)
    for y in range(0, pixel.height, 4):
        run = 0
        for column in range(pixel.width):
            run = run + 1 if close_to(pixel(column, y), AMBER) else 0
            if run >= 120:
                return True
    return False


def terminate(process):
    """Asks a child to stop, kills it if it will not, and returns its status.
    A loaded machine may take a while to let it finish cleanly, so only one
    still running after the usual deadline counts as not stopping."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


class Shell:
    """One run of the shell executable."""

    def __init__(self, env, args=(), executable=None):
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([executable or binary(), *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def wait(self, timeout=DEFAULT_TIMEOUT):
        return self.process.wait(timeout=timeout)

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def stop(self):
        terminate(self.process)
        self.stderr.close()


def base_environment(display_name=None):
    """A minimal environment: nothing of the developer's desktop leaks in."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": tempfile.mkdtemp(prefix="zelvani-home-"),
        "LANG": "C.UTF-8",
        # A fresh, empty runtime directory keeps the shell off the developer's session bus.
        "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="zelvani-run-"),
        "NO_AT_BRIDGE": "1",
        "GDK_BACKEND": "x11",
    }
    if display_name:
        env["DISPLAY"] = display_name
    # A sanitizer build reports where the test run asks it to.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def remove_tree(path):
    shutil.rmtree(path, ignore_errors=True)


class WaylandServer:
    """A private weston on its headless backend: a real Wayland compositor
    with no screen and no input devices. Ready once its socket accepts."""

    def __init__(self, width=1600, height=1200):
        import socket
        self.runtime_dir = tempfile.mkdtemp(prefix="zelvani-wayland-")
        self.name = "wayland-zelvani"
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={width}",
             f"--height={height}", f"--socket={self.name}", "--idle-time=0", "--no-config"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        path = os.path.join(self.runtime_dir, self.name)

        def accepts():
            if self.process.poll() is not None:
                raise RuntimeError(f"weston exited with status {self.process.returncode}:\n{self.output()}")
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(path)
                except OSError:
                    return False
            return True
        try:
            wait_for(accepts, what="weston's socket")
        except Exception:
            self.stop()
            raise

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def stop(self):
        terminate(self.process)
        self.log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


def wayland_environment(server):
    """The minimal environment for a client of `server`: Wayland only, with
    the client side of the protocol logged on standard error."""
    env = base_environment()
    shutil.rmtree(env["XDG_RUNTIME_DIR"], ignore_errors=True)  # the compositor's is used instead
    env.update({
        "GDK_BACKEND": "wayland",
        "XDG_RUNTIME_DIR": server.runtime_dir,
        "WAYLAND_DISPLAY": server.name,
        "WAYLAND_DEBUG": "client",
    })
    return env


def running(pid):
    """Whether `pid` is alive: an ended process its new parent has not yet
    reaped counts as ended."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return False
    return text[text.rindex(")") + 2] != "Z"


def memory_kib(pid, field="VmRSS"):
    """A memory figure of `pid` from /proc: "VmRSS" (resident now) or
    "VmHWM" (the most it was ever resident), in KiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field} for process {pid}")


def descendants(root_pid):
    """Every descendant of `root_pid` as pid -> (name, parent pid), read from
    /proc; processes that end while it reads are left out."""
    processes = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        processes[int(entry)] = (name, parent)
    found, pending = set(), [root_pid]
    children = {}
    for pid, (_, parent) in processes.items():
        children.setdefault(parent, []).append(pid)
    while pending:
        for child in children.get(pending.pop(), []):
            if child not in found:
                found.add(child)
                pending.append(child)
    return {pid: processes[pid] for pid in found}


def web_processes(pid):
    """The engine's web-content processes among the descendants of `pid`."""
    return [child for child, (name, _) in descendants(pid).items() if name.startswith("WebKitWebProces")]
