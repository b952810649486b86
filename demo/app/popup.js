// The demo pop-up: a page of the web app in a window of its own, talking to
// the page that opened it, as a sign-in pop-up does with its result.
"use strict";

const output = document.getElementById("opener");

addEventListener("message", (event) => {
  if (event.origin !== location.origin || !event.data || event.data.kind !== "thanks") {
    return;
  }
  // Long enough to read what happened before the window goes.
  output.textContent = "answered; this window closes in a moment";
  setTimeout(() => window.close(), 1500);
});

if (window.opener) {
  window.opener.postMessage({ kind: "hello", from: location.pathname }, location.origin);
} else {
  output.textContent = "none: open this page from the demo web app";
}
