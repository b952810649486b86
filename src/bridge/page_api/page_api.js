// The page API object: what page code (the start page, the web app) uses to
// call the shell. One object of frozen namespaces, left writable itself so
// the notification and opener scripts can add theirs. Runs at the top level,
// so the object is also left in a global variable of its own.
var __ZELVANI_TEMPLATE_PAGE_API_VARIABLE__ = (function () {
  "use strict";
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const toIpcKey = __ZELVANI_TEMPLATE_TO_IPC_KEY__;
  const channelPrefix = __ZELVANI_TEMPLATE_CHANNEL_PREFIX__;
  const shellMarker = __ZELVANI_TEMPLATE_SHELL_MARKER__;
  const eventInternals = __ZELVANI_TEMPLATE_EVENT_PLUGIN_INTERNALS__;
  const invoke = (cmd, args = {}, options) => bridge.invoke(cmd, args, options);
  const pluginCommand = (plugin, command) => "plugin:" + plugin + "|" + command;

  // Turns a table of rows [method, command, ...argument names] into methods
  // that call the plugin command with the arguments named as listed, plus
  // whatever `fixed(this)` adds (the window's label, a resource id).
  function operations(plugin, rows, fixed = () => ({})) {
    const out = {};
    for (const [method, command, ...names] of rows) {
      out[method] = function (...values) {
        const args = fixed(this);
        names.forEach((name, i) => {
          args[name] = values[i];
        });
        return invoke(pluginCommand(plugin, command), args);
      };
    }
    return out;
  }

__ZELVANI_TEMPLATE_PAGE_API_CORE__
__ZELVANI_TEMPLATE_PAGE_API_DPI__
__ZELVANI_TEMPLATE_PAGE_API_NAMESPACES__
__ZELVANI_TEMPLATE_PAGE_API_MOCKS__

  return {
    core,
    app,
    dpi,
    event,
    image,
    menu,
    mocks,
    path,
    tray,
    webview,
    webviewWindow,
    window: windowNamespace,
  };
})();
window[__ZELVANI_TEMPLATE_PAGE_API_OBJECT__] = __ZELVANI_TEMPLATE_PAGE_API_VARIABLE__;
