// The page API object's first namespace: what page code (the start page, the
// web app) uses to call the shell. It only forwards to the bridge object.
var __ZELVANI_TEMPLATE_PAGE_API_VARIABLE__ = (function () {
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const core = Object.freeze({
    invoke: (cmd, args = {}, options) => bridge.invoke(cmd, args, options),
    transformCallback: (callback, once = false) => bridge.transformCallback(callback, once),
    convertFileSrc: (path, protocol = "asset") => bridge.convertFileSrc(path, protocol),
  });
  return { core };
})();
window[__ZELVANI_TEMPLATE_PAGE_API_OBJECT__] = __ZELVANI_TEMPLATE_PAGE_API_VARIABLE__;
