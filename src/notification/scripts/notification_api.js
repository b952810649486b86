// The page API's notification namespace. Showing a notification goes through
// the page's Notification (the shell's replacement); the rest asks the
// notification plugin. Runs at the top level and leaves the namespace in a
// global variable of its own; does nothing without the page API object.
var __ZELVANI_TEMPLATE_NOTIFICATION_API_VARIABLE__ = (function () {
  "use strict";
  const api = window[__ZELVANI_TEMPLATE_PAGE_API_OBJECT__];
  if (!api) {
    return undefined;
  }
  const bridge = window[__ZELVANI_TEMPLATE_BRIDGE_OBJECT__];
  const command = (name) => "plugin:notification|" + name;

  // Rows of [method, command, ...argument names].
  const calls = {};
  for (const [method, name, ...keys] of [
    ["active", "get_active"],
    ["pending", "get_pending"],
    ["channels", "list_channels"],
    ["cancel", "cancel", "notifications"],
    ["cancelAll", "cancel"],
    ["removeChannel", "delete_channel", "id"],
    ["registerActionTypes", "register_action_types", "types"],
    ["removeActive", "remove_active", "notifications"],
    ["removeAllActive", "remove_active"],
  ]) {
    calls[method] = (...values) => {
      const args = {};
      keys.forEach((key, i) => {
        args[key] = values[i];
      });
      return bridge.invoke(command(name), args);
    };
  }

  class Schedule {
    static at(date, repeating = false, allowWhileIdle = false) {
      return { at: { date, repeating, allowWhileIdle } };
    }

    static interval(interval, allowWhileIdle = false) {
      return { interval: { interval, allowWhileIdle } };
    }

    static every(kind, count, allowWhileIdle = false) {
      return { every: { interval: kind, count, allowWhileIdle } };
    }
  }

  const notification = Object.freeze({
    ...calls,
    sendNotification(options) {
      if (typeof options === "string") {
        new window.Notification(options);
      } else {
        new window.Notification(options.title, options);
      }
    },
    requestPermission: () => window.Notification.requestPermission(),
    async isPermissionGranted() {
      if (window.Notification.permission !== "default") {
        return window.Notification.permission === "granted";
      }
      return bridge.invoke(command("is_permission_granted"), {});
    },
    createChannel: (channel) => bridge.invoke(command("create_channel"), { ...channel }),
    onAction: (callback) => api.core.addPluginListener("notification", "actionPerformed", callback),
    onNotificationReceived: (callback) => api.core.addPluginListener("notification", "notification", callback),
    Schedule,
    ScheduleEvery: Object.freeze({
      Year: "year",
      Month: "month",
      TwoWeeks: "twoWeeks",
      Week: "week",
      Day: "day",
      Hour: "hour",
      Minute: "minute",
      Second: "second",
    }),
    Importance: Object.freeze({ None: 0, Min: 1, Low: 2, Default: 3, High: 4 }),
    Visibility: Object.freeze({ Secret: -1, Private: 0, Public: 1 }),
  });
  Object.defineProperty(api, "notification", { value: notification, enumerable: true });
  return notification;
})();
