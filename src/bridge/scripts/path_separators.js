// The platform's path separators, for page code that builds paths without a
// round trip to the shell.
const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
Object.defineProperty(bridge.plugins, "path", {
  value: Object.freeze({
    sep: __ZELVANI_TEMPLATE_PATH_SEPARATOR__,
    delimiter: __ZELVANI_TEMPLATE_PATH_DELIMITER__,
  }),
});
