"""From the start page to the web app, and links that leave it."""

import base64
import errno
import json
import os
import shutil
import tempfile
import threading
import unittest

from harness import binary, descendants, remove_tree, retry_button_shown, running, wait_for
from services import WebServer
from shell_case import ShellTestCase


def checks_of(shell):
    """The server check programs the shell has running."""
    found = []
    for pid in descendants(shell.process.pid):
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "zelvani-server-check":
                found.append(pid)
        except OSError:
            continue
    return found


def config_checks(server):
    return sum(1 for _, path, _ in server.requests if path == "/api/config")


class ConnectTest(ShellTestCase):
    def test_loads_the_web_app_after_the_server_check(self):
        self.app_page("<script>report({ href: location.href, api: typeof window.__ZELVANI__.core.invoke });</script>")
        self.env["ZELVANI_SERVER"] = self.server.origin + "///"  # trailing slashes are stripped
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"href": self.app_url(), "api": "function"})

        method, path, headers = self.server.requests[0]
        self.assertEqual((method, path), ("GET", "/api/config"))
        names = {name.lower(): value for name, value in headers.items()}
        self.assertEqual(names["accept"], "*/*")
        self.assertEqual(names["accept-encoding"], "gzip")
        self.assertEqual(names["host"], self.server.origin.removeprefix("http://"))
        self.assertTrue(names["user-agent"].startswith("curl/"))
        self.assertEqual(set(names), {"accept", "accept-encoding", "host", "user-agent"})
        # The check started with the process is the one the start page used.
        self.assertEqual(config_checks(self.server), 1)

    def test_failed_check_shows_retry_and_enter_retries(self):
        self.app_page("<script>report({ loaded: true });</script>")
        self.server.routes["/api/config"] = (500, "text/plain", "down for maintenance", {})
        window = self.start_shell()
        wait_for(lambda: retry_button_shown(self.x, window), what="the retry button")
        self.assertFalse(self.server.saw("/app/"))

        # The retry button has the focus, so Enter retries at once.
        self.server.config("{}")
        self.x.press_key("Return")
        self.assertEqual(self.server.next_report(), {"loaded": True})
        # The retry checked afresh instead of reusing the early answer.
        self.assertEqual(config_checks(self.server), 2)

    def test_closing_while_the_server_check_waits_exits_at_once(self):
        release = threading.Event()
        self.addCleanup(release.set)
        self.server.routes["/api/config"] = lambda: release.wait(60) and None
        window = self.start_shell()
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        checks = checks_of(self.shell)
        self.assertTrue(checks, "the check runs in a program of its own")
        self.x.close(window)
        # The pending check is abandoned; the process does not wait for it,
        # and its program goes with it.
        self.assertEqual(self.shell.wait(), 0)
        # Well before its own 10-second deadline would end it.
        wait_for(lambda: not any(running(pid) for pid in checks), timeout=5,
                 what="the server check's program to end")

    def test_the_connection_for_the_web_app_opens_early_and_carries_nothing_before_it(self):
        release = threading.Event()
        self.addCleanup(release.set)
        self.app_page("<script>report({ loaded: true });</script>")
        self.server.routes["/api/config"] = lambda: (release.wait(60), (200, "application/json", "{}", {}))[1]
        self.start_shell()
        # While the check is held, the engine has its connection open, and
        # nothing but the check has asked the server for anything.
        wait_for(lambda: self.server.saw("/api/config"), what="the server check")
        idle = wait_for(lambda: next((c for c in list(self.server.connections) if c[1] is None), None),
                        what="the engine's early connection")
        self.assertEqual([path for _, path, _ in self.server.requests], ["/api/config"])
        release.set()
        self.assertEqual(self.server.next_report(), {"loaded": True})
        # The web app came on that connection.
        self.assertEqual(idle[1], "/app/")

    def test_a_web_app_that_goes_back_to_the_start_page_is_connected_again(self):
        # The start page connects as it loads; kept in the engine's cache it
        # would come back in its connecting state and stay there for good.
        self.app_page("<script>const first = !sessionStorage.getItem('seen');"
                      "sessionStorage.setItem('seen', '1');"
                      "report({ first }); if (first) history.back();</script>")
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"first": True})
        self.assertEqual(self.server.next_report(), {"first": False})
        self.assertEqual(config_checks(self.server), 2)

    def test_links_that_leave_the_web_app(self):
        # Foreign sites are played by a second loopback server: the window
        # only hands a main-frame address over once the engine has shown the
        # navigation to be the main frame's (its response or its failure).
        other = WebServer()
        self.addCleanup(other.stop)
        self.server.page("/app/next", "<!doctype html><script>fetch('/report', {method: 'POST', "
                         "body: JSON.stringify({ next: location.pathname })});</script>")
        # An http issuer is never listed, so its pages leave the window too.
        issuer = other.origin + "/login"
        web = other.origin + "/page?x=1#top"
        links = ("file", "file:///etc/passwd"), ("custom", "steam://run/1"), ("web", web), ("issuer", issuer), \
            ("mail", "mailto:team@example.org"), ("tel", "tel:+31201234567"), ("next", "/app/next")
        # One link a row, each clicked by the user.
        self.app_page("".join(f'<a id="{name}" href="{href}" style="position: fixed; left: 0; top: {row * 80}px;'
                              f' width: 200px; height: 60px">{name}</a>' for row, (name, href) in enumerate(links))
                      + """<script>
            document.addEventListener("click", (event) => {
              report({ clicked: event.target.id, still: location.href }).catch(() => {});
            });
            report({ ready: true });
            </script>""", config='{"oidc": {"issuer": "%s"}}' % issuer)
        window = self.start_shell()
        self.assertEqual(self.server.next_report(), {"ready": True})
        row_of = {name: row for row, (name, _) in enumerate(links)}
        want = []
        for link, launch in (("file", None), ("custom", None), ("web", web), ("issuer", issuer),
                             ("mail", "mailto:team@example.org"), ("tel", "tel:+31201234567")):
            self.x.click(window, 100, row_of[link] * 80 + 30)
            if launch:
                # Each of the user's clicks launches once.
                want.append("xdg-open " + launch)
                wait_for(lambda: "xdg-open " + launch in self.opener.opened(), what=f"the launch for {link}")
            else:
                # A refused link leaves the page as it is, so its report arrives.
                while self.server.next_report() != {"clicked": link, "still": self.app_url()}:
                    pass
        # Another page of the server's origin stays in the window.
        self.x.click(window, 100, row_of["next"] * 80 + 30)
        while self.server.next_report() != {"next": "/app/next"}:
            pass
        # The file and custom-scheme links, clicked first, were refused
        # without a launch.
        self.assertEqual(set(self.opener.opened()), set(want))


