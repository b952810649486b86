"""The shell's peers, played for the end-to-end tests.

- `WebServer`: the Zelvani server on 127.0.0.1, serving "/api/config", test
  pages, and "/report", where test pages POST what they see.
- `SessionBus`: a private session D-Bus with a notification server on it
  that records every call.
- `RecordingOpener`: a stand-in for the desktop's launchers, first in PATH,
  that records each URL it is asked to open.
- `FileManager`: a stand-in for the desktop's file manager on that bus,
  recording what it is asked to show.
"""

import json
import os
import queue
import socket
import ssl
import struct
import sys
import subprocess
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import DEFAULT_TIMEOUT, read_reported_line, terminate, wait_for

SYSTEM_PYTHON = "/usr/bin/python3"
TEST_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


class StreamedBody:
    """A route whose body is written piece by piece as it is sent, never held
    whole, so a test can serve more than fits in memory. With `cut_after`,
    the server hangs up after that many bytes of the promised `size`; with
    `hold` as well, it keeps the connection open instead, sending nothing
    more, until `release()`. With `pause_after`, it sends that many bytes,
    then the rest after `release()`: a download that trickles in."""

    def __init__(self, size, headers=None, content_type="application/octet-stream", cut_after=None,
                 piece=1 << 20, hold=False, pause_after=None):
        self.size = size
        self.headers = headers or {}
        self.content_type = content_type
        self.cut_after = cut_after
        self.piece = piece
        self.hold = hold
        self.pause_after = pause_after
        self.released = threading.Event()

    def release(self):
        self.released.set()

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", self.content_type)
        handler.send_header("Content-Length", str(self.size))
        handler.send_header("Cache-Control", "no-store")
        for name, value in self.headers.items():
            handler.send_header(name, value)
        handler.end_headers()
        limit = self.size if self.cut_after is None else self.cut_after
        piece = bytes(range(256)) * (self.piece // 256)
        sent = 0
        try:
            while sent < limit:
                end = limit if self.pause_after is None or sent >= self.pause_after else self.pause_after
                part = piece[:min(len(piece), end - sent)]
                handler.wfile.write(part)
                sent += len(part)
                if sent == self.pause_after:
                    handler.wfile.flush()
                    self.released.wait(DEFAULT_TIMEOUT)
            handler.wfile.flush()
        except ConnectionError:
            pass  # the client gave up: no fault of the server's
        if self.hold:
            self.released.wait(DEFAULT_TIMEOUT)
        if self.cut_after is not None:
            handler.close_connection = True
            handler.connection.shutdown(socket.SHUT_RDWR)

    @staticmethod
    def expected(size):
        """The bytes `StreamedBody(size)` sends."""
        whole, rest = divmod(size, 256)
        return bytes(range(256)) * whole + bytes(range(rest))


class WebServer:
    """Answers from `routes`: path -> (status, content type, body, extra
    headers), or a function returning that when the request arrives. Extra
    headers are a dict, or a list of (name, value) pairs where a name repeats.
    A route of `RESET` drops the connection as a failing network does; a
    `StreamedBody` is written as it is made. `round_trip` (seconds) plays a
    server that far away: each new connection and each answer waits that
    long. It listens on loopback: `host` may be "::1", and `port` a fixed
    one instead of a free one the system picks. With `tls` (a certificate
    and its key's files) it speaks https."""

    RESET = "reset"

    def __init__(self, round_trip=0.0, host="127.0.0.1", port=0, tls=None):
        self.round_trip = round_trip
        self.routes = {}
        self.post_routes = {}       # path -> function(body) -> (status, content type, body, headers)
        self.requests = []          # (method, path, headers) in arrival order
        self.connections = []       # [accepted at, first path asked, asked at] (time.time(); None until asked)
        self.reports = queue.Queue()  # JSON bodies POSTed to /report
        self.steps = queue.Queue()    # JSON handed to a test page polling /step
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def setup(self):
                if tls:
                    # In the connection's own thread, so a client that
                    # stalls before its greeting holds up no other.
                    self.request.do_handshake()
                self.accepted = [time.time(), None, None]
                server.connections.append(self.accepted)
                if server.round_trip:
                    time.sleep(server.round_trip)  # the connection's handshake
                super().setup()

            def do_GET(self):
                self.note_request("GET")
                if self.path == "/step":
                    # Held until the test hands out a step, so the page
                    # waits on a condition instead of polling on a timer.
                    try:
                        step = server.steps.get(timeout=20)
                    except queue.Empty:
                        self.answer(204, "text/plain", b"", {})
                        return
                    self.answer(200, "application/json", json.dumps(step).encode(), {})
                    return
                route = server.routes.get(self.path.split("?")[0])
                if callable(route):  # an answer made (or held back) at request time
                    route = route()
                if route == WebServer.RESET:
                    # A zero linger time makes the close send a reset.
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    self.close_connection = True
                    self.connection.close()
                    return
                if route is None:
                    self.answer(404, "text/plain", b"not found", {})
                    return
                if isinstance(route, StreamedBody):
                    route.send(self)
                    return
                status, content_type, body, headers = route
                self.answer(status, content_type, body.encode() if isinstance(body, str) else body, headers)

            def note_request(self, method):
                # The connection first, so that a request seen is never one
                # whose connection still looks idle.
                if self.accepted[1] is None:
                    self.accepted[1:] = [self.path, time.time()]
                server.requests.append((method, self.path, dict(self.headers)))

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                self.note_request("POST")
                if self.path == "/report":
                    server.reports.put(json.loads(body or b"null"))
                handler = server.post_routes.get(self.path)
                if handler:  # an answer made from the body
                    self.answer(*handler(body))
                    return
                self.answer(204, "text/plain", b"", {"Access-Control-Allow-Origin": "*"})

            def do_OPTIONS(self):
                self.answer(204, "text/plain", b"", {"Access-Control-Allow-Origin": "*",
                                                     "Access-Control-Allow-Headers": "*",
                                                     "Access-Control-Allow-Methods": "POST"})

            def answer(self, status, content_type, body, headers):
                if server.round_trip:
                    time.sleep(server.round_trip)
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                for name, value in (headers.items() if isinstance(headers, dict) else headers):
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

        class Server(ThreadingHTTPServer):
            address_family = socket.AF_INET6 if ":" in host else socket.AF_INET

        self.httpd = Server((host, port), Handler)
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True,
                                                    do_handshake_on_connect=False)
        self.httpd.daemon_threads = True
        default_handle_error = self.httpd.handle_error

        def handle_error(request, client_address):
            # A client that hangs up (a navigation replaced by the next), or
            # gives up on the handshake, is no fault of the server's.
            if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError)):
                default_handle_error(request, client_address)
        self.httpd.handle_error = handle_error
        self.port = self.httpd.server_address[1]
        self.host = f"[{host}]" if ":" in host else host
        scheme, default_port = ("https", 443) if tls else ("http", 80)
        self.origin = f"{scheme}://{self.host}" + ("" if self.port == default_port else f":{self.port}")
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def page(self, path, html, headers=None):
        self.routes[path] = (200, "text/html; charset=utf-8", html, headers or {})

    def config(self, document='{}'):
        self.routes["/api/config"] = (200, "application/json", document, {})

    def next_report(self, timeout=DEFAULT_TIMEOUT):
        """The next observation a test page POSTed to /report."""
        try:
            return self.reports.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no report from the test page") from None

    def run_step(self, step, timeout=DEFAULT_TIMEOUT):
        """Hands `step` to a page running STEP_RUNNER and returns its report."""
        self.steps.put(step)
        return self.next_report(timeout)

    def saw(self, path):
        return any(p.split("?")[0] == path for _, p, _ in self.requests)

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# A test page's way of telling the test what it sees.
REPORT_SCRIPT = """
<script>
function report(value) {
  return fetch("/report", { method: "POST", body: JSON.stringify(value) });
}
</script>
"""


