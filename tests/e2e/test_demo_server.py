"""The demo server from outside: what it answers, where it listens, and
what it refuses."""

import http.client
import json
import socket
import unittest

from demo_server import DemoServer
from harness import DEFAULT_TIMEOUT

ISSUER = "https://login.example/realms/demo"

# The only documents the server holds, with what marks each.
APP_FILES = {
    "/app/": ("text/html", b'<script src="demo.js"></script>'),
    "/app/demo.js": ("text/javascript", b"window.__ZELVANI__"),
    "/app/demo.css": ("text/css", b"--pitch: #0a5a3c"),
    "/app/popup.html": ("text/html", b'<script src="popup.js"></script>'),
    "/app/popup.js": ("text/javascript", b"window.opener.postMessage"),
}


def request(port, path, method="GET", host="127.0.0.1"):
    connection = http.client.HTTPConnection(host, port, timeout=DEFAULT_TIMEOUT)
    try:
        # putrequest sends the path exactly as written, dots and all.
        connection.putrequest(method, path, skip_accept_encoding=True)
        connection.endheaders()
        response = connection.getresponse()
        return response.status, response.getheader("Content-Type", ""), response.read(), dict(response.getheaders())
    finally:
        connection.close()


class DemoServerTest(unittest.TestCase):
    def start(self, *args):
        server = DemoServer(args)
        self.addCleanup(server.stop)
        return server

    def test_prints_a_loopback_base_without_trailing_slash(self):
        server = self.start()
        self.assertRegex(server.base, r"^http://127\.0\.0\.1:[1-9][0-9]*$")

    def test_configuration_document(self):
        cases = [
            ((), {}),
            (("--issuer", ISSUER), {"oidc": {"issuer": ISSUER}}),
            # JSON escaping, not string pasting.
            (("--issuer", 'https://x.example/"}'), {"oidc": {"issuer": 'https://x.example/"}'}}),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                server = self.start(*args)
                status, content_type, body, _ = request(server.port(), "/api/config")
                self.assertEqual(status, 200)
                self.assertTrue(content_type.startswith("application/json"), content_type)
                self.assertEqual(json.loads(body), want)

    def test_serves_the_demo_app(self):
        server = self.start()
        for path, (content_type, marker) in APP_FILES.items():
            with self.subTest(path=path):
                status, got_type, body, headers = request(server.port(), path)
                self.assertEqual(status, 200)
                self.assertTrue(got_type.startswith(content_type), got_type)
                self.assertIn(marker, body)
                self.assertEqual(headers.get("Cache-Control"), "no-store")

    def test_serves_the_export_as_an_attachment(self):
        server = self.start()
        status, content_type, body, headers = request(server.port(), "/app/uitslagen.csv")
        self.assertEqual(status, 200)
        self.assertTrue(content_type.startswith("text/csv"), content_type)
        self.assertEqual(headers.get("Content-Disposition"), 'attachment; filename="uitslagen.csv"')
        self.assertTrue(body.startswith(b"ploeg;gespeeld;punten\r\n"), body)

    def test_everything_else_is_refused_and_no_file_leaks(self):
        server = self.start()
        served = {request(server.port(), path)[2] for path in [*APP_FILES, "/api/config", "/app/uitslagen.csv"]}
        SERVED = "a compiled-in document"
        cases = [
            ("/", 404), ("/app", 404), ("/app/index.html", 404), ("/app//", 404), ("/APP/", 404),
            ("/api", 404), ("/api/config/", 404), ("/api/config.json", 404), ("/favicon.ico", 404),
            ("/etc/passwd", 404), ("//etc/passwd", 404), ("/proc/self/environ", 404),
            # Dot segments are folded before the server looks; whatever they
            # land on is either missing or one of its own documents.
            ("/../../../../etc/passwd", 404), ("/app/../../../etc/passwd", 404),
            ("/%2e%2e/%2e%2e/etc/passwd", 404), ("/app/%2e%2e/%2e%2e/etc/hostname", 404),
            ("/app/demo.css/../", SERVED), ("/app/../api/config", SERVED),
            # libsoup itself refuses encoded NUL bytes and slashes in a path.
            ("/app/demo.js%00.html", 400), ("/app/..%2f..%2fetc%2fpasswd", 400),
        ]
        for path, want in cases:
            with self.subTest(path=path):
                status, _, body, _ = request(server.port(), path)
                if want == SERVED:
                    self.assertEqual(status, 200)
                    self.assertIn(body, served)
                else:
                    self.assertEqual(status, want)
                    self.assertNotIn(b"root:", body)

    def test_only_reading_methods(self):
        server = self.start()
        status, _, body, _ = request(server.port(), "/app/", method="HEAD")
        self.assertEqual((status, body), (200, b""))
        for method in ("POST", "PUT", "DELETE"):
            with self.subTest(method=method):
                status, _, _, headers = request(server.port(), "/api/config", method=method)
                self.assertEqual(status, 405)
                self.assertEqual(headers.get("Allow"), "GET, HEAD")

    def test_listens_on_127_0_0_1_only(self):
        server = self.start()
        # 127.0.0.2 is loopback as well; a server bound to every address
        # would answer there.
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.2", server.port()), timeout=DEFAULT_TIMEOUT).close()

    def test_given_port_and_a_port_in_use(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        port = holder.getsockname()[1]
        busy = DemoServer(["--port", str(port)])
        self.assertEqual(busy.wait(), 1)
        self.assertIn(f"cannot listen on 127.0.0.1:{port}", busy.error_output())
        busy.stop()
        holder.close()

        # Between a port found free and the server binding it, anything else
        # on the machine may take it: then another free one is tried.
        for _ in range(20):
            server = DemoServer(["--port", str(port)])
            self.addCleanup(server.stop)
            if server.base is not None or server.wait() != 1 or "cannot listen" not in server.error_output():
                break
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
        self.assertEqual(server.base, f"http://127.0.0.1:{port}")
        self.assertEqual(request(port, "/api/config")[0], 200)

    def test_bad_arguments_exit_with_usage(self):
        cases = [
            (["--port"], "--port needs a value"),
            (["--port", "http"], "--port needs a number"),
            (["--port", "65536"], "--port needs a number"),
            (["--port", "-1"], "--port needs a number"),
            (["--issuer", ""], "--issuer needs a URL"),
            (["--verbose"], 'unknown argument "--verbose"'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                server = DemoServer(args)
                self.assertIsNone(server.base)
                self.assertEqual(server.wait(), 2)
                self.assertIn(message, server.error_output())
                self.assertIn("usage: zelvani-demo-server", server.error_output())
                server.stop()

    def test_stops_cleanly_on_sigterm(self):
        server = DemoServer()
        self.assertEqual(server.stop(), 0)


if __name__ == "__main__":
    unittest.main()
