function (payload) {
  // Binary data and arrays go as the request body itself; the engine turns
  // them into bytes. Everything else travels as JSON.
  if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload)) {
    return { contentType: "application/octet-stream", data: payload };
  }
  const toIpcKey = __ZELVANI_TEMPLATE_TO_IPC_KEY__;
  const data = JSON.stringify(payload, (_key, value) => {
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
  });
  return { contentType: "application/json", data };
}
