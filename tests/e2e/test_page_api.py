"""What a remote page finds before its own scripts run, in the real window."""

import unittest

from harness import wait_for
from services import REPORT_SCRIPT
from shell_case import ShellTestCase

# The page's very first script: it looks before anything of the page could
# have set these up, and keeps what it saw for the checks that follow.
FIRST_LOOK = """
<script>
const firstLook = {
  marker: window.__ZELVANI_SHELL__,
  windowLabel: window.__ZELVANI_BRIDGE__ && window.__ZELVANI_BRIDGE__.metadata.currentWindow.label,
  invoke: typeof (window.__ZELVANI__ && window.__ZELVANI__.core.invoke),
  pageApiVariable: window.__ZELVANI_PAGE_API__ === window.__ZELVANI__,
  notificationApi: window.__ZELVANI_NOTIFICATION_API__ === (window.__ZELVANI__ && window.__ZELVANI__.notification),
  openerApi: window.__ZELVANI_OPENER_API__ === (window.__ZELVANI__ && window.__ZELVANI__.opener),
  permission: window.Notification && window.Notification.permission,
};
// Refused calls the injected scripts make and leave unhandled end up here.
const unhandled = [];
window.addEventListener("unhandledrejection", (event) => unhandled.push(String(event.reason)));
function whenUnhandled(text) {
  return new Promise((resolve) => {
    const check = () => (unhandled.includes(text) ? resolve() : requestAnimationFrame(check));
    check();
  });
}
async function settle(promise) {
  try { return { ok: await promise }; } catch (e) { return { error: String(e), type: e && e.constructor.name }; }
}
</script>
"""

GLOBALS = ["__ZELVANI_SHELL__", "__ZELVANI_BRIDGE__", "__ZELVANI__", "__ZELVANI_PAGE_API__",
           "__ZELVANI_NOTIFICATION_API__", "__ZELVANI_OPENER_API__", "__ZELVANI_EVENT_PLUGIN_INTERNALS__",
           "__internal_unstable_listeners_function_id__", "ipc"]

GLOBALS_PAGE = """
<iframe id="inline" srcdoc="<p>inline</p>"></iframe>
<iframe id="page" src="/frame"></iframe>
<script>
const names = %s;
const bridge = window.__ZELVANI_BRIDGE__;
function attempt(change) {
  try { change(); return "changed"; } catch (e) { return e.constructor.name; }
}
function framesLoaded() {
  return Promise.all([...document.querySelectorAll("iframe")].map((frame) =>
    frame.contentDocument && frame.contentDocument.readyState === "complete"
      ? Promise.resolve()
      : new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }))));
}
(async () => {
  // The same check as the Notification replacement's at load, asked after
  // it: once this one is refused, that one has been refused too.
  const ownQuery = await settle(window.__ZELVANI__.core.invoke("plugin:notification|is_permission_granted"));
  await framesLoaded();
  const frames = {};
  for (const frame of document.querySelectorAll("iframe")) {
    frames[frame.id] = names.filter((name) => name in frame.contentWindow);
    frames[frame.id + "Notification"] = frame.contentWindow.Notification === window.Notification;
  }
  const members = {};
  for (const name of Object.getOwnPropertyNames(bridge)) {
    members[name] = [
      attempt(() => { "use strict"; bridge[name] = null; }),
      attempt(() => { "use strict"; delete bridge[name]; }),
    ];
  }
  let assigned;
  try { Notification.permission = "granted"; assigned = "no error"; } catch (e) { assigned = e.message; }
  report({
    firstLook, frames, members, ownQuery, unhandled,
    missing: names.filter((name) => !(name in window)),
    path: { sep: bridge.plugins.path.sep, delimiter: bridge.plugins.path.delimiter },
    apiPath: { sep: __ZELVANI__.path.sep, delimiter: __ZELVANI__.path.delimiter },
    prototypeFrozen: Object.isFrozen(Object.prototype),
    permissionAfterQuery: Notification.permission,
    assigned,
    permissionAfterAssign: Notification.permission,
  });
})();
</script>
""" % repr(GLOBALS).replace("'", '"')

FRAME_PAGE = "<!doctype html><title>frame</title><p>a page of its own</p>"

# Drives a channel through the bridge's runCallback, as the shell's replies
# would: messages out of order, an end that comes before the last message,
# and a handler that throws once.
CHANNEL_PAGE = """
<script>
const bridge = window.__ZELVANI_BRIDGE__;
const errors = [];
window.addEventListener("error", (event) => { errors.push(event.message); event.preventDefault(); });
const seen = [];
const channel = new __ZELVANI__.core.Channel((message) => {
  seen.push(message);
  if (message === "b") throw new Error("handler failed on b");
});
const send = (data) => bridge.runCallback(channel.id, data);
send({ index: 2, message: "c" });
send({ index: 4, end: true });
const heldBack = seen.slice();
send({ index: 1, message: "b" });
send({ index: 0, message: "a" });
const afterGap = seen.slice();
const openBeforeLast = bridge.callbacks.has(channel.id);
send({ index: 3, message: "d" });
(function waitForError() {
  if (errors.length === 0) { requestAnimationFrame(waitForError); return; }
  report({
    heldBack, afterGap, seen, errors, openBeforeLast,
    openAfterEnd: bridge.callbacks.has(channel.id),
    wire: JSON.stringify({ handler: channel }),
    id: channel.id,
  });
})();
</script>
"""