# A test page that runs the calls the test hands it, one at a time, and
# reports each outcome together with whether the page has the focus.
STEP_RUNNER = """
<script>
(async () => {
  const api = window.__ZELVANI__.core;
  for (;;) {
    const response = await fetch("/step");
    if (response.status !== 200)
      continue;
    const step = await response.json();
    const result = {};
    // `times` calls at once; the result is the last one's, and `elapsed`
    // the milliseconds until all of them had settled.
    const started = performance.now();
    try {
      const calls = Array.from({ length: step.times || 1 }, () => api.invoke(step.cmd, step.args));
      result.ok = (await Promise.all(calls)).pop();
    } catch (e) { result.error = String(e); }
    result.elapsed = performance.now() - started;
    result.focus = document.hasFocus();
    result.visibility = document.visibilityState;
    await report(result);
  }
})();
</script>
"""


class SessionBus:
    """A private session bus with a recording notification server."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="zelvani-bus-")
        read_fd, write_fd = os.pipe()
        # Services the bus starts on demand (the accessibility bus) get a
        # runtime folder of this bus's own: with the runner's, every test's
        # accessibility bus would claim the one socket in ~/.cache/at-spi.
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}",
             f"--address=unix:dir={self.directory}"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.directory),
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.address = read_reported_line(read_fd, "dbus-daemon", self.daemon)
        self.notification_server = None

    def start_notification_server(self):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.notification_server = subprocess.Popen(
            [SYSTEM_PYTHON, "-m", "dbusmock", "--template", "notification_daemon"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.has_notification_server, what="the notification server on the bus")

    def start_hung_notification_server(self):
        """A notification server that takes every Notify call and never answers."""
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.notification_server = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(TEST_DATA, "dbus", "hung_notification_server.py")],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.has_notification_server, what="the hung notification server on the bus")

    def swallowed(self):
        """How many Notify calls the hung server has taken."""
        result = subprocess.run(
            ["dbus-send", f"--bus={self.address}", "--print-reply", "--dest=org.freedesktop.Notifications",
             "/org/freedesktop/Notifications", "com.holtvenster.zelvani.Test.Swallowed"],
            capture_output=True, text=True, check=True)
        return int(result.stdout.split()[-1])

    def has_notification_server(self):
        result = subprocess.run(
            ["dbus-send", f"--bus={self.address}", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
            capture_output=True, text=True)
        return "boolean true" in result.stdout

    def notify_calls(self):
        """The Notify calls the server has received, each as its list of arguments."""
        import dbus
        connection = dbus.bus.BusConnection(self.address)
        try:
            mock = dbus.Interface(connection.get_object("org.freedesktop.Notifications",
                                                        "/org/freedesktop/Notifications"),
                                  "org.freedesktop.DBus.Mock")
            return [[self._plain(argument) for argument in args]
                    for _, args in mock.GetMethodCalls("Notify")]
        finally:
            connection.close()

    @staticmethod
    def _plain(value):
        if isinstance(value, (str, bytes)):
            return str(value)
        if isinstance(value, dict):
            return {str(k): SessionBus._plain(v) for k, v in value.items()}
        if isinstance(value, (list, tuple)):
            return [SessionBus._plain(v) for v in value]
        return int(value)

    def stop(self):
        for process in (self.notification_server, self.daemon):
            if process:
                terminate(process)


class RecordingOpener:
    """Stand-ins for every launcher the shell may try, recording their argv."""

    LAUNCHERS = ("xdg-open", "gio", "gnome-open", "kde-open")

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="zelvani-opener-")
        self.log_path = os.path.join(self.directory, "opened.log")
        for name in self.LAUNCHERS:
            path = os.path.join(self.directory, name)
            # One write per call, so launchers running at the same time
            # never interleave their lines.
            with open(path, "w") as script:
                script.write("#!/bin/sh\n"
                             "line=\"$(basename \"$0\")\"\n"
                             "for a in \"$@\"; do line=\"$line $a\"; done\n"
                             f"printf '%s\\n' \"$line\" >> '{self.log_path}'\n")
            os.chmod(path, 0o755)

    def path_with_opener(self, path):
        return self.directory + os.pathsep + path

    def opened(self):
        """The launches so far, in the order they were logged: launchers are
        detached, so two started back to back may log in either order."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as log:
            return [line.rstrip("\n") for line in log]


