// The remote: search through the program's own parser, PROJECT, step, release.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const PIN_KEY = "versalume.pin";
  let pin = localStorage.getItem(PIN_KEY) || "";
  let pending = null;   // the command waiting for a PIN
  let typing = null;
  let plan = { items: [], current: -1, next: -1 };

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
    } else if (answer.status === 409) {
      say(Versalume.t("plan_changed"));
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

  // The item as this page shows it goes along with its row: the program
  // refuses it if the operator has changed the plan meanwhile.
  function takeItem(row, project) {
    const item = plan.items[row];
    if (!item || !item.readable) return;
    send("plan", { row, book: item.book, chapter: item.chapter, verse: item.verse,
                   verse_end: item.verse_end, project });
  }

  function renderPlan(message) {
    plan = message;
    const list = $("plan-items");
    list.replaceChildren();
    plan.items.forEach((item, row) => {
      const li = document.createElement("li");
      const button = document.createElement("button");
      button.className = "plan-item";
      button.textContent = item.label;
      button.dataset.row = row;
      if (!item.readable) {
        button.disabled = true;
        button.classList.add("unread");
        button.title = Versalume.t("plan_unread");
      }
      button.classList.toggle("current", row === plan.current);
      button.classList.toggle("coming", row === plan.next);
      button.addEventListener("click", () => takeItem(row, false));
      li.appendChild(button);
      list.appendChild(li);
    });
    $("plan").hidden = plan.items.length === 0;
    $("plan-next").disabled = plan.next < 0;
    const current = list.querySelector(".current");
    if (current) current.scrollIntoView({ block: "nearest" });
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
  $("plan-next").addEventListener("click", () => takeItem(plan.next, true));
  $("pin-form").addEventListener("submit", (event) => {
    const value = $("pin").value.trim();
    if (!/^[0-9]{6}$/.test(value)) { event.preventDefault(); askPin(Versalume.t("pin_hint")); return; }
    pin = value;
    localStorage.setItem(PIN_KEY, pin);
    if (pending) { const [name, body] = pending; pending = null; send(name, body); }
  });

  Versalume.onState(render);
  Versalume.onPlan(renderPlan);
  Versalume.onLink((up) => { $("offline").hidden = up; });
  render({ live: null, ready: null });
  Versalume.start();
})();
