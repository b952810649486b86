// The dispatcher every call goes through. With the direct ("brownfield")
// pattern it hands each message unchanged to the transport.
(function () {
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const pattern = bridge[__ZELVANI_TEMPLATE_PATTERN_PROPERTY__].pattern;
  if (pattern === "brownfield") {
    Object.defineProperty(bridge, "ipc", {
      value: Object.freeze((message) => bridge.postMessage(message)),
    });
  }
})();
