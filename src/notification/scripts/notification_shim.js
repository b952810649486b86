// Replaces the page's Notification with one that goes through the shell's
// notification plugin, so web code written for browsers reaches the desktop.
// Runs as the body of a function of its own; strict, so that assigning the
// read-only permission throws.
"use strict";

// Mobile platforms ask the user at run time, so there the permission is
// queried only when the page asks for it; desktops answer at once.
const mobilePlatform = __ZELVANI_TEMPLATE_NOTIFICATION_MOBILE_PLATFORM__;
const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
const command = (name) => "plugin:notification|" + name;

let permission = "default";

function Notification(title, options) {
  const record = options || {};
  record.title = title;
  Object.freeze(record);
  // Fire and forget, as a browser's Notification would be: the page gets no
  // object to follow the notification with.
  bridge.invoke(command("notify"), { options: record });
}

Object.defineProperty(Notification, "requestPermission", {
  enumerable: true,
  value: () =>
    bridge.invoke(command("request_permission"), {}).then((answer) => {
      permission = answer === "prompt" || answer === "prompt-with-rationale" ? "default" : answer;
      return answer;
    }),
});

Object.defineProperty(Notification, "permission", {
  enumerable: true,
  get: () => permission,
  set: () => {
    throw new Error("Readonly property");
  },
});

window.Notification = Notification;

if (!mobilePlatform && permission === "default") {
  // Pages that hold no grant for this check are refused, which is the
  // normal case and leaves the permission at "default". The page never asked
  // for it, so the refusal must not surface as an unhandled rejection, which
  // error trackers would report once per page load.
  bridge.invoke(command("is_permission_granted"), {}).then(
    (granted) => {
      permission = granted === true ? "granted" : granted === false ? "denied" : "default";
    },
    () => {},
  );
}
