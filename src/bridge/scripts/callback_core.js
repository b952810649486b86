// Page callbacks by id, and the call operation built on them: every call
// registers a success and an error callback, and the shell runs exactly one.
(function () {
  const osName = __ZELVANI_TEMPLATE_OS_NAME__;
  const protocolScheme = __ZELVANI_TEMPLATE_PROTOCOL_SCHEME__;
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const maxPendingCalls = __ZELVANI_TEMPLATE_MAX_PENDING_CALLS__;
  const callbacks = new Map();
  // Calls whose answer has not come yet; past the ceiling a call is refused
  // at once rather than growing the registry without bound.
  let pendingCalls = 0;

  function define(name, value) {
    Object.defineProperty(bridge, name, { value });
  }

  function convertFileSrc(path, protocol = "asset") {
    const encoded = encodeURIComponent(path);
    return osName === "windows" || osName === "android"
      ? `${protocolScheme}://${protocol}.localhost/${encoded}`
      : `${protocol}://localhost/${encoded}`;
  }

  // Random, and never one in use: two calls sharing an id would lose an
  // answer and give the other the wrong one.
  function newId() {
    for (;;) {
      const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
      if (!callbacks.has(id)) {
        return id;
      }
    }
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    const id = newId();
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `Callback ${id} could not be found; this happens when the page was reloaded while a command was still running.`,
      );
    }
  }

  // Hands one message to the dispatcher. A message that cannot be sent
  // (its payload has no JSON form: a BigInt, a cycle) ends its call with
  // that error, which also removes both of its callbacks.
  function send(message) {
    try {
      bridge.ipc(message);
    } catch (reason) {
      runCallback(message.error, reason);
    }
  }

  // Calls made before the dispatcher exists wait here and go out in order.
  const waiting = [];
  let poll = null;

  function handOver(message) {
    if (typeof bridge.ipc === "function" && waiting.length === 0) {
      send(message);
      return;
    }
    waiting.push(message);
    if (poll === null) {
      poll = setInterval(() => {
        if (typeof bridge.ipc !== "function") {
          return;
        }
        clearInterval(poll);
        poll = null;
        for (const queued of waiting.splice(0)) {
          send(queued);
        }
      }, 50);
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      if (pendingCalls >= maxPendingCalls) {
        reject(`Command ${cmd} not sent: ${maxPendingCalls} calls are already waiting for an answer`);
        return;
      }
      pendingCalls += 1;
      const callback = transformCallback((result) => {
        pendingCalls -= 1;
        unregisterCallback(error);
        resolve(result);
      }, true);
      const error = transformCallback((reason) => {
        pendingCalls -= 1;
        unregisterCallback(callback);
        reject(reason);
      }, true);
      handOver({ cmd, callback, error, payload, options });
    });
  }

  define("convertFileSrc", convertFileSrc);
  define("transformCallback", transformCallback);
  define("unregisterCallback", unregisterCallback);
  define("runCallback", runCallback);
  define("callbacks", callbacks);
  define("invoke", invoke);
})();
