// The remote: search through the program's own parser, PROJECT, step, release.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const PIN_KEY = "versalume.pin";
  let pin = localStorage.getItem(PIN_KEY) || "";
  let pending = null;   // the command waiting for a PIN
  let typing = null;

  function say(text) { $("message").textContent = text || ""; }

  function askPin(error) {
    $("pin-error").textContent = error || "";
    $("pin").value = "";
    if (!$("pin-dialog").open) $("pin-dialog").showModal();
    $("pin").focus();
  }

  async function send(name, body) {
    if (!pin) { pending = [name, body]; askPin(); return; }
    let answer;
    try {
      answer = await Versalume.command(name, body, pin);
    } catch (e) {
      say(Versalume.t("offline"));
      return;
    }
    if (answer.status === 401) {
      pin = ""; localStorage.removeItem(PIN_KEY);
      pending = [name, body];
      askPin(answer.body && answer.body.error === "wrong PIN" ? Versalume.t("wrong_pin") : "");
    } else if (answer.status === 429) {
      askPin(Versalume.t("locked"));
    } else if (answer.status !== 200) {
      say(answer.body && answer.body.error ? answer.body.error : "HTTP " + answer.status);
    } else {
      say("");
    }
  }

  function render(state) {
    const live = state.live, ready = state.ready;
    $("live-label").textContent = live ? live.label : Versalume.t("nothing");
    $("live-text").textContent = live ? Versalume.textOf(live, 0) : "";
    $("ready-label").textContent = ready ? ready.label : "—";
    document.body.classList.toggle("on-air", !!state.on_air);
  }

  $("search").addEventListener("input", () => {
    clearTimeout(typing);
    const text = $("search").value.trim();
    if (!text) return;
    typing = setTimeout(() => send("select", { ref: text }), 300);
  });
  $("search-form").addEventListener("submit", (event) => {
    event.preventDefault();
    clearTimeout(typing);
    const text = $("search").value.trim();
    send("project", text ? { ref: text } : {});
    $("search").blur();
  });
  $("project").addEventListener("click", () => send("project", {}));
  $("prev").addEventListener("click", () => send("step", { delta: -1 }));
  $("next").addEventListener("click", () => send("step", { delta: 1 }));
  $("release").addEventListener("click", () => send("release", {}));
  $("pin-form").addEventListener("submit", (event) => {
    const value = $("pin").value.trim();
    if (!/^[0-9]{6}$/.test(value)) { event.preventDefault(); askPin(Versalume.t("pin_hint")); return; }
    pin = value;
    localStorage.setItem(PIN_KEY, pin);
    if (pending) { const [name, body] = pending; pending = null; send(name, body); }
  });

  Versalume.onState(render);
  Versalume.onLink((up) => { $("offline").hidden = up; });
  render({ live: null, ready: null });
  Versalume.start();
})();
