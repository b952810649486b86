"use strict";

const say = document.getElementById("say");
const retry = document.getElementById("retry");

const UNREACHABLE =
  "Buitenspel! Zelvani is nu niet bereikbaar. Check je internet en probeer het opnieuw.";
const CRASHED = "Blessuretijd! Zelvani is onverwacht gestopt. Probeer het opnieuw.";

// The ball stops and the retry button takes the focus, so Enter retries.
function waitForRetry(text) {
  document.body.classList.add("waiting");
  say.textContent = text;
  retry.hidden = false;
  retry.focus();
}

// Asks the shell to reach the server. On success the shell replaces this page
// with the web app, so only failure needs handling here; every failure looks
// the same to the user, whatever its cause.
async function connect() {
  // A screen reader says the focused element: the retry button's user hears
  // the check begin where the button was, not a page that fell silent.
  const retrying = document.activeElement === retry;
  document.body.classList.remove("waiting");
  retry.hidden = true;
  say.textContent = "Aftrap… we maken verbinding.";
  if (retrying)
    say.focus();
  try {
    await window.__ZELVANI__.core.invoke("connect");
  } catch {
    waitForRetry(UNREACHABLE);
  }
}

retry.addEventListener("click", connect);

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