class PlantedCheckTest(ShellTestCase):
    """A copy of the shell in a folder where other users may put things:
    the server check it would find there must not get the password."""

    FAKE_CHECK = "#!/bin/sh\ncat > {marker}\n"

    def planted_copy(self, folder_mode, check_owner):
        """The shell copied into a new folder of `folder_mode` with a fake
        check beside it that keeps what it is handed in a marker file, owned
        by `check_owner`. Returns the copy and the marker's path."""
        folder = tempfile.mkdtemp(prefix="zelvani-planted-")
        self.addCleanup(remove_tree, folder)
        marks = tempfile.mkdtemp(prefix="zelvani-marks-")
        self.addCleanup(remove_tree, marks)
        marker = os.path.join(marks, "ran")
        shell = os.path.join(folder, "zelvani")
        shutil.copy2(binary(), shell)
        check = os.path.join(folder, "zelvani-server-check")
        with open(check, "w") as script:
            script.write(self.FAKE_CHECK.format(marker=marker))
        os.chmod(check, 0o755)
        os.chown(check, check_owner, check_owner)
        os.chmod(folder, folder_mode)
        return folder, shell, marker

    def test_a_check_others_could_have_planted_never_runs(self):
        self.app_page("<script>report({ loaded: true });</script>")
        self.env["ZELVANI_SERVER"] = f"http://user:secret@{self.server.origin.removeprefix('http://')}"
        nobody = 65534
        for name, folder_mode, check_owner, why in (
                ("a folder anyone can write", 0o777, 0, "{folder} is a folder other users can write (mode 0777)"),
                ("a folder its group can write", 0o775, 0, "{folder} is a folder other users can write (mode 0775)"),
                ("another user's check in a sticky folder", 0o1777, nobody,
                 "{folder}/zelvani-server-check belongs to user 65534, neither root nor this user")):
            with self.subTest(name):
                folder, shell, marker = self.planted_copy(folder_mode, check_owner)
                window = self.start_shell(executable=shell)
                wait_for(lambda: retry_button_shown(self.x, window), what="the retry button")
                # Said once on standard error, before the page learnt of it.
                lines = [line for line in self.shell.error_output().splitlines() if "server check" in line]
                self.assertEqual(lines, ["the server check does not run: " + why.format(folder=folder)])
                self.assertFalse(os.path.exists(marker), "the planted check ran")
                self.assertFalse(self.server.saw("/api/config"))
                self.shell.stop()


