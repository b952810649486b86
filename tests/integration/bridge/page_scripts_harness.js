// Runs the injected page scripts in node against a stand-in for the web
// engine and the DOM, and reports what the page would see. The C++ test prepends
//   const SCRIPTS = [...]; const NAMES = {...}; const INVOKE_KEY = "...";
// and checks the printed report.
"use strict";

globalThis.window = globalThis;
const report = { warnings: [], posted: [], fetches: [], unhandled: [] };
console.warn = (...args) => report.warnings.push(args.join(" "));
process.on("unhandledRejection", (reason) => report.unhandled.push(String(reason)));

// Just enough DOM for the plugin scripts: listeners are kept to be called
// by hand with made-up events.
const listeners = {};
window.addEventListener = (type, listener) => (listeners["window " + type] ??= []).push(listener);
window.document = { addEventListener: (type, listener) => (listeners["document " + type] ??= []).push(listener) };
window.HTMLElement = class HTMLElement {
  constructor(tagName, attributes = {}) {
    this.tagName = tagName;
    this.nodeName = tagName;
    this.attributes = attributes;
  }
  getAttribute(name) {
    return name in this.attributes ? this.attributes[name] : null;
  }
};

// The engine's side of the two transports.
let fetchBehaviour = "answer";
const answers = []; // queued { status, type, body } for scheme requests
window.webkit = { messageHandlers: { ipc: { postMessage: (text) => report.posted.push(text) } } };
window.fetch = async (url, init) => {
  const headers = {};
  for (const [name, value] of new Headers(init.headers)) headers[name] = value;
  report.fetches.push({ url, method: init.method, body: typeof init.body === "string" ? init.body : String(init.body), headers });
  if (fetchBehaviour === "fail") throw new TypeError("blocked by policy");
  // Unless the test queued an answer, the shell refuses, as it refuses every
  // plugin command.
  const refusal = JSON.stringify("Command " + decodeURIComponent(url.split("/").pop()) + " not allowed by ACL");
  const answer = answers.shift() || { status: "error", type: "application/json", body: refusal };
  const responseHeaders = { "Content-Type": answer.type };
  if (answer.status) responseHeaders[NAMES.responseStatusHeader] = answer.status;
  return new Response(answer.body, { status: 200, headers: responseHeaders });
};

for (const script of SCRIPTS) (0, eval)(script);
const bridge = window[NAMES.bridgeObject];

function settle(promise) {
  return promise.then((value) => ({ value }), (error) => ({ error }));
}

(async () => {
  report.marker = window[NAMES.shellMarker];
  report.windowLabel = bridge.metadata.currentWindow.label;
  report.webviewLabel = bridge.metadata.currentWebview.label;
  report.coreInvoke = typeof window[NAMES.pageApiObject].core.invoke;
  report.bridgeEnumerable = Object.keys(window).includes(NAMES.bridgeObject);
  report.keyVisible = JSON.stringify(Object.getOwnPropertyNames(bridge).map((name) => String(bridge[name]))).includes(INVOKE_KEY);
  report.convert = bridge.convertFileSrc("plugin:notification|notify", "ipc");
  report.pathSeparatorsAbsent = bridge.plugins.path === undefined;
  try {
    (function () { "use strict"; bridge.invoke = () => 1; })();
    report.replaceable = true;
  } catch (e) {
    report.replaceable = false;
  }
  try {
    (function () { "use strict"; delete bridge.runCallback; })();
    report.deletable = true;
  } catch (e) {
    report.deletable = false;
  }

  // Scheme transport: a success, a command error, a transport fault, raw data.
  answers.push({ status: "ok", type: "application/json", body: "null" });
  report.connect = await settle(window[NAMES.pageApiObject].core.invoke("connect"));
  answers.push({ status: "error", type: "application/json", body: "\"offline\"" });
  report.offline = await settle(bridge.invoke("connect"));
  answers.push({ type: "text/plain", body: "missing Origin header" });
  report.fault = await settle(bridge.invoke("connect"));
  answers.push({ status: "ok", type: "application/octet-stream", body: new Uint8Array([1, 2]) });
  const raw = await settle(bridge.invoke("bytes", new Uint8Array([9, 8]), { headers: { "X-Extra": "1", "zelvani-callback": "999" } }));
  report.raw = Array.from(new Uint8Array(raw.value));
  report.callbacksLeft = bridge.callbacks.size;

  // While the scheme transport still works, so calls show as requests.
  await checkPluginScripts();

  // Scheme blocked: one warning, the call goes again as a message, and every
  // later call goes as a message too.
  report.warningsBeforeBlock = report.warnings.length;
  fetchBehaviour = "fail";
  const fetchesBefore = report.fetches.length;
  const first = bridge.invoke("enable_notifications", { nested: new Map([["a", new Uint8Array([1])]]) });
  await new Promise((resolve) => setTimeout(resolve, 0));
  const second = bridge.invoke("print_page");
  await new Promise((resolve) => setTimeout(resolve, 0));
  report.fetchesWhileBlocked = report.fetches.length - fetchesBefore;
  const messages = report.posted.map((text) => JSON.parse(text));
  report.messages = messages;
  // The shell answers by reply scripts; answer each call once.
  bridge.runCallback(messages[0].callback, true);
  bridge.runCallback(messages[1].error, "Command print_page not allowed by ACL");
  bridge.runCallback(messages[0].callback, "again"); // a stray second answer
  report.first = await settle(first);
  report.second = await settle(second);
  process.stdout.write(JSON.stringify(report));
})();

