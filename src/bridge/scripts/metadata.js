// Which window and web view this page is shown in.
(function () {
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  Object.defineProperty(bridge, "metadata", {
    value: {
      currentWindow: { label: __ZELVANI_TEMPLATE_WINDOW_LABEL__ },
      currentWebview: { label: __ZELVANI_TEMPLATE_WEBVIEW_LABEL__ },
    },
  });
})();
