// The pattern record, deep-frozen so page code cannot change how messages
// are dispatched.
(function () {
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  function deepFreeze(object) {
    for (const value of Object.values(object)) {
      if (value !== null && typeof value === "object") {
        deepFreeze(value);
      }
    }
    return Object.freeze(object);
  }
  Object.defineProperty(bridge, __ZELVANI_TEMPLATE_PATTERN_PROPERTY__, {
    value: deepFreeze(__ZELVANI_TEMPLATE_PATTERN_RECORD__),
  });
})();
