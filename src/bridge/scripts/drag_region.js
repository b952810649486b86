// Lets page elements marked with the drag-region attribute move the window
// (single click) or maximise it (double click), as a title bar does.
// Anything clickable inside a region keeps its own behaviour.
const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
const attribute = __ZELVANI_TEMPLATE_DRAG_REGION_ATTRIBUTE__;
const clickableTags = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
const clickableRoles = new Set(["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"]);

function isClickable(element) {
  const editable = element.getAttribute("contenteditable");
  const tabindex = element.getAttribute("tabindex");
  return (
    clickableTags.has(element.tagName) ||
    (editable !== null && editable !== "false") ||
    (tabindex !== null && tabindex !== "-1") ||
    clickableRoles.has(element.getAttribute("role"))
  );
}

function dragsWindow(event) {
  for (const element of event.composedPath()) {
    if (!(element instanceof HTMLElement)) {
      continue;
    }
    const value = element.getAttribute(attribute);
    if (value === null) {
      if (isClickable(element)) {
        return false;
      }
      continue;
    }
    if (value === "false") {
      return false;
    }
    if (value === "deep") {
      return true;
    }
    if (value === "" || value === "true") {
      return element === event.target;
    }
  }
  return false;
}

document.addEventListener("mousedown", (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !dragsWindow(event)) {
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  const command = event.detail === 2 ? "internal_toggle_maximize" : "start_dragging";
  bridge.invoke("plugin:window|" + command, {});
});
