(function () {
  // Taken before any page script runs: the message transport's text must
  // come out of the engine's own serialiser, whatever the page does to JSON.
  const stringify = JSON.stringify;
  const toIpcKey = __ZELVANI_TEMPLATE_TO_IPC_KEY__;
  const getPrototypeOf = Object.getPrototypeOf;
  const ownDescriptors = Object.getOwnPropertyDescriptors;
  const ownNames = Object.keys;
  const hasOwn = Object.hasOwn;
  const objectPrototype = Object.prototype;
  // Past this many members the check below costs more than it can save.
  const mostMembersChecked = 256;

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

  // Whether the replacer would leave `payload` as it is: a primitive, or a
  // plain object without toJSON whose own members are plain values (data
  // members, so no getter of the page's runs twice). The engine writes such
  // a payload without a replacer on a road several times faster for a long
  // text, to the same JSON.
  function needsNoReplacer(payload) {
    const type = typeof payload;
    if (payload === null || (type !== "object" && type !== "function" && type !== "bigint")) {
      return true;
    }
    if (type !== "object") {
      return false;
    }
    const prototype = getPrototypeOf(payload);
    if ((prototype !== objectPrototype && prototype !== null) || "toJSON" in payload) {
      return false;
    }
    const members = ownDescriptors(payload);
    const names = ownNames(members);
    if (names.length > mostMembersChecked) {
      return false;
    }
    // By index: an array's iterator is the page's to replace.
    for (let i = 0; i < names.length; i += 1) {
      const member = members[names[i]];
      if (!hasOwn(member, "value")) {
        return false;
      }
      const value = member.value;
      const valueType = typeof value;
      if (value !== null && (valueType === "object" || valueType === "function" || valueType === "bigint")) {
        return false;
      }
    }
    return true;
  }

  // Binary data and arrays go as the request body itself; the engine turns
  // them into bytes. Everything else travels as JSON.
  function encode(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload)) {
      return { contentType: "application/octet-stream", data: payload };
    }
    return { contentType: "application/json", data: needsNoReplacer(payload) ? stringify(payload) : toJson(payload) };
  }

  return { encode, toJson };
})()
