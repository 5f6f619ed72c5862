// Shared by the remote and the stage page: the interface strings, the live
// state over the WebSocket (reconnecting), and the API's POST commands.
"use strict";

const Versalume = (() => {
  const strings = JSON.parse(document.getElementById("strings").textContent || "{}");
  const t = (key) => strings[key] || key;

  let socket = null;
  let retry = 500;
  let listeners = [];
  let planListeners = [];
  let linkListeners = [];

  function emit(list, value) {
    for (const fn of list) fn(value);
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    socket = new WebSocket(scheme + location.host + "/ws");
    socket.onopen = () => { retry = 500; emit(linkListeners, true); };
    socket.onmessage = (event) => {
      let message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (message.type === "state") emit(listeners, message);
      else if (message.type === "plan") emit(planListeners, message);
    };
    socket.onclose = () => {
      emit(linkListeners, false);
      setTimeout(connect, retry);
      retry = Math.min(retry * 2, 5000);
    };
  }

  // POST a command; resolves to {status, body}.
  async function command(name, body, pin) {
    const response = await fetch("/api/" + name, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Versalume-Pin": pin || "" },
      body: JSON.stringify(body || {}),
      cache: "no-store",
    });
    let data = null;
    try { data = await response.json(); } catch (e) { data = null; }
    if (response.ok && data) emit(listeners, data);
    return { status: response.status, body: data };
  }

  // The reference's text in one language, or the first text.
  function textOf(ref, index) {
    if (!ref || !ref.texts || ref.texts.length <= index) return "";
    return ref.texts[index].text;
  }

  return {
    t,
    textOf,
    command,
    onState(fn) { listeners.push(fn); },
    onPlan(fn) { planListeners.push(fn); },
    onLink(fn) { linkListeners.push(fn); },
    start() {
      for (const el of document.querySelectorAll("[data-t]")) el.textContent = t(el.dataset.t);
      for (const el of document.querySelectorAll("[data-placeholder]"))
        el.placeholder = t(el.dataset.placeholder);
      connect();
    },
  };
})();
