// Sends one message to the shell: over the "ipc" scheme while that works,
// otherwise (the engine or the page's policy blocks it) over the script
// message handler for the rest of the page's life.
//
// The invoke key lives only in this closure, and no value that carries it
// ever passes through anything page code can replace: what the transport
// needs from the page's globals is taken here, before any page script runs,
// the request's headers and options are objects without a prototype (the
// engine reads them without consulting any getter the page may have put on
// Object.prototype), and the message text gets the key by plain string
// concatenation after the page's values are serialised.
(function () {
  const osName = __ZELVANI_TEMPLATE_OS_NAME__;
  const fetchChannelDataCommand = __ZELVANI_TEMPLATE_FETCH_CHANNEL_DATA_COMMAND__;
  const invokeKey = __ZELVANI_TEMPLATE_INVOKE_KEY__;
  const names = __ZELVANI_TEMPLATE_NAMES__;
  const { encode: encodePayload, toJson } = __ZELVANI_TEMPLATE_PAYLOAD_ENCODER__;
  const bridge = window[names.bridgeObject];
  const fetchFromShell = window.fetch.bind(window);
  const HeadersOfPage = window.Headers;
  const postToShell = window.ipc.postMessage;
  // Header names as the engine's Headers lists them, so the protocol's own
  // replace the caller's whatever their case.
  const contentTypeName = "content-type";
  const callbackName = names.callbackHeader.toLowerCase();
  const errorName = names.errorHeader.toLowerCase();
  const keyName = names.invokeKeyHeader.toLowerCase();
  const keyFieldText = JSON.stringify(names.invokeKeyField) + ":" + JSON.stringify(invokeKey);

  let schemeFailed = false;

  function schemeAllowed(cmd) {
    return osName !== "android" || cmd === fetchChannelDataCommand;
  }

  function readBody(response) {
    const type = (response.headers.get("Content-Type") || "").split(",")[0];
    if (type === "application/json") {
      return response.json();
    }
    if (type === "text/plain") {
      return response.text();
    }
    return response.arrayBuffer();
  }

  function requestHeaders(callerHeaders, contentType, callback, error) {
    const headers = { __proto__: null };
    // Reading the caller's headers runs page code at most on the caller's
    // own values; the key is not among them yet. Most calls have none, and
    // need no Headers object made and walked for nothing.
    if (callerHeaders) {
      for (const [name, value] of new HeadersOfPage(callerHeaders)) {
        headers[name] = value;
      }
    }
    headers[contentTypeName] = contentType;
    headers[callbackName] = `${callback}`;
    headers[errorName] = `${error}`;
    headers[keyName] = invokeKey;
    return headers;
  }

  function sendOverScheme(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = encodePayload(payload);
    const init = {
      __proto__: null,
      method: "POST",
      body: data,
      headers: requestHeaders(options && options.headers, contentType, callback, error),
    };
    fetchFromShell(bridge.convertFileSrc(cmd, "ipc"), init)
      .then((response) => {
        const id = response.headers.get(names.responseStatusHeader) === "ok" ? callback : error;
        return readBody(response).then((value) => ({ id, value }));
      })
      .then(
        ({ id, value }) => {
          bridge.runCallback(id, value);
        },
        () => {
          // Only a failed request or body read lands here; the call has not
          // been answered yet, so sending it again answers it exactly once.
          if (!schemeFailed) {
            console.warn("The ipc scheme transport failed; the shell will be reached through script messages from now on.");
            schemeFailed = true;
          }
          try {
            sendIpcMessage(message);
          } catch (reason) {
            // A payload that cannot be written as JSON: the call ends here.
            bridge.runCallback(error, reason);
          }
        },
      );
  }

  // `"name":value,` for a part that has a JSON form; like JSON itself, it
  // leaves out a member whose value has none.
  function member(quotedName, value) {
    const text = toJson(value);
    return typeof text === "string" ? `${quotedName}:${text},` : "";
  }

  function sendOverMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const text =
      "{" +
      member('"cmd"', cmd) +
      member('"callback"', callback) +
      member('"error"', error) +
      member('"options"', { ...options, customProtocolIpcBlocked: schemeFailed }) +
      member('"payload"', payload) +
      keyFieldText +
      "}";
    postToShell(text);
  }

  function sendIpcMessage(message) {
    if (!schemeFailed && schemeAllowed(message.cmd)) {
      sendOverScheme(message);
    } else {
      sendOverMessage(message);
    }
  }

  Object.defineProperty(bridge, "postMessage", { value: sendIpcMessage });
})();
