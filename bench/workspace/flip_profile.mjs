// Splits a page flip between cached pages into its parts, in the real app:
// the synchronous render, the task, and the first and second animation frames
// after it, plus the idle frame interval. Used to compare two front ends on
// the same binary (serve each build's dist and point GRIDWREN_DEV_URL at it):
//
//   GRIDWREN_DEV_URL=http://127.0.0.1:<port>/index.html GRIDWREN_BINARY=build/gridwren BENCH_CSV=<file.csv> \
//     xvfb-run -a dbus-run-session -- third_party/node/bin/node bench/workspace/flip_profile.mjs
import { AppSession } from "../../tests/e2e/webdriver.mjs";
const csv = process.env.BENCH_CSV;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
async function value(app, body) { const r = await app.execute(body); if ("thrown" in r) throw new Error(r.thrown); return r.value; }
const app = await AppSession.start({ args: [csv] });
try {
  for (let i = 0; i < 600; i++) { const s = await value(app, `return document.querySelector("[data-testid=table-status]")?.textContent ?? "";`); if (s.startsWith("Showing 1-100")) break; await sleep(100); }
  await sleep(1000);
  for (let p = 1; p <= 3; p++) { await value(app, `window.dispatchEvent(new KeyboardEvent("keydown", { key: "]", ctrlKey: true })); return true;`); await sleep(600); }
  const idle = await value(app, `const g = []; let p = performance.now(); for (let i = 0; i < 30; i++) { const t = await new Promise((r) => requestAnimationFrame(r)); g.push(t - p); p = t; } return g;`);
  console.log("idle raf median", median(idle).toFixed(1), "max", Math.max(...idle).toFixed(1));
  const out = [];
  for (let i = 0; i < 16; i++) {
    const k = i % 2 ? "]" : "[";
    const r = await value(app, `
      const n0 = performance.getEntriesByName("gw-page-shown").length;
      const t0 = performance.now();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "${k}", ctrlKey: true }));
      const t1 = performance.now();
      await Promise.resolve(); await new Promise((r) => setTimeout(r, 0));
      const t2 = performance.now();
      const t3 = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      const t4 = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      await new Promise((r) => setTimeout(r, 50));
      const m = performance.getEntriesByName("gw-page-shown").slice(n0).at(-1);
      return { sync: t1 - t0, task: t2 - t0, raf1: t3 - t0, raf2: t4 - t0, measure: m?.duration, cells: document.querySelectorAll("[role=gridcell]").length };`);
    out.push(r);
    await sleep(300);
  }
  console.log(out.map((o) => JSON.stringify(Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Math.round(v * 10) / 10])))).join("\n"));
  for (const k of ["sync", "task", "raf1", "raf2", "measure"]) console.log(k, median(out.map((o) => o[k])).toFixed(1));
} finally { await app.stop(); }
