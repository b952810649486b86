// Tells page code it runs inside the shell, and creates the bridge object
// that the following scripts fill in. Every member is non-writable and
// non-configurable, so the page cannot replace how it talks to the shell.
(function () {
  const shellMarker = __ZELVANI_TEMPLATE_SHELL_MARKER__;
  const bridgeName = __ZELVANI_TEMPLATE_BRIDGE_OBJECT__;
  Object.defineProperty(window, shellMarker, { value: true });
  if (!(bridgeName in window)) {
    const bridge = {};
    Object.defineProperty(bridge, "plugins", { value: {} });
    Object.defineProperty(window, bridgeName, { value: bridge });
  }
})();
