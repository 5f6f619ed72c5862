// The stage display: the live verse, what comes next, the reference, a clock.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);

  // The largest font size (px) at which the live block fits its box.
  function fit() {
    const box = $("live");
    const first = $("live-text");
    const second = $("live-text2");
    // Capped, so a short verse is large but not a poster.
    let lo = 12, hi = Math.max(24, Math.floor(Math.min(box.clientHeight / 5, box.clientWidth / 9)));
    const fits = (size) => {
      first.style.fontSize = size + "px";
      second.style.fontSize = Math.round(size * 0.72) + "px";
      return box.scrollHeight <= box.clientHeight + 1 && box.scrollWidth <= box.clientWidth + 1;
    };
    while (lo < hi) {
      const mid = Math.ceil((lo + hi) / 2);
      if (fits(mid)) lo = mid; else hi = mid - 1;
    }
    fits(lo);
  }

  function render(state) {
    const live = state.live;
    document.body.classList.toggle("idle", !live);
    $("live-label").textContent = live ? live.label : "";
    $("live-text").textContent = live ? Versalume.textOf(live, 0) : Versalume.t("nothing");
    $("live-text2").textContent = live ? Versalume.textOf(live, 1) : "";
    const next = state.next;
    $("coming").hidden = !next;
    $("next-label").textContent = next ? next.label : "";
    $("next-text").textContent = next ? Versalume.textOf(next, 0) : "";
    fit();
  }

  function tick() {
    const now = new Date();
    const pad = (n) => String(n).padStart(2, "0");
    $("clock").textContent = pad(now.getHours()) + ":" + pad(now.getMinutes());
    setTimeout(tick, 1000 - now.getMilliseconds() + 5);
  }

  Versalume.onState(render);
  Versalume.onLink((up) => { $("offline").hidden = up; });
  window.addEventListener("resize", fit);
  render({ live: null, next: null });
  tick();
  Versalume.start();
})();
