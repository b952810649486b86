// How the page API drops one event listener: forget its entry in the global
// listener store and its callback, so a late event for it finds nothing.
const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
Object.defineProperty(window, __ZELVANI_TEMPLATE_EVENT_PLUGIN_INTERNALS__, {
  value: Object.freeze({
    unregisterListener(event, eventId) {
      const store = window["__internal_unstable_listeners_object_id__"];
      const listeners = store && store[event];
      const listener = listeners && listeners[eventId];
      if (listener) {
        delete listeners[eventId];
        bridge.unregisterCallback(listener.handlerId);
      }
    },
  }),
});
