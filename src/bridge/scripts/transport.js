// Sends one message to the shell: over the "ipc" scheme while that works,
// otherwise (the engine or the page's policy blocks it) over the script
// message handler for the rest of the page's life. The invoke key lives only
// in this closure, so page code cannot read it off the bridge object.
(function () {
  const osName = __ZELVANI_TEMPLATE_OS_NAME__;
  const fetchChannelDataCommand = __ZELVANI_TEMPLATE_FETCH_CHANNEL_DATA_COMMAND__;
  const invokeKey = __ZELVANI_TEMPLATE_INVOKE_KEY__;
  const names = __ZELVANI_TEMPLATE_NAMES__;
  const encodePayload = __ZELVANI_TEMPLATE_PAYLOAD_ENCODER__;
  const bridge = window[names.bridgeObject];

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

  function sendOverScheme(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = encodePayload(payload);
    // The caller's headers first; the four protocol headers then replace any
    // of the same name, whatever its case.
    const headers = new Headers((options && options.headers) || {});
    headers.set("Content-Type", contentType);
    headers.set(names.callbackHeader, String(callback));
    headers.set(names.errorHeader, String(error));
    headers.set(names.invokeKeyHeader, invokeKey);
    fetch(bridge.convertFileSrc(cmd, "ipc"), { method: "POST", body: data, headers })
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
          sendIpcMessage(message);
        },
      );
  }

  function sendOverMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const { data } = encodePayload({
      cmd,
      callback,
      error,
      options: { ...options, customProtocolIpcBlocked: schemeFailed },
      payload,
      [names.invokeKeyField]: invokeKey,
    });
    window.ipc.postMessage(data);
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
