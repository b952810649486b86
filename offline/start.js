"use strict";

const say = document.getElementById("say");
const retry = document.getElementById("retry");

// Asks the shell to reach the server. On success the shell replaces this page
// with the web app, so only failure needs handling here; every failure looks
// the same to the user, whatever its cause.
async function connect() {
  document.body.classList.remove("waiting");
  retry.hidden = true;
  say.textContent = "Aftrap… we maken verbinding.";
  try {
    await window.__ZELVANI__.core.invoke("connect");
  } catch {
    document.body.classList.add("waiting");
    say.textContent =
      "Buitenspel! Zelvani is nu niet bereikbaar. Check je internet en probeer het opnieuw.";
    retry.hidden = false;
    retry.focus();
  }
}

retry.addEventListener("click", connect);
connect();
