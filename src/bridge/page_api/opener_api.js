// The page API's opener namespace: hand URLs and files to the desktop's
// default handlers. Runs at the top level and leaves the namespace in a
// global variable of its own; does nothing without the page API object.
var __ZELVANI_TEMPLATE_OPENER_API_VARIABLE__ = (function () {
  "use strict";
  const api = window[__ZELVANI_TEMPLATE_PAGE_API_OBJECT__];
  if (!api) {
    return undefined;
  }
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const opener = Object.freeze({
    openUrl: (url, openWith) => bridge.invoke("plugin:opener|open_url", { url, with: openWith }),
    openPath: (path, openWith) => bridge.invoke("plugin:opener|open_path", { path, with: openWith }),
    revealItemInDir: (paths) =>
      bridge.invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(paths) ? paths : [paths] }),
  });
  Object.defineProperty(api, "opener", { value: opener, enumerable: true });
  return opener;
})();
