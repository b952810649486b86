(function () {
  // Taken before any page script runs: the message transport's text must
  // come out of the engine's own serialiser, whatever the page does to JSON.
  const stringify = JSON.stringify;
  const toIpcKey = __ZELVANI_TEMPLATE_TO_IPC_KEY__;

  function replacer(_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (value !== null && typeof value === "object" && typeof value[toIpcKey] === "function") {
      return value[toIpcKey]();
    }
    return value;
  }

  // JSON text of any value, or undefined where JSON has none.
  function toJson(value) {
    return stringify(value, replacer);
  }

  // Binary data and arrays go as the request body itself; the engine turns
  // them into bytes. Everything else travels as JSON.
  function encode(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload)) {
      return { contentType: "application/octet-stream", data: payload };
    }
    return { contentType: "application/json", data: toJson(payload) };
  }

  return { encode, toJson };
})()
