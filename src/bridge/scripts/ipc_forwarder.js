// The message transport's entry: a frozen `window.ipc` whose postMessage hands
// its argument to the shell's "ipc" script message handler. Frozen and
// non-configurable, so page code cannot swap the way messages leave the page;
// the handler is taken now, before any page script could replace
// `window.webkit` or the handler's postMessage and read what passes.
(function () {
  const handler = window.webkit.messageHandlers.ipc;
  const post = handler.postMessage.bind(handler);
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage: (message) => post(message),
    }),
  });
})();
