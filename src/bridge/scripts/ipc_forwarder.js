// The message transport's entry: a frozen `window.ipc` whose postMessage hands
// its argument to the shell's "ipc" script message handler. Frozen and
// non-configurable, so page code cannot swap the way messages leave the page.
Object.defineProperty(window, "ipc", {
  value: Object.freeze({
    postMessage: (message) => window.webkit.messageHandlers.ipc.postMessage(message),
  }),
});
