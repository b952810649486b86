"""Page calls into the real shell, over both transports, from a remote page."""

import unittest

from harness import wait_for
from shell_case import ShellTestCase

# Runs the page's calls and reports what each settled with; console warnings
# are collected so the test can see the transport switch.
CALLS = """
<script>
const warnings = [];
const warn = console.warn.bind(console);
console.warn = (...args) => { warnings.push(args.join(" ")); warn(...args); };
const api = window.__ZELVANI__.core;
async function settle(promise) {
  try { return { ok: await promise }; } catch (e) { return { error: String(e) }; }
}
(async () => {
  const results = {};
  results.first = await settle(api.invoke("enable_notifications"));
  results.second = await settle(api.invoke("enable_notifications"));
  results.connect = await settle(api.invoke("connect"));
  results.plugin = await settle(api.invoke("plugin:opener|open_url", { url: "https://example.org/" }));
  results.unknown = await settle(api.invoke("no_such_command"));
  results.bareplugin = await settle(api.invoke("plugin:notification"));
  results.notify = await settle(api.invoke("notify", { title: "t" }));
  results.warnings = warnings;
  report(results);
})();
</script>
"""

WRONG_KEY = """
<script>
const bridge = window.__ZELVANI_BRIDGE__;
let wrongAnswered = false;
const wrong = bridge.transformCallback(() => { wrongAnswered = true; }, true);
window.ipc.postMessage(JSON.stringify({
  cmd: "enable_notifications", callback: wrong, error: wrong, payload: {}, options: null,
  __ZELVANI_INVOKE_KEY__: "not-the-key-at-all!!" }));
// A call with the right key sent after it is answered after it, so once it
// has settled the wrong one would have been answered too.
window.__ZELVANI__.core.invoke("enable_notifications").then((value) => report({ right: value, wrongAnswered }));
</script>
"""


# A sandboxed frame has no bridge object, but the message handler is still
# reachable; it posts a message nested a hundred thousand levels deep. The
# web app then checks that the shell still answers, and tries each ceiling
# at and just above it.
HOSTILE_AND_LIMITS = """
<iframe sandbox="allow-scripts" srcdoc="<script>
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  window.webkit.messageHandlers.ipc.postMessage('{&quot;payload&quot;:' + deep + '}');
  parent.postMessage('posted', '*');
</script>"></iframe>
<script>
const api = window.__ZELVANI__.core;
async function settle(promise) {
  try { return { ok: await promise }; } catch (e) { return { error: String(e) }; }
}
// A JSON body of exactly `size` bytes: {"pad":"aaa…"}.
const ofSize = (size) => ({ pad: "a".repeat(size - 10) });
const nested = (levels) => levels === 1 ? {} : { n: nested(levels - 1) };
window.addEventListener("message", async () => {
  const results = {};
  results.afterDeepMessage = await settle(api.invoke("enable_notifications"));
  results.largestBody = await settle(api.invoke("enable_notifications", ofSize(8388608)));
  results.bodyOneByteOver = await settle(api.invoke("enable_notifications", ofSize(8388609)));
  results.deepestPayload = await settle(api.invoke("enable_notifications", nested(128)));
  results.oneLevelDeeper = await settle(api.invoke("enable_notifications", nested(129)));
  results.afterAll = await settle(api.invoke("enable_notifications"));
  report(results);
});
</script>
"""


class BridgeTest(ShellTestCase):
    def expect_common_results(self, results):
        self.assertEqual(results["first"], {"ok": True})
        self.assertEqual(results["second"], {"ok": True})
        self.assertEqual(results["connect"], {"error": "Command connect not allowed by ACL"})
        self.assertEqual(results["plugin"], {"error": "Command plugin:opener|open_url not allowed by ACL"})
        self.assertEqual(results["unknown"], {"error": "Command no_such_command not allowed by ACL"})
        self.assertEqual(results["bareplugin"], {"error": "Command plugin:notification not allowed by ACL"})
        self.assertEqual(results["notify"], {"error": "invalid args `body` for command `notify`: "
                                                      "command notify missing required key body"})

    def test_calls_from_the_web_app(self):
        self.app_page(CALLS)
        self.start_shell()
        results = self.server.next_report()
        self.expect_common_results(results)
        # The scheme transport answered every call: no switch to messages.
        self.assertEqual(results["warnings"], [])

    def test_blocked_scheme_falls_back_to_messages_once(self):
        # The page's own policy forbids requests to "ipc:", as a server may.
        self.app_page(CALLS, headers={"Content-Security-Policy": "connect-src 'self'"})
        self.start_shell()
        results = self.server.next_report()
        self.expect_common_results(results)
        # Exactly one warning, the switch to messages; later calls go there
        # straight away.
        self.assertEqual(len(results["warnings"]), 1, results["warnings"])
        self.assertIn("transport failed", results["warnings"][0])

    def test_wrong_invoke_key_gets_no_answer(self):
        self.app_page(WRONG_KEY)
        self.start_shell()
        self.assertEqual(self.server.next_report(), {"right": True, "wrongAnswered": False})
        lines = wait_for(lambda: [l for l in self.shell.error_output().splitlines() if "__ZELVANI_INVOKE_KEY__" in l],
                         what="the invoke-key line on standard error")
        self.assertEqual(len(lines), 1)
        self.assertNotIn("not-the-key-at-all!!", lines[0])

    def test_hostile_frame_and_the_limits(self):
        self.app_page(HOSTILE_AND_LIMITS)
        self.start_shell()
        self.assertEqual(self.server.next_report(), {
            "afterDeepMessage": {"ok": True},
            "largestBody": {"ok": True},
            "bodyOneByteOver": {"error": "request body is larger than 8388608 bytes"},
            "deepestPayload": {"ok": True},
            "oneLevelDeeper": {"error": "JSON nests deeper than 128 levels"},
            "afterAll": {"ok": True},
        })
        self.assertIsNone(self.shell.process.poll())


if __name__ == "__main__":
    unittest.main()
