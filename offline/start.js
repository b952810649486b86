"use strict";

// This script runs from the page's head, before the page is parsed, laid out
// or painted: when the server answers at once, the shell can send the window
// to the web app before the engine is busy drawing this page.

const UNREACHABLE =
  "Buitenspel! Zelvani is nu niet bereikbaar. Check je internet en probeer het opnieuw.";
const CRASHED = "Blessuretijd! Zelvani is onverwacht gestopt. Probeer het opnieuw.";

const parsed = new Promise((resolve) => {
  if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", resolve, { once: true });
  else
    resolve();
});

// The ball stops and the retry button takes the focus, so Enter retries.
async function waitForRetry(text) {
  await parsed;
  const retry = document.getElementById("retry");
  document.body.classList.add("waiting");
  document.getElementById("say").textContent = text;
  retry.hidden = false;
  retry.focus();
}

// Asks the shell to reach the server. On success the shell replaces this page
// with the web app, so only failure needs handling here; every failure looks
// the same to the user, whatever its cause. Before the page is parsed it
// already says it is connecting.
async function connect() {
  if (document.readyState !== "loading") {
    document.body.classList.remove("waiting");
    document.getElementById("retry").hidden = true;
    document.getElementById("say").textContent = "Aftrap… we maken verbinding.";
  }
  try {
    await window.__ZELVANI__.core.invoke("connect");
  } catch {
    await waitForRetry(UNREACHABLE);
  }
}

parsed.then(() => document.getElementById("retry").addEventListener("click", connect));

// The shell comes back here after the web app failed to load or its web
// process ended, with the reason in the address. Then the page waits for the
// user: checking again by itself could loop without end.
const reason = new URLSearchParams(location.search).get("retry");
if (reason === "crashed")
  waitForRetry(CRASHED);
else if (reason === "unreachable")
  waitForRetry(UNREACHABLE);
else
  connect();