# The web app calls one of its commands and reports where it is. Its own
# address may carry a user name and password, which the address of a
# request may not: the report goes to its origin alone.
ADDRESS_PAGE = """<!doctype html><script>
const origin = location.protocol + "//" + location.host;
window.__ZELVANI__.core.invoke("enable_notifications")
  .then((ok) => ({ ok }), (error) => ({ error: String(error) }))
  .then((result) => fetch(origin + "/report", {
    method: "POST", body: JSON.stringify({ host: location.host, path: location.pathname, ...result }) }));
</script>"""


def bind_default_port():
    """A server on 127.0.0.1:80, waiting while another test holds the port."""
    def bound():
        try:
            return WebServer(port=80)
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                raise
            return None
    return wait_for(bound, what="port 80 to be free")


class ServerAddressTest(ShellTestCase):
    """The forms a server address may take, each loading the web app, which
    may then use its commands."""

    def expect_web_app(self, server, address, prefix=""):
        """Starts the shell on `address` and waits for the web app served by
        `server` under `prefix`."""
        server.routes[prefix + "/api/config"] = (200, "application/json", "{}", {})
        server.page(prefix + "/app/", ADDRESS_PAGE)
        self.env["ZELVANI_SERVER"] = address
        self.start_shell()
        self.assertEqual(server.next_report(),
                         {"host": server.origin.split("://")[1], "path": prefix + "/app/", "ok": True})

    def test_user_name_and_password(self):
        """A server that asks for them: the check sends them unasked, the
        engine once the server asks."""
        basic = "Basic " + base64.b64encode(b"user:secret").decode()

        def app():
            headers = [headers for _, path, headers in self.server.requests if path == "/app/"][-1]
            if headers.get("Authorization") == basic:
                return 200, "text/html; charset=utf-8", ADDRESS_PAGE, {}
            return 401, "text/plain", "who is asking?", {"WWW-Authenticate": 'Basic realm="zelvani"'}
        self.server.config("{}")
        self.server.routes["/app/"] = app
        port = self.server.origin.rsplit(":", 1)[1]
        self.env["ZELVANI_SERVER"] = f"http://user:secret@127.0.0.1:{port}"
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"host": f"127.0.0.1:{port}", "path": "/app/", "ok": True})
        check = next(headers for _, path, headers in self.server.requests if path == "/api/config")
        self.assertEqual(check.get("Authorization"), basic)
        # The shell alone knows them: no process it started (the web
        # process that ran the page among them) finds them in its environment.
        children = descendants(self.shell.process.pid)
        self.assertTrue(children)
        for pid, (name, _) in children.items():
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    inherited = environ.read()
            except OSError:
                continue  # ended since
            self.assertFalse(b"secret" in inherited or b"ZELVANI_SERVER=" in inherited,
                             f"{name} ({pid}) inherited the server's address")

    def test_path_prefix(self):
        self.expect_web_app(self.server, self.server.origin + "/tenant/", prefix="/tenant")

    def test_default_port_written_out(self):
        try:
            server = bind_default_port()
        except PermissionError:
            self.skipTest("port 80 can only be bound by root")
        self.addCleanup(server.stop)
        self.assertEqual(server.origin, "http://127.0.0.1")
        self.expect_web_app(server, "http://127.0.0.1:80")
        check = next(headers for _, path, headers in server.requests if path == "/api/config")
        self.assertEqual(check["Host"], "127.0.0.1")

    def test_ipv6_host(self):
        server = WebServer(host="::1")
        self.addCleanup(server.stop)
        self.expect_web_app(server, server.origin)


if __name__ == "__main__":
    unittest.main()
