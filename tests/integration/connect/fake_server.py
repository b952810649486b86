#!/usr/bin/python3
"""A stand-in for the Zelvani server, for the connect tests.

Listens on 127.0.0.1 on a free port and prints that port on its first line of
output. Every request is appended to the log file as one JSON line before it
is answered, so a test that has seen its call return can read the log at
once. The answers come from the plan file, which is read again for every
request so a test can write it after it has learnt the port:

    {"routes": {"/api/config": ANSWER, ...}, "fallback": ANSWER}

    ANSWER = {"status": 200, "headers": {"Location": "/x"}, "body": "text",
              "repeat": {"byte": "a", "count": 10}, "gzip": false,
              "delay": 0, "body_delay": 0, "declared_length": null}
"""

import argparse
import json
import socketserver
import ssl
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_gzip_cache = {}
_gzip_lock = threading.Lock()
_log_lock = threading.Lock()


def gzip_bytes(data_chunks, key):
    with _gzip_lock:
        if key not in _gzip_cache:
            compressor = zlib.compressobj(6, zlib.DEFLATED, 31)
            parts = [compressor.compress(chunk) for chunk in data_chunks()]
            parts.append(compressor.flush())
            _gzip_cache[key] = b"".join(parts)
        return _gzip_cache[key]


def body_of(answer):
    repeat = answer.get("repeat")
    if repeat:
        byte = repeat["byte"].encode("latin-1")
        count = repeat["count"]

        def chunks():
            step = 1 << 20
            for start in range(0, count, step):
                yield byte * min(step, count - start)

        if answer.get("gzip"):
            return gzip_bytes(chunks, (byte, count))
        return b"".join(chunks())
    body = answer.get("body", "").encode("utf-8")
    if answer.get("gzip"):
        return gzip_bytes(lambda: [body], body)
    return body


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        if isinstance(self.connection, ssl.SSLSocket):
            self.connection.do_handshake()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def do_HEAD(self):
        self.answer()

    def answer(self):
        entry = {
            "request_line": self.requestline,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "port": self.server.server_address[1],
        }
        if isinstance(self.connection, ssl.SSLSocket):
            entry["tls"] = self.connection.version()
            entry["sni"] = getattr(self.connection, "sni_name", None)
        with _log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")

        with open(self.server.plan_path, encoding="utf-8") as plan_file:
            plan = json.load(plan_file)
        routes = plan.get("routes", {})
        answer = routes[self.path] if self.path in routes else plan.get("fallback", {"status": 404})

        time.sleep(answer.get("delay", 0))
        status = answer.get("status", 200)
        body = body_of(answer)
        try:
            self.send_response(status)
            headers = answer.get("headers", [])
            for name, value in headers.items() if isinstance(headers, dict) else headers:
                self.send_header(name, value)
            if answer.get("gzip"):
                self.send_header("Content-Encoding", "gzip")
            if status not in (204, 304):
                self.send_header("Content-Length", str(answer.get("declared_length") or len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            if status in (204, 304):
                return
            body_delay = answer.get("body_delay", 0)
            if body_delay:
                half = len(body) // 2
                self.wfile.write(body[:half])
                self.wfile.flush()
                time.sleep(body_delay)
                body = body[half:]
            self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client gave up, as it should for oversized bodies
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A refused handshake is an expected outcome in the trust tests.
        if isinstance(sys.exc_info()[1], (ssl.SSLError, ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plan", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--tls-max", choices=["1.2", "1.3"])
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.plan_path = args.plan
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        if args.tls_max == "1.2":
            context.maximum_version = ssl.TLSVersion.TLSv1_2

        def remember_server_name(connection, name, _context):
            connection.sni_name = name

        context.sni_callback = remember_server_name
        # The handshake runs in the request's thread (Handler.setup), so a
        # client that refuses the certificate never stalls the accept loop.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