# A few operations of each kind; every one that reaches the shell is refused.
NAMESPACES_PAGE = """
<script>
const api = window.__ZELVANI__;
(async () => {
  const results = {
    setTitle: await settle(api.window.getCurrentWindow().setTitle("x")),
    innerSize: await settle(api.webviewWindow.getCurrentWebviewWindow().innerSize()),
    listen: await settle(api.event.listen("tick", () => {})),
    emit: await settle(api.event.emit("tick", 1)),
    join: await settle(api.path.join("a", "b")),
    version: await settle(api.app.getVersion()),
    zoom: await settle(api.webview.getCurrentWebview().setZoom(2)),
    menu: await settle(api.menu.Menu.new()),
    tray: await settle(api.tray.TrayIcon.getById("t")),
    image: await settle(api.image.Image.fromPath("/x.png")),
    checkPermissions: await settle(api.core.checkPermissions("notification")),
    addPluginListener: await settle(api.core.addPluginListener("notification", "notification", () => {})),
    resource: await settle(new api.core.Resource(7).close()),
    active: await settle(api.notification.active()),
    granted: await settle(api.notification.isPermissionGranted()),
    openUrl: await settle(api.opener.openUrl("https://example.org/")),
    mockIPC: await settle((async () => api.mocks.mockIPC(() => 1))()),
    clearMocks: await settle((async () => api.mocks.clearMocks())()),
    isZelvani: api.core.isZelvani(),
    physical: new api.dpi.LogicalSize(100, 50).toPhysical(2),
    logical: new api.dpi.PhysicalPosition(30, 60).toLogical(1.5),
    wire: new api.dpi.LogicalPosition(1, 2)[api.core.TO_IPC_KEY](),
    frozen: ["core", "window", "event", "path", "mocks", "notification", "opener"]
      .filter((name) => !Object.isFrozen(api[name])),
  };
  report(results);
})();
</script>
"""

# Clicks dispatched from the page: no shell script takes them, the engine
# decides on the event's target, button and modifiers.
CLICKS_PAGE = """
<a id="blank" href="https://example.org/blank" target="_blank">blank</a>
<a id="ctrl" href="https://example.org/ctrl"><span id="inside">ctrl</span></a>
<a id="plain" href="https://example.org/plain">plain</a>
<div id="drag" data-zelvani-drag-region>drag</div>
<script>
// Registered after the shell's scripts, so this listener sees whether any of
// them took the click. Clicks would navigate; `holdBack` stops some here.
let preventedByShell = null;
let holdBack = false;
window.addEventListener("click", (event) => {
  preventedByShell = event.defaultPrevented;
  if (holdBack) event.preventDefault();
});
function click(id, init = {}, hold = false) {
  holdBack = hold;
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, composed: true, button: 0, ...init });
  document.getElementById(id).dispatchEvent(event);
  return !preventedByShell;
}
(async () => {
  const notPrevented = {
    blank: click("blank"),
    ctrl: click("inside", { ctrlKey: true }),
    shiftAlt: click("ctrl", { shiftKey: true, altKey: true }, true),
    metaBlank: click("blank", { metaKey: true }, true),
    middleBlank: click("blank", { button: 1 }, true),
    drag: document.getElementById("drag").dispatchEvent(
      new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, detail: 1 })),
  };
  await whenUnhandled("Command plugin:window|start_dragging not allowed by ACL");
  await report({ notPrevented, unhandled, href: location.href });
  notPrevented.plain = click("plain");
  // Keep telling the test where the page is, so it can see that the page
  // stays after the plain click went to the navigation policy. A report may
  // fail: the engine stops the page's requests while the main frame's
  // navigation runs, until it is handed over.
  const tell = () => report({ notPrevented, href: location.href }).catch(() => {}).then(() => requestAnimationFrame(tell));
  tell();
})();
</script>
"""


