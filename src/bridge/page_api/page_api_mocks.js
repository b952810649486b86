  // -- mocks: test helpers from browser-only setups ----------------------------
  // A fragment of the page API script; shares its scope. They replace or
  // delete members of the bridge object, which the shell made non-writable
  // and non-configurable; in this strict code every attempt throws a
  // TypeError, so a page cannot fake the shell inside the real one.
  const mocks = Object.freeze({
    mockIPC(handler) {
      bridge.invoke = async (cmd, args) => handler(cmd, args);
      bridge.transformCallback = (callback) => callback;
    },
    mockWindows(current, ..._others) {
      bridge.metadata = { currentWindow: { label: current }, currentWebview: { label: current } };
    },
    mockConvertFileSrc(_osName) {
      bridge.convertFileSrc = (filePath, protocol = "asset") => protocol + "://localhost/" + filePath;
    },
    clearMocks() {
      delete bridge.invoke;
      delete bridge.transformCallback;
      delete bridge.metadata;
      delete bridge.convertFileSrc;
    },
  });