// Runs `listener` with a made-up event and reports whether it prevented the
// default and which command it called with which arguments, if any.
function fire(listener, init, path) {
  const event = {
    defaultPrevented: false,
    stopped: false,
    button: 0,
    detail: 1,
    ...init,
    target: path[0],
    composedPath: () => path,
    preventDefault() {
      this.defaultPrevented = true;
    },
    stopImmediatePropagation() {
      this.stopped = true;
    },
  };
  const before = report.fetches.length;
  listener(event);
  const calls = report.fetches.slice(before);
  return {
    prevented: event.defaultPrevented && !init.defaultPrevented,
    stopped: event.stopped,
    call: calls.length ? decodeURIComponent(calls[0].url.split("/").pop()) : null,
    args: calls.length ? JSON.parse(calls[0].body) : null,
  };
}

async function checkPluginScripts() {
  const HTMLElement = window.HTMLElement;
  report.pluginsPath = bridge.plugins.path;
  report.listenerCounts = Object.fromEntries(Object.entries(listeners).map(([k, v]) => [k, v.length]));

  // Drag regions: rows of [name, event init, composed path from the target up].
  const attr = "data-zelvani-drag-region";
  const el = (tag, attributes) => new HTMLElement(tag, attributes);
  const region = (value) => el("DIV", { [attr]: value });
  const top = [el("BODY"), el("HTML"), window.document, window];
  const marked = region("");
  report.drags = {};
  for (const [name, init, path] of [
    ["target", {}, [marked, ...top]],
    ["doubleClick", { detail: 2 }, [marked, ...top]],
    ["tripleClick", { detail: 3 }, [marked, ...top]],
    ["secondaryButton", { button: 2 }, [marked, ...top]],
    ["trueValue", {}, [region("true"), ...top]],
    ["childOfShallow", {}, [el("SPAN"), marked, ...top]],
    ["childOfDeep", {}, [el("SPAN"), region("deep"), ...top]],
    ["nonHtmlInDeep", {}, [{ nodeName: "svg" }, region("deep"), ...top]],
    ["buttonInDeep", {}, [el("BUTTON"), region("deep"), ...top]],
    ["roleInDeep", {}, [el("SPAN", { role: "tab" }), region("deep"), ...top]],
    ["otherRoleInDeep", {}, [el("SPAN", { role: "heading" }), region("deep"), ...top]],
    ["tabindexInDeep", {}, [el("SPAN", { tabindex: "0" }), region("deep"), ...top]],
    ["untabbableInDeep", {}, [el("SPAN", { tabindex: "-1" }), region("deep"), ...top]],
    ["editableInDeep", {}, [el("SPAN", { contenteditable: "" }), region("deep"), ...top]],
    ["notEditableInDeep", {}, [el("SPAN", { contenteditable: "false" }), region("deep"), ...top]],
    ["falseInDeep", {}, [region("false"), region("deep"), ...top]],
    ["unmarked", {}, [el("DIV"), ...top]],
  ]) {
    const outcome = fire(listeners["document mousedown"][0], init, path);
    report.drags[name] = outcome.call && { call: outcome.call, prevented: outcome.prevented, stopped: outcome.stopped };
  }

  // The Notification replacement. Its load-time query has been refused.
  const N = window.Notification;
  report.permissionAtLoad = N.permission;
  try {
    N.permission = "granted";
  } catch (e) {
    report.assignError = e.message;
  }
  const options = { body: "b" };
  const before = report.fetches.length;
  new N("t", options);
  report.notificationOptions = { frozen: Object.isFrozen(options), title: options.title, sent: JSON.parse(report.fetches[before].body) };
  report.permissions = [];
  for (const answer of ["prompt", "granted", "prompt-with-rationale", "denied"]) {
    answers.push({ status: "ok", type: "application/json", body: JSON.stringify(answer) });
    const resolved = await N.requestPermission();
    report.permissions.push([resolved, N.permission]);
  }
}