class PageApiTest(ShellTestCase):
    def serve(self, body, path="/app/"):
        self.server.config("{}")
        self.server.page(path, "<!doctype html><html><head><meta charset=utf-8><title>app</title>"
                         + FIRST_LOOK + REPORT_SCRIPT + "</head><body>" + body + "</body></html>")

    def expect_refused(self, result, command):
        self.assertEqual(result, {"error": f"Command {command} not allowed by ACL", "type": "String"})

    def test_globals_in_the_page_and_none_in_its_frames(self):
        self.serve(GLOBALS_PAGE)
        self.server.page("/frame", FRAME_PAGE)
        self.start_shell()
        seen = self.server.next_report()

        self.assertEqual(seen["firstLook"], {
            "marker": True, "windowLabel": "main", "invoke": "function", "pageApiVariable": True,
            "notificationApi": True, "openerApi": True, "permission": "default"})
        self.assertEqual(seen["missing"], [])
        self.assertEqual(seen["frames"], {"inline": [], "inlineNotification": False,
                                          "page": [], "pageNotification": False})
        self.assertTrue(seen["members"])
        for name, outcome in seen["members"].items():
            self.assertEqual(outcome, ["TypeError", "TypeError"], name)
        self.assertEqual(seen["path"], {"sep": "/", "delimiter": ":"})
        self.assertEqual(seen["apiPath"], {"sep": "/", "delimiter": ":"})
        self.assertFalse(seen["prototypeFrozen"])
        # The load-time permission query was refused, left "default", and
        # reached none of the page's unhandled-rejection handlers.
        self.expect_refused(seen["ownQuery"], "plugin:notification|is_permission_granted")
        self.assertEqual(seen["permissionAfterQuery"], "default")
        self.assertEqual(seen["unhandled"], [])
        self.assertEqual(seen["assigned"], "Readonly property")
        self.assertEqual(seen["permissionAfterAssign"], "default")

    def test_channel_delivers_in_index_order(self):
        self.serve(CHANNEL_PAGE)
        self.start_shell()
        seen = self.server.next_report()
        self.assertEqual(seen["heldBack"], [])
        self.assertEqual(seen["afterGap"], ["a", "b", "c"])
        self.assertEqual(seen["seen"], ["a", "b", "c", "d"])
        self.assertTrue(seen["openBeforeLast"])
        self.assertFalse(seen["openAfterEnd"])
        # The engine hides the message of errors thrown from injected
        # scripts; that there was exactly one is what counts.
        self.assertEqual(len(seen["errors"]), 1)
        self.assertEqual(seen["wire"], '{"handler":"__CHANNEL__:%d"}' % seen["id"])

    def test_namespace_operations_are_refused(self):
        self.serve(NAMESPACES_PAGE)
        self.start_shell()
        results = self.server.next_report()
        for key, command in [
            ("setTitle", "plugin:window|set_title"),
            ("innerSize", "plugin:window|inner_size"),
            ("listen", "plugin:event|listen"),
            ("emit", "plugin:event|emit"),
            ("join", "plugin:path|join"),
            ("version", "plugin:app|version"),
            ("zoom", "plugin:webview|set_webview_zoom"),
            ("menu", "plugin:menu|new"),
            ("tray", "plugin:tray|get_by_id"),
            ("image", "plugin:image|from_path"),
            ("checkPermissions", "plugin:notification|check_permissions"),
            # Refused under its usual name, then under the older one.
            ("addPluginListener", "plugin:notification|registerListener"),
            ("resource", "plugin:resources|close"),
            ("active", "plugin:notification|get_active"),
            ("granted", "plugin:notification|is_permission_granted"),
            ("openUrl", "plugin:opener|open_url"),
        ]:
            with self.subTest(key):
                self.expect_refused(results[key], command)
        for key in ("mockIPC", "clearMocks"):
            self.assertEqual(results[key]["type"], "TypeError", key)
        self.assertTrue(results["isZelvani"])
        self.assertEqual(results["physical"], {"type": "Physical", "width": 200, "height": 100})
        self.assertEqual(results["logical"], {"type": "Logical", "x": 20, "y": 40})
        self.assertEqual(results["wire"], {"Logical": {"x": 1, "y": 2}})
        self.assertEqual(results["frozen"], [])

    def test_new_window_clicks_and_plain_clicks_reach_the_policy(self):
        self.serve(CLICKS_PAGE)
        self.start_shell()
        first = self.server.next_report()
        self.assertEqual(first["notPrevented"], {"blank": True, "ctrl": True, "shiftAlt": True,
                                                  "metaBlank": True, "middleBlank": True, "drag": False})
        self.assertEqual(first["href"], self.app_url())

        # The Ctrl-click and the plain one each go to the desktop once. The
        # script's click on the "_blank" link is no user's: the engine's own
        # pop-up blocking stops it, as it stops window.open without a
        # gesture. The clicks the page held back open nothing. Launchers are
        # detached, so their lines come in any order.
        expected = sorted("xdg-open https://example.org/" + name for name in ("ctrl", "plain"))
        wait_for(lambda: len(self.opener.opened()) >= 2, what="two links handed to the opener")
        # A report sent after the opener ran still comes from the web app.
        while not self.server.reports.empty():
            self.server.reports.get_nowait()
        later = self.server.next_report()
        self.assertEqual(later["href"], self.app_url())
        self.assertTrue(later["notPrevented"]["plain"])
        self.assertEqual(sorted(self.opener.opened()), expected)


if __name__ == "__main__":
    unittest.main()
