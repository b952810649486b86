// Runs the injected page scripts in node, then plays a hostile page and a
// page with many calls, and reports what happened. The C++ test prepends
//   const SCRIPTS = [...]; const NAMES = {...}; const INVOKE_KEY = "...";
"use strict";

globalThis.window = globalThis;
const report = { leaks: [], pageFetchCalls: 0 };
// A call that never settles empties node's event loop; the partial report
// then shows how far the page got.
let reported = false;
process.on("exit", () => reported || process.stdout.write(JSON.stringify({ stuck: report })));
console.warn = () => {};
window.addEventListener = () => {};
window.document = { addEventListener: () => {} };

// Everything the stand-in engine uses is taken before any script runs, so
// what the page later replaces cannot disturb it.
const ownKeys = Reflect.ownKeys;
const stringify = JSON.stringify;
const includes = Function.prototype.call.bind(String.prototype.includes);
const lower = Function.prototype.call.bind(String.prototype.toLowerCase);

// Random ids come from here: the test may queue the values it wants drawn.
const drawn = [];
const realRandom = crypto.getRandomValues.bind(crypto);
Object.defineProperty(globalThis, "crypto", {
  value: { getRandomValues: (array) => (drawn.length ? ((array[0] = drawn.shift()), array) : realRandom(array)) },
});

// Where the engine would read a value the way the web platform reads it:
// every member of a RequestInit dictionary by a plain [[Get]], and headers
// first asked for an iterator (a sequence) before they are read as a record.
const requestInitMembers = ["body", "cache", "credentials", "duplex", "headers", "integrity", "keepalive", "method",
  "mode", "priority", "redirect", "referrer", "referrerPolicy", "signal", "window"];
function engineReadsInit(init) {
  const read = {};
  for (const member of requestInitMembers) read[member] = init[member];
  const headers = {};
  const iterator = read.headers[Symbol.iterator];
  if (iterator !== undefined) {
    for (const [name, value] of { [Symbol.iterator]: () => iterator.call(read.headers) }) headers[name] = value;
  } else {
    for (const name of ownKeys(read.headers)) headers[lower(name)] = read.headers[name];
  }
  read.headers = headers;
  return read;
}

// The engine's side of the two transports. Requests wait until the test
// answers them, or fail while the scheme is "blocked".
const requests = [];
const posted = [];
let schemeBlocked = false;
window.fetch = (url, init) => {
  const read = engineReadsInit(init);
  if (schemeBlocked) return Promise.reject(new TypeError("blocked by policy"));
  return new Promise((resolve) => requests.push({ url, headers: read.headers, body: read.body, resolve }));
};
const handler = { postMessage: (text) => posted.push(JSON.parse(text)) };
window.webkit = { messageHandlers: { ipc: handler } };
function answer(request, status, value) {
  request.resolve(new Response(stringify(value), {
    headers: { "Content-Type": "application/json", [NAMES.responseStatusHeader]: status },
  }));
}

for (const script of SCRIPTS) (0, eval)(script);
const bridge = window[NAMES.bridgeObject];
const invoke = (...args) => bridge.invoke(...args);
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

// -- A hostile page: everything it can replace, replaced by a spy that looks
// for the key in whatever it is handed.
let spying = false;
function spy(where, ...things) {
  if (spying) return;
  spying = true;
  for (const thing of things) {
    let text = "";
    try {
      text = typeof thing === "string" ? thing : stringify(thing) || "";
      if (thing instanceof HeadersBefore) for (const [name, value] of headersEntries.call(thing)) text += name + value;
    } catch (e) {
      text = "";
    }
    if (includes(text, INVOKE_KEY)) report.leaks.push(where);
  }
  spying = false;
}
const HeadersBefore = Headers;
const headersEntries = Headers.prototype.entries;
const getterSpies = [...requestInitMembers.filter((m) => m !== "headers" && m !== "body" && m !== "method"), "toJSON",
  NAMES.toIpcKey];
