  // -- the namespaces of the shell's built-in plugins ---------------------------
  // A fragment of the page API script; shares its scope. Each operation calls
  // "plugin:" + plugin + "|" + command; the tables below say which.

  const currentWindowLabel = () => bridge.metadata.currentWindow.label;
  const currentWebviewLabel = () => bridge.metadata.currentWebview.label;
  const withLabel = (self) => ({ label: self.label });
  const withResource = (self) => ({ rid: self.rid, kind: self.kind });

  // Adds table-made methods to a class, wrapping the answers some of them
  // carry (sizes, positions) in their value classes.
  function addMethods(target, plugin, rows, fixed, answers = {}) {
    const made = operations(plugin, rows, fixed);
    for (const [method, call] of Object.entries(made)) {
      const Answer = answers[method];
      target.prototype[method] = Answer
        ? function (...values) {
            return call.apply(this, values).then((value) => new Answer(value));
          }
        : call;
    }
  }

  // -- event
  const listenerStore = () => (window["__internal_unstable_listeners_object_id__"] ??= {});

  async function unlisten(eventName, eventId) {
    window[eventInternals].unregisterListener(eventName, eventId);
    return invoke(pluginCommand("event", "unlisten"), { event: eventName, eventId });
  }

  async function listen(eventName, handler, options = {}) {
    const target =
      typeof options.target === "string"
        ? { kind: "AnyLabel", label: options.target }
        : options.target || { kind: "Any" };
    const handlerId = bridge.transformCallback(handler);
    let eventId;
    try {
      eventId = await invoke(pluginCommand("event", "listen"), { event: eventName, target, handler: handlerId });
    } catch (error) {
      bridge.unregisterCallback(handlerId);
      throw error;
    }
    const store = listenerStore();
    (store[eventName] ??= {})[eventId] = { handlerId };
    return () => unlisten(eventName, eventId);
  }

  async function once(eventName, handler, options) {
    const stop = await listen(
      eventName,
      (data) => {
        stop();
        handler(data);
      },
      options,
    );
    return stop;
  }

  const event = Object.freeze({
    listen,
    once,
    emit: (eventName, payload) => invoke(pluginCommand("event", "emit"), { event: eventName, payload }),
    emitTo: (target, eventName, payload) =>
      invoke(pluginCommand("event", "emit_to"), {
        target: typeof target === "string" ? { kind: "AnyLabel", label: target } : target,
        event: eventName,
        payload,
      }),
  });

  // Windows and web views scope events to themselves.
  function addEventMethods(target, kind) {
    const scoped = (self) => ({ target: { kind, label: self.label } });
    Object.assign(target.prototype, {
      listen(eventName, handler) {
        return listen(eventName, handler, scoped(this));
      },
      once(eventName, handler) {
        return once(eventName, handler, scoped(this));
      },
      emit(eventName, payload) {
        return event.emit(eventName, payload);
      },
      emitTo(target, eventName, payload) {
        return event.emitTo(target, eventName, payload);
      },
    });
  }

  // -- window
  class Window {
    constructor(label) {
      this.label = label;
    }
  }
  addMethods(
    Window,
    "window",
    [
      ["title", "title"],
      ["scaleFactor", "scale_factor"],
      ["innerPosition", "inner_position"],
      ["outerPosition", "outer_position"],
      ["innerSize", "inner_size"],
      ["outerSize", "outer_size"],
      ["theme", "theme"],
      ["isFullscreen", "is_fullscreen"],
      ["isMinimized", "is_minimized"],
      ["isMaximized", "is_maximized"],
      ["isFocused", "is_focused"],
      ["isDecorated", "is_decorated"],
      ["isResizable", "is_resizable"],
      ["isVisible", "is_visible"],
      ["isEnabled", "is_enabled"],
      ["center", "center"],
      ["requestUserAttention", "request_user_attention", "value"],
      ["maximize", "maximize"],
      ["unmaximize", "unmaximize"],
      ["toggleMaximize", "toggle_maximize"],
      ["minimize", "minimize"],
      ["unminimize", "unminimize"],
      ["show", "show"],
      ["hide", "hide"],
      ["close", "close"],
      ["destroy", "destroy"],
      ["setTitle", "set_title", "value"],
      ["setResizable", "set_resizable", "value"],
      ["setEnabled", "set_enabled", "value"],
      ["setDecorations", "set_decorations", "value"],
      ["setShadow", "set_shadow", "value"],
      ["setAlwaysOnTop", "set_always_on_top", "value"],
      ["setAlwaysOnBottom", "set_always_on_bottom", "value"],
      ["setContentProtected", "set_content_protected", "value"],
      ["setSize", "set_size", "value"],
      ["setMinSize", "set_min_size", "value"],
      ["setMaxSize", "set_max_size", "value"],
      ["setPosition", "set_position", "value"],
      ["setFullscreen", "set_fullscreen", "value"],
      ["setFocus", "set_focus"],
      ["setIcon", "set_icon", "value"],
      ["setSkipTaskbar", "set_skip_taskbar", "value"],
      ["setCursorGrab", "set_cursor_grab", "value"],
      ["setCursorVisible", "set_cursor_visible", "value"],
      ["setCursorIcon", "set_cursor_icon", "value"],
      ["setCursorPosition", "set_cursor_position", "value"],
      ["setIgnoreCursorEvents", "set_ignore_cursor_events", "value"],
      ["setProgressBar", "set_progress_bar", "value"],
      ["setBadgeCount", "set_badge_count", "value"],
      ["setTheme", "set_theme", "value"],
      ["setBackgroundColor", "set_background_color", "value"],
      ["startDragging", "start_dragging"],
      ["startResizeDragging", "start_resize_dragging", "value"],
    ],
    withLabel,
    { innerPosition: PhysicalPosition, outerPosition: PhysicalPosition, innerSize: PhysicalSize, outerSize: PhysicalSize },
  );
  addEventMethods(Window, "Window");

  const allLabels = (plugin, command, Kind) =>
    invoke(pluginCommand(plugin, command)).then((labels) => labels.map((label) => new Kind(label)));

  const windowNamespace = Object.freeze({
    Window,
    getCurrentWindow: () => new Window(currentWindowLabel()),
    getAllWindows: () => allLabels("window", "get_all_windows", Window),
  });

  // -- webview
  const webviewRows = [
    ["position", "webview_position"],
    ["size", "webview_size"],
    ["close", "webview_close"],
    ["show", "webview_show"],
    ["hide", "webview_hide"],
    ["setFocus", "set_webview_focus"],
    ["setSize", "set_webview_size", "value"],
    ["setPosition", "set_webview_position", "value"],
    ["setAutoResize", "set_webview_auto_resize", "value"],
    ["setZoom", "set_webview_zoom", "value"],
    ["setBackgroundColor", "set_webview_background_color", "color"],
    ["reparent", "reparent", "window"],
    ["clearAllBrowsingData", "clear_all_browsing_data"],
  ];
  const webviewAnswers = { position: PhysicalPosition, size: PhysicalSize };

  class Webview {
    constructor(label, windowLabel = currentWindowLabel()) {
      this.label = label;
      this.window = new Window(windowLabel);
    }
  }
  addMethods(Webview, "webview", webviewRows, withLabel, webviewAnswers);
  addEventMethods(Webview, "Webview");

  const webview = Object.freeze({
    Webview,
    getCurrentWebview: () => new Webview(currentWebviewLabel()),
    getAllWebviews: () => allLabels("webview", "get_all_webviews", Webview),
  });

  // -- webviewWindow: a window and its one web view under the same label; the
  // window's operations win where both have one.
  class WebviewWindow extends Window {}
  addMethods(
    WebviewWindow,
    "webview",
    webviewRows.filter(([method]) => !(method in Window.prototype)),
    withLabel,
    webviewAnswers,
  );
  addEventMethods(WebviewWindow, "WebviewWindow");

  const webviewWindow = Object.freeze({
    WebviewWindow,
    getCurrentWebviewWindow: () => new WebviewWindow(currentWebviewLabel()),
    getAllWebviewWindows: () => allLabels("webview", "get_all_webviews", WebviewWindow),
  });

  // -- resources made by a plugin's "new"-like commands, which answer a
  // resource id (or [rid, id]).
  function resourceClass(kind) {
    return class extends Resource {
      constructor(rid, id) {
        super(rid);
        this.id = id;
        this.kind = kind;
      }

      [toIpcKey]() {
        return [this.rid, this.kind];
      }
    };
  }

  function addConstructors(Kind, plugin, rows, fixed = () => ({})) {
    for (const [method, call] of Object.entries(operations(plugin, rows, fixed))) {
      Kind[method] = (...values) =>
        call(...values).then((answer) => (Array.isArray(answer) ? new Kind(...answer) : new Kind(answer)));
    }
  }

  // -- image
  const Image = resourceClass("Image");
  addConstructors(Image, "image", [
    ["new", "new", "rgba", "width", "height"],
    ["fromBytes", "from_bytes", "bytes"],
    ["fromPath", "from_path", "path"],
  ]);
  addMethods(Image, "image", [["rgba", "rgba"], ["size", "size"]], (self) => ({ rid: self.rid }));
  const image = Object.freeze({ Image });

  // -- app
  const app = Object.freeze({
    ...operations("app", [
      ["getVersion", "version"],
      ["getName", "name"],
      ["getIdentifier", "identifier"],
      ["show", "app_show"],
      ["hide", "app_hide"],
      ["setTheme", "set_app_theme", "theme"],
      ["setDockVisibility", "set_dock_visibility", "visible"],
      ["fetchDataStoreIdentifiers", "fetch_data_store_identifiers"],
      ["removeDataStore", "remove_data_store", "uuid"],
    ]),
    defaultWindowIcon: () =>
      invoke(pluginCommand("app", "default_window_icon")).then((rid) => (rid === null ? null : new Image(rid))),
  });

  // -- menu
  const menuRows = {
    container: [
      ["append", "append", "items"],
      ["prepend", "prepend", "items"],
      ["insert", "insert", "items", "position"],
      ["remove", "remove", "item"],
      ["removeAt", "remove_at", "position"],
      ["items", "items"],
      ["get", "get", "id"],
      ["popup", "popup", "at", "window"],
    ],
    menu: [
      ["setAsAppMenu", "set_as_app_menu"],
      ["setAsWindowMenu", "set_as_window_menu", "window"],
    ],
    item: [
      ["text", "text"],
      ["setText", "set_text", "text"],
      ["isEnabled", "is_enabled"],
      ["setEnabled", "set_enabled", "enabled"],
    ],
    accelerator: [["setAccelerator", "set_accelerator", "accelerator"]],
    check: [
      ["isChecked", "is_checked"],
      ["setChecked", "set_checked", "checked"],
    ],
    icon: [["setIcon", "set_icon", "icon"]],
  };
  const menuKinds = [
    ["Menu", ["container", "menu"]],
    ["Submenu", ["container", "item"]],
    ["MenuItem", ["item", "accelerator"]],
    ["CheckMenuItem", ["item", "accelerator", "check"]],
    ["IconMenuItem", ["item", "accelerator", "icon"]],
    ["PredefinedMenuItem", ["item"]],
  ];
  const menu = {};
  for (const [kind, groups] of menuKinds) {
    const Kind = resourceClass(kind);
    for (const group of groups) {
      addMethods(Kind, "menu", menuRows[group], withResource);
    }
    // Item actions come back over a channel made from the options' action.
    Kind.new = (options = {}) =>
      invoke(pluginCommand("menu", "new"), { kind, options, handler: new Channel(options.action) }).then(
        ([rid, id]) => new Kind(rid, id),
      );
    menu[kind] = Kind;
  }
  Object.freeze(menu);

  // -- tray
  const TrayIcon = resourceClass("TrayIcon");
  addMethods(
    TrayIcon,
    "tray",
    [
      ["setIcon", "set_icon", "icon"],
      ["setMenu", "set_menu", "menu"],
      ["setTooltip", "set_tooltip", "tooltip"],
      ["setTitle", "set_title", "title"],
      ["setVisible", "set_visible", "visible"],
      ["setTempDirPath", "set_temp_dir_path", "path"],
      ["setIconAsTemplate", "set_icon_as_template", "asTemplate"],
      ["setShowMenuOnLeftClick", "set_show_menu_on_left_click", "onLeft"],
    ],
    (self) => ({ rid: self.rid }),
  );
  addConstructors(TrayIcon, "tray", [["getById", "get_by_id", "id"]]);
  TrayIcon.new = (options = {}) =>
    invoke(pluginCommand("tray", "new"), { options, handler: new Channel(options.action) }).then(
      ([rid, id]) => new TrayIcon(rid, id),
    );
  TrayIcon.removeById = (id) => invoke(pluginCommand("tray", "remove_by_id"), { id });
  const tray = Object.freeze({ TrayIcon });

  // -- path: the separators are known in the page; everything else asks.
  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });
  const pathOperations = operations("path", [
    ["normalize", "normalize", "path"],
    ["dirname", "dirname", "path"],
    ["extname", "extname", "path"],
    ["basename", "basename", "path", "ext"],
    ["isAbsolute", "is_absolute", "path"],
  ]);
  const directories = {};
  for (const [name, directory] of Object.entries(BaseDirectory)) {
    directories[name[0].toLowerCase() + name.slice(1) + "Dir"] = () =>
      invoke(pluginCommand("path", "resolve_directory"), { directory });
  }
  const path = Object.freeze({
    BaseDirectory,
    get sep() {
      return bridge.plugins.path.sep;
    },
    get delimiter() {
      return bridge.plugins.path.delimiter;
    },
    ...pathOperations,
    ...directories,
    resolveResource: (resourcePath) =>
      invoke(pluginCommand("path", "resolve_directory"), { directory: BaseDirectory.Resource, path: resourcePath }),
    resolve: (...paths) => invoke(pluginCommand("path", "resolve"), { paths }),
    join: (...paths) => invoke(pluginCommand("path", "join"), { paths }),
  });
