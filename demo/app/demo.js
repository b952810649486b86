// The demo web app: one button per thing the shell offers a web app.
"use strict";

const NOTIFY_DELAY_SECONDS = 5;

const shell = window.__ZELVANI__ && window.__ZELVANI__.core;
const $ = (id) => document.getElementById(id);

function show(id, text) {
  $(id).textContent = text;
}

// Every answer of the shell is JSON-like; show it as the page received it.
function shown(value) {
  return value === undefined ? "undefined" : JSON.stringify(value);
}

async function call(command, args) {
  if (!shell) {
    throw new Error("not inside the Zelvani shell");
  }
  return shell.invoke(command, args);
}

async function notifyNow() {
  const body = "Goal! This notification came from the demo web app at " +
    new Date().toLocaleTimeString() + ".";
  try {
    const answer = await call("notify", { title: "Zelvani demo", body });
    show("notified", "sent, notify answered " + shown(answer));
  } catch (error) {
    show("notified", "failed: " + String(error));
  }
}

function notifyLater() {
  const button = $("notify");
  let left = NOTIFY_DELAY_SECONDS;
  button.disabled = true;
  show("countdown", left + "…");
  const timer = setInterval(() => {
    left -= 1;
    if (left > 0) {
      show("countdown", left + "…");
      return;
    }
    clearInterval(timer);
    show("countdown", "");
    button.disabled = false;
    notifyNow();
  }, 1000);
}

async function showEnabled() {
  try {
    show("enabled", shown(await call("enable_notifications")));
  } catch (error) {
    show("enabled", "error: " + String(error));
  }
}

async function printPage() {
  try {
    show("printed", "print_page answered " + shown(await call("print_page")));
  } catch (error) {
    show("printed", "error: " + String(error));
  }
}

async function tryConnect() {
  try {
    show("refusal", "unexpectedly allowed: " + shown(await call("connect")));
  } catch (error) {
    show("refusal", String(error));
  }
}

async function showConfig() {
  try {
    const response = await fetch("../api/config", { cache: "no-store" });
    show("config", await response.text());
  } catch (error) {
    show("config", "unavailable: " + String(error));
  }
}

// The pop-up says hello through postMessage; the answer closes it.
function openPopup() {
  const popup = window.open("popup.html", "demo-popup", "width=420,height=320");
  show("popped", popup ? "opened, waiting for its hello…" : "no pop-up opened");
}

addEventListener("message", (event) => {
  if (event.origin !== location.origin || !event.data || event.data.kind !== "hello") {
    return;
  }
  show("popped", "the pop-up said hello from " + event.data.from + "; it closes now");
  event.source.postMessage({ kind: "thanks" }, location.origin);
});

$("notify").addEventListener("click", notifyLater);
$("popup").addEventListener("click", openPopup);
$("print").addEventListener("click", printPage);
$("refused").addEventListener("click", tryConnect);
// A file the server marks as an attachment: the shell saves it and the page stays.
$("export").addEventListener("click", () => { location.href = "uitslagen.csv"; });
show("where", "Served by the demo server at " + location.origin + ".");
$("outside").hidden = Boolean(shell);
showEnabled();
showConfig();