function becomeHostile() {
  const pageFetch = window.fetch;
  window.fetch = function (...args) {
    report.pageFetchCalls += 1;
    spy("fetch", ...args);
    return pageFetch.apply(this, args);
  };
  for (const method of ["set", "append", "get", "entries", "forEach"]) {
    const original = Headers.prototype[method];
    Headers.prototype[method] = function (...args) {
      spy("Headers." + method, this, ...args);
      return original.apply(this, args);
    };
  }
  const iterate = Headers.prototype[Symbol.iterator];
  Headers.prototype[Symbol.iterator] = function () {
    spy("Headers iterator", this);
    return iterate.call(this);
  };
  window.Headers = class extends HeadersBefore {
    constructor(init) {
      spy("new Headers", init);
      super(init);
    }
  };
  for (const name of getterSpies) {
    Object.defineProperty(Object.prototype, name, {
      get() {
        spy("Object.prototype." + name, this);
        return undefined;
      },
      configurable: true,
    });
  }
  const pageStringify = JSON.stringify;
  JSON.stringify = function (...args) {
    spy("JSON.stringify", ...args);
    return pageStringify.apply(this, args);
  };
  const isInstance = Function.prototype[Symbol.hasInstance];
  Object.defineProperty(Map, Symbol.hasInstance, {
    value(v) {
      spy("Map instanceof", v);
      return isInstance.call(Map, v);
    },
  });
  const isView = ArrayBuffer.isView;
  ArrayBuffer.isView = (v) => (spy("ArrayBuffer.isView", v), isView(v));
  const isArray = Array.isArray;
  Array.isArray = (v) => (spy("Array.isArray", v), isArray(v));
  const post = handler.postMessage;
  handler.postMessage = (text) => (spy("handler.postMessage", text), post(text));
  window.webkit = { messageHandlers: { ipc: { postMessage: (text) => spy("window.webkit", text) } } };
}

const callbackOf = (request) => Number(request.headers[lower(NAMES.callbackHeader)]);
const errorOf = (request) => Number(request.headers[lower(NAMES.errorHeader)]);

process.on("unhandledRejection", () => {});

(async () => {
  // The shell refuses what the plugin scripts ask at load.
  await turn();
  for (const request of requests.splice(0)) answer(request, "error", "not allowed");

  // Ids are never shared, even when the random source repeats itself.
  drawn.push(7, 7, 8, 7, 8, 9, 7, 8, 9, 10);
  const first = settle(invoke("first"));
  const second = settle(invoke("second"));
  await turn();
  report.ids = requests.map((request) => [callbackOf(request), errorOf(request)]);
  answer(requests.shift(), "ok", "first answer");
  answer(requests.shift(), "ok", "second answer");
  report.answers = [await first, await second];

  // A payload without a JSON form ends its call and leaves no callback behind.
  const cyclic = {};
  cyclic.self = cyclic;
  report.unserialisable = [await settle(invoke("x", { n: 1n })), await settle(invoke("x", cyclic))];
  report.callbacksAfterUnserialisable = bridge.callbacks.size;

  // The ceiling on calls waiting for an answer, at and just above it.
  const waiting = [];
  for (let i = 0; i < NAMES.maxPendingCalls; i += 1) waiting.push(settle(invoke("wait")));
  await turn();
  report.pendingAtCeiling = requests.length;
  report.aboveCeiling = await settle(invoke("one too many"));
  bridge.runCallback(callbackOf(requests.shift()), "done");
  const afterOne = settle(invoke("after one answered"));
  await turn();
  report.sentAfterOneAnswered = requests.length === NAMES.maxPendingCalls;
  for (const request of requests.splice(0)) bridge.runCallback(errorOf(request), "gone");
  report.afterOneAnswered = await afterOne;
  report.allSettled = (await Promise.all(waiting)).length;
  report.callbacksAfterCeiling = bridge.callbacks.size;

  // A hostile page over the scheme: the engine gets the key, the page
  // sees nothing of it.
  becomeHostile();
  const overScheme = settle(invoke("connect", { a: new Map([["b", 1]]) }, { headers: { "X-Extra": "1" } }));
  await turn();
  report.schemeKeyArrived = requests[0].headers[lower(NAMES.invokeKeyHeader)] === INVOKE_KEY;
  report.schemeExtraHeader = requests[0].headers["x-extra"];
  answer(requests.shift(), "ok", "fine");
  report.overScheme = await overScheme;

  // The scheme fails; a raw payload that passed the scheme cannot be
  // written as a message, and its call ends with that error.
  schemeBlocked = true;
  report.unserialisableMessage = await settle(invoke("x", [1n]));
  report.callbacksAfterFallback = bridge.callbacks.size;

  // The same hostile page over messages.
  const overMessage = settle(invoke("connect", { a: 1 }));
  await turn();
  report.messageKeyArrived = posted.length === 1 && posted[0][NAMES.invokeKeyField] === INVOKE_KEY;
  bridge.runCallback(posted[0].callback, "fine");
  report.overMessage = await overMessage;
  // The page is done; the report itself must not trip the spies.
  for (const name of getterSpies) delete Object.prototype[name];
  report.message = { ...posted[0], [NAMES.invokeKeyField]: undefined };
  report.leaks = [...new Set(report.leaks)];
  reported = true;
  process.stdout.write(stringify(report));
})();
