"""Signing in through a real OpenID Connect provider (the npm package
oidc-provider, run by Debian's nodejs on a loopback https origin that
/api/config names as the issuer), with the authorization-code flow and
PKCE: in window `main` by redirects, and in a pop-up that posts the result
to its opener. The shell runs with the test's certificate as the only
trusted root, bound over the system's list in a mount namespace of its
own, so nothing in the shell knows about the test."""

import base64
import json
import os
import shutil
import ssl
import subprocess
import tempfile
import unittest
import urllib.parse
import urllib.request

from harness import descendants, read_reported_line, running, wait_for
from services import REPORT_SCRIPT
from shell_case import ShellTestCase

HERE = os.path.dirname(os.path.abspath(__file__))
PROVIDER = os.path.join(HERE, "oidc", "provider.mjs")
INSTALLED = os.path.isdir(os.path.join(HERE, "oidc", "node_modules", "oidc-provider"))

# The web app's side of the sign-in: PKCE, the redirect and the pop-up flow.
APP = """
<button id="redirect" style="position: fixed; left: 0; top: 0; width: 300px; height: 100px">redirect</button>
<button id="popup" style="position: fixed; left: 0; top: 150px; width: 300px; height: 100px">pop-up</button>
<button id="page" style="position: fixed; left: 0; top: 300px; width: 300px; height: 100px">page</button>
<script>
const issuer = %(issuer)s;
const base64url = (bytes) => btoa(String.fromCharCode(...new Uint8Array(bytes)))
  .replace(/\\+/g, "-").replace(/\\//g, "_").replace(/=+$/, "");
async function start(callback) {
  const verifier = base64url(crypto.getRandomValues(new Uint8Array(32)));
  const challenge = base64url(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier)));
  const state = base64url(crypto.getRandomValues(new Uint8Array(16)));
  sessionStorage.setItem("signIn", JSON.stringify({ verifier, state, callback }));
  const redirect = location.origin + callback;
  return issuer + "/auth?" + new URLSearchParams({ client_id: "zelvani-app", response_type: "code",
    scope: "openid", redirect_uri: redirect, state, code_challenge: challenge, code_challenge_method: "S256" });
}
// Hands the code to the server, which exchanges it and sets the session.
async function finish(code, state) {
  const pending = JSON.parse(sessionStorage.getItem("signIn"));
  if (state !== pending.state) throw new Error("state mismatch");
  const answer = await fetch("/api/session", { method: "POST", body: JSON.stringify({
    code, verifier: pending.verifier, redirect_uri: location.origin + pending.callback }) });
  if (!answer.ok) throw new Error(await answer.text());
}
const session = document.cookie.split("; ").find((c) => c.startsWith("session="));
document.getElementById("redirect").addEventListener("click", async () => {
  location.href = await start("/app/callback");
});
document.getElementById("popup").addEventListener("click", () => {
  // Opened at once, within the click; its address follows.
  const popup = window.open("about:blank", "signin", "width=480,height=600");
  start("/app/popup-callback").then((address) => { popup.location.href = address; });
});
document.getElementById("page").addEventListener("click", () => {
  window.open(issuer + "/inloggen", "inloggen", "width=480,height=600");
});
addEventListener("message", (event) => {
  if (event.origin !== location.origin || !event.data.code) return;
  finish(event.data.code, event.data.state).then(() => report({ popupSignedIn: document.cookie }),
                                                 (error) => report({ error: String(error) }));
});
report({ session: session ? session.slice(8) : null });
</script>"""

# The redirect flow's callback in window `main`.
CALLBACK = REPORT_SCRIPT + """<script>
const params = new URLSearchParams(location.search);
finish(params.get("code"), params.get("state")).then(() => location.replace("/app/"),
                                                     (error) => report({ error: String(error) }));
</script>"""

# The pop-up flow's callback: the result goes to the opener, which finishes.
POPUP_CALLBACK = """<!doctype html><title>Signed in</title><script>
const params = new URLSearchParams(location.search);
window.opener.postMessage({ code: params.get("code"), state: params.get("state") }, location.origin);
window.close();
</script>"""


