// Page callbacks by id, and the call operation built on them: every call
// registers a success and an error callback, and the shell runs exactly one.
(function () {
  const osName = __ZELVANI_TEMPLATE_OS_NAME__;
  const protocolScheme = __ZELVANI_TEMPLATE_PROTOCOL_SCHEME__;
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const callbacks = new Map();

  function define(name, value) {
    Object.defineProperty(bridge, name, { value });
  }

  function convertFileSrc(path, protocol = "asset") {
    const encoded = encodeURIComponent(path);
    return osName === "windows" || osName === "android"
      ? `${protocolScheme}://${protocol}.localhost/${encoded}`
      : `${protocol}://localhost/${encoded}`;
  }

  function newId() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0];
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

  // Calls made before the dispatcher exists wait here and go out in order.
  const waiting = [];
  let poll = null;

  function handOver(message) {
    if (typeof bridge.ipc === "function" && waiting.length === 0) {
      bridge.ipc(message);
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
          bridge.ipc(queued);
        }
      }, 50);
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((reason) => {
        reject(reason);
        unregisterCallback(callback);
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
