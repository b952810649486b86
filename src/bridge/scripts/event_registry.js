// Runs the listeners registered for an event, by their ids, through the
// callback registry.
(function () {
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  Object.defineProperty(window, "__internal_unstable_listeners_function_id__", {
    value: (eventData, ids) => {
      const store = window["__internal_unstable_listeners_object_id__"];
      const listeners = store && store[eventData.event];
      for (const id of ids) {
        const listener = listeners && listeners[id];
        if (listener) {
          eventData.id = id;
          bridge.runCallback(listener.handlerId, eventData);
        }
      }
    },
  });
})();