class SignInTest(ShellTestCase):
    def setUp(self):
        # A missing provider fails the test rather than skipping it: the test
        # command installs it, and a skip would pass the sign-in untested.
        if not INSTALLED:
            self.fail("oidc-provider is not installed: run npm ci --prefix tests/e2e/oidc (the test command does)")
        super().setUp()
        self.directory = tempfile.mkdtemp(prefix="zelvani-oidc-")
        self.addCleanup(shutil.rmtree, self.directory, True)
        self.key = os.path.join(self.directory, "key.pem")
        self.cert = os.path.join(self.directory, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-keyout", self.key, "-out", self.cert, "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        callbacks = [self.server.origin + "/app/callback", self.server.origin + "/app/popup-callback"]
        read_fd, write_fd = os.pipe()
        self.provider = subprocess.Popen(
            ["node", PROVIDER, json.dumps({"key": self.key, "cert": self.cert, "redirectUris": callbacks})],
            stdout=write_fd, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.addCleanup(self.provider.wait)
        self.addCleanup(self.provider.terminate)
        self.issuer = read_reported_line(read_fd, "the provider", self.provider)
        self.tls = ssl.create_default_context(cafile=self.cert)
        self.server.config(json.dumps({"oidc": {"issuer": self.issuer}}))
        self.server.page("/app/", "<!doctype html><title>app</title>" + REPORT_SCRIPT
                         + APP % {"issuer": json.dumps(self.issuer)})
        self.server.page("/app/callback", "<!doctype html><title>app</title>"
                         + APP % {"issuer": json.dumps(self.issuer)} + CALLBACK)
        self.server.page("/app/popup-callback", POPUP_CALLBACK)
        self.server.post_routes["/api/session"] = self.exchange

    def exchange(self, body):
        """The server's side: the code and verifier for the provider's
        tokens, and a session cookie with an expiry."""
        sent = json.loads(body)
        form = urllib.parse.urlencode({"grant_type": "authorization_code", "code": sent["code"],
                                       "redirect_uri": sent["redirect_uri"], "client_id": "zelvani-app",
                                       "code_verifier": sent["verifier"]}).encode()
        try:
            with urllib.request.urlopen(urllib.request.Request(self.issuer + "/token", data=form),
                                        context=self.tls, timeout=30) as answer:
                tokens = json.load(answer)
        except Exception as error:  # the page shows why
            return 400, "text/plain", str(error).encode(), {}
        payload = tokens["id_token"].split(".")[1]
        subject = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))["sub"]
        return 204, "text/plain", b"", {"Set-Cookie": f"session={subject}; Max-Age=3600; Path=/"}

    def asked(self):
        with urllib.request.urlopen(self.issuer + "/asked", context=self.tls, timeout=30) as answer:
            return json.load(answer)["asked"]

    def start_trusting_shell(self):
        """The shell with the test's certificate as the system's only root."""
        window = self.start_shell_trusting(self.cert)
        return self.shell, window

    def test_redirect_flow_then_a_restart_stays_signed_in(self):
        shell, window = self.start_trusting_shell()
        self.assertEqual(self.server.next_report(), {"session": None})
        self.x.click(window, 150, 50)
        self.assertEqual(self.server.next_report(), {"session": "speler-7"})
        self.assertEqual(self.asked(), 1)
        self.assertEqual(self.opener.opened(), [])

        engine = [pid for pid in descendants(shell.process.pid)]
        self.x.close(window)
        self.assertEqual(shell.wait(), 0)
        wait_for(lambda: not any(running(pid) for pid in engine), what="the first run's engine processes to end")
        shell, window = self.start_trusting_shell()
        self.assertEqual(self.server.next_report(), {"session": "speler-7"})
        # Signing in again goes through the provider's remembered session.
        self.x.click(window, 150, 50)
        self.assertEqual(self.server.next_report(), {"session": "speler-7"})
        self.assertEqual(self.asked(), 1)

    def test_popup_flow_posts_the_result_to_its_opener(self):
        _, window = self.start_trusting_shell()
        self.assertEqual(self.server.next_report(), {"session": None})
        self.x.click(window, 150, 200)
        self.assertEqual(self.server.next_report(), {"popupSignedIn": "session=speler-7"})
        wait_for(lambda: not self.x.find_windows("Signed in"), what="the pop-up to close itself")
        self.assertEqual(self.asked(), 1)
        self.assertEqual(self.opener.opened(), [])

    def test_a_page_of_the_issuer_shows_in_a_popup_titled_with_its_host(self):
        _, window = self.start_trusting_shell()
        self.assertEqual(self.server.next_report(), {"session": None})
        self.x.click(window, 150, 350)
        host = urllib.parse.urlsplit(self.issuer).hostname
        self.x.wait_for_window(f"Inloggen \u2014 {host}")
        self.assertEqual(self.opener.opened(), [])


if __name__ == "__main__":
    unittest.main()
