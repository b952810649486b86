// Runs the injected page scripts in node against a stand-in for the web
// engine, and reports what the page would see. The C++ test prepends
//   const SCRIPTS = [...]; const NAMES = {...}; const INVOKE_KEY = "...";
// and checks the printed report.
"use strict";

globalThis.window = globalThis;
const report = { warnings: [], posted: [], fetches: [] };
console.warn = (...args) => report.warnings.push(args.join(" "));

// The engine's side of the two transports.
let fetchBehaviour = "answer";
const answers = []; // queued { status, type, body } for scheme requests
window.webkit = { messageHandlers: { ipc: { postMessage: (text) => report.posted.push(text) } } };
window.fetch = async (url, init) => {
  const headers = {};
  for (const [name, value] of init.headers.entries()) headers[name] = value;
  report.fetches.push({ url, method: init.method, body: typeof init.body === "string" ? init.body : String(init.body), headers });
  if (fetchBehaviour === "fail") throw new TypeError("blocked by policy");
  const answer = answers.shift();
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
