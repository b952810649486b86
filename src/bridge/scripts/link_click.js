// Links that ask for a new window (target "_blank", or a Ctrl- or
// Shift-click) would otherwise open nothing in a single-window shell; hand
// them to the desktop's default handler instead. Everything else is left to
// the page and the navigation policy.
const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
const handedOver = ["http:", "https:", "mailto:", "tel:"];

window.addEventListener("click", (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return;
  }
  const link = event
    .composedPath()
    .find((node) => typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A");
  if (!link || !link.href) {
    return;
  }
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) {
    return;
  }
  let url;
  try {
    url = new URL(link.href);
  } catch {
    return;
  }
  if (!handedOver.includes(url.protocol)) {
    return;
  }
  event.preventDefault();
  // Not awaited: a refusal shows in the console as an unhandled rejection.
  bridge.invoke("plugin:opener|open_url", { url: url.toString() });
});
