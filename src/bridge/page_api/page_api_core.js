  // -- core: calls, callbacks, channels and plugin listeners ------------------
  // A fragment of the page API script; shares its scope.

  // Receives a stream of messages from the shell. Messages carry their index
  // and may arrive in any order; onmessage sees them strictly in order.
  class Channel {
    #onmessage;
    #next = 0;
    #held = new Map();
    #endAt = null;

    constructor(onmessage = () => {}) {
      this.#onmessage = onmessage;
      this.id = bridge.transformCallback((data) => this.#receive(data));
    }

    set onmessage(handler) {
      this.#onmessage = handler;
    }

    get onmessage() {
      return this.#onmessage;
    }

    #receive({ index, message, end }) {
      if (end) {
        this.#endAt = index;
      } else {
        this.#held.set(index, message);
      }
      while (this.#held.has(this.#next)) {
        const held = this.#held.get(this.#next);
        this.#held.delete(this.#next);
        this.#next += 1;
        try {
          this.#onmessage(held);
        } catch (error) {
          // One failing handler must not stop the stream; the error still
          // surfaces, just not in the middle of delivery.
          queueMicrotask(() => {
            throw error;
          });
        }
      }
      if (this.#endAt === this.#next) {
        bridge.unregisterCallback(this.id);
      }
    }

    [toIpcKey]() {
      return channelPrefix + this.id;
    }

    toJSON() {
      return this[toIpcKey]();
    }
  }

  // A handle to an object that lives in the shell, released by close().
  class Resource {
    #rid;

    constructor(rid) {
      this.#rid = rid;
    }

    get rid() {
      return this.#rid;
    }

    close() {
      return invoke("plugin:resources|close", { rid: this.rid });
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin;
      this.event = event;
      this.channelId = channelId;
    }

    unregister() {
      return invoke(pluginCommand(this.plugin, "remove_listener"), { event: this.event, channelId: this.channelId });
    }
  }

  async function addPluginListener(plugin, event, callback) {
    const handler = new Channel(callback);
    const args = { event, handler };
    try {
      try {
        await invoke(pluginCommand(plugin, "register_listener"), args);
      } catch {
        // Plugins written against the older, camel-case command name.
        await invoke(pluginCommand(plugin, "registerListener"), args);
      }
    } catch (error) {
      bridge.unregisterCallback(handler.id);
      throw error;
    }
    return new PluginListener(plugin, event, handler.id);
  }

  const core = Object.freeze({
    invoke,
    transformCallback: (callback, once = false) => bridge.transformCallback(callback, once),
    convertFileSrc: (path, protocol = "asset") => bridge.convertFileSrc(path, protocol),
    // True when the page runs inside Zelvani rather than in a browser.
    isZelvani: () => window[shellMarker] === true,
    Channel,
    Resource,
    PluginListener,
    addPluginListener,
    checkPermissions: (plugin) => invoke(pluginCommand(plugin, "check_permissions")),
    requestPermissions: (plugin) => invoke(pluginCommand(plugin, "request_permissions")),
    TO_IPC_KEY: toIpcKey,
  });