class FileManager:
    """A stand-in for the desktop's file manager on `bus`: it owns
    org.freedesktop.FileManager1 and records each ShowItems call."""

    NAME = "org.freedesktop.FileManager1"
    PATH = "/org/freedesktop/FileManager1"

    def __init__(self, bus):
        self.bus = bus
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, "-m", "dbusmock", self.NAME, self.PATH, self.NAME],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._on_bus, what="the file manager on the bus")
        self._mock().AddMethod(self.NAME, "ShowItems", "ass", "", "")

    def _mock(self):
        import dbus
        connection = dbus.bus.BusConnection(self.bus.address)
        return dbus.Interface(connection.get_object(self.NAME, self.PATH), "org.freedesktop.DBus.Mock")

    def _on_bus(self):
        result = subprocess.run(
            ["dbus-send", f"--bus={self.bus.address}", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{self.NAME}"],
            capture_output=True, text=True)
        return "boolean true" in result.stdout

    def shown(self):
        """The ShowItems calls so far, each as (uris, startup id)."""
        return [([str(uri) for uri in args[0]], str(args[1])) for _, args in self._mock().GetMethodCalls("ShowItems")]

    def stop(self):
        terminate(self.process)


class SettingsPortal:
    """A stand-in for the desktop's settings portal on `bus`, saying
    `scheme` (0 no preference, 1 dark, 2 light) for the colour scheme until
    `switch` changes it, as a user switching the desktop's style does."""

    def __init__(self, bus, scheme):
        self.bus = bus
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(TEST_DATA, "dbus", "settings_portal.py"), str(scheme)],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if self.process.stdout.readline().strip() != b"ready":
            raise RuntimeError(f"the settings portal did not start (status {self.process.poll()})")

    def switch(self, scheme):
        subprocess.run(
            ["dbus-send", f"--bus={self.bus.address}", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
             "/org/freedesktop/portal/desktop", "com.holtvenster.zelvani.Test.SetColorScheme", f"uint32:{scheme}"],
            capture_output=True, check=True)

    def stop(self):
        terminate(self.process)
        self.process.stdout.close()
