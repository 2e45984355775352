// Drives the real app over WebDriver and reads the page's own performance
// measures ("gw-page-shown": from asking for a page to the frame after it is
// on screen). See run.sh.
import { execFileSync } from "node:child_process";
import { statSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { until, value } from "./pageDriver.mjs";
import { AppSession } from "../../tests/e2e/webdriver.mjs";

const csv = process.env.BENCH_CSV;
const out = process.env.BENCH_OUT;
const RUNS = Number(process.env.RUNS ?? 10);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x) => x.toFixed(2);

function wcMs() {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t0 = process.hrtime.bigint();
    execFileSync("wc", ["-l", csv]);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return median(times);
}

const status = (app) => value(app, `return document.querySelector("[data-testid=table-status]")?.textContent ?? "";`);
const measures = (app, name = "gw-page-shown") => value(app, `return performance.getEntriesByName("${name}").map((m) => ({ d: m.duration, page: m.detail.page }));`);

/** The render part of each flip: from asking to the page being in the document (before its frame). */
const committed = [];

/** Asks for a page the way the user does and answers the page's own measure of it. */
async function flip(app, ask, page) {
  const before = (await measures(app)).length;
  await value(app, ask);
  const all = await until(`page ${page}`, () => measures(app), (m) => m.length > before && m.at(-1).page === page);
  committed.push((await measures(app, "gw-page-committed")).at(-1).d);
  return all.at(-1).d;
}

const key = (k) => `window.dispatchEvent(new KeyboardEvent("keydown", { key: "${k}", ctrlKey: true })); return true;`;

const started = Date.now();
const loadAtStart = loadavg().map((l) => l.toFixed(2)).join(" ");
const app = await AppSession.start({ args: [csv] });
try {
  await app.request("POST", app.s("/timeouts"), { script: 120000 });
  await until("first page", () => status(app), (s) => s.startsWith("Showing 1-100"), 300000);
  const firstWall = Date.now() - started;
  const first = (await measures(app))[0]?.d ?? NaN;

  // Flip forward to pages that were prefetched while the previous one was shown.
  const prefetched = [];
  for (let p = 1; p <= RUNS; p++) {
    await sleep(400); // the neighbour's prefetch lands
    prefetched.push(await flip(app, key("]"), p));
  }
  const prefetchedCommit = committed.splice(0);
  // Flip back and forth between two pages that are both cached.
  const cached = [];
  for (let i = 0; i < RUNS; i++) {
    cached.push(await flip(app, key("["), RUNS - 1));
    cached.push(await flip(app, key("]"), RUNS));
  }
  const cachedCommit = committed.splice(0);
  // A cold jump to the last page.
  const pages = Number((await value(app, `return document.querySelector("[data-testid=page-count]").textContent;`)).replace(/.* of /, "").replaceAll(",", ""));
  await value(app, `document.querySelector("[data-testid=go-to-page]").click(); return true;`);
  await until("the Go to Page dialog", () => value(app, `return !!document.querySelector("[name=go-to-page]");`), (v) => v);
  await value(
    app,
    `const input = document.querySelector("[name=go-to-page]");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "${pages}");
     input.dispatchEvent(new Event("input", { bubbles: true })); return true;`,
  );
  await sleep(100);
  const last = await flip(
    app,
    `const input = document.querySelector("[name=go-to-page]");
     input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })); return true;`,
    pages - 1,
  );

  // Scrolling one page: frame intervals while the grid scrolls 20 px a frame to its end and back.
  const frames = await value(
    app,
    `await new Promise((r) => setTimeout(r, 300));` +
    `const grid = document.querySelector("[role=grid]");
     if (!grid) throw new Error("no grid on screen");
     const gaps = []; let prev = performance.now(); let dir = 1;
     await new Promise((done) => {
       const step = (t) => {
         gaps.push(t - prev); prev = t;
         grid.scrollTop += 20 * dir;
         if (grid.scrollTop + grid.clientHeight >= grid.scrollHeight - 1) dir = -1;
         if (gaps.length >= 120) return done();
         requestAnimationFrame(step);
       };
       requestAnimationFrame(step);
     });
     return { cells: grid.querySelectorAll("[role=gridcell]").length, gaps: gaps.slice(1) };`,
  ).catch((e) => {
    console.error("scroll not measured:", e.message);
    return { cells: 0, gaps: [NaN] };
  });
  const wc = wcMs();
  const bytes = statSync(csv).size;
  const gapMedian = median(frames.gaps);
  const dropped = frames.gaps.filter((g) => g > gapMedian * 1.5).length;

  const rows = [
    ["first page after import, app start to status shown (wall)", fmt(firstWall), ""],
    ["first page: request to frame on screen", fmt(first), ""],
    [`flip to a prefetched page (median of ${RUNS})`, fmt(median(prefetched)), `max ${fmt(Math.max(...prefetched))}`],
    [`flip between cached pages (median of ${cached.length})`, fmt(median(cached)), `max ${fmt(Math.max(...cached))}`],
    ["  of which: request to page in the document (render), prefetched / cached", `${fmt(median(prefetchedCommit))} / ${fmt(median(cachedCommit))}`, "the rest is the wait for the next frame"],
    [`cold jump to the last page (page ${pages.toLocaleString("en-US")})`, fmt(last), ""],
    ["`wc -l` on the same file (median of 5)", fmt(wc), ""],
    [`scroll of 100 rows x 20 columns: frame interval median (${frames.gaps.length} frames)`, fmt(gapMedian), `${dropped} frames over 1.5x the median`],
  ];
  const verdict = (ok) => (ok ? "met" : "not met");
  const md = [
    "# Tables workspace benchmark",
    "",
    `Generated by \`bench/workspace/run.sh\` on ${new Date().toISOString()}; ${cpus().length} cores, load average at the start ${loadAtStart}, at the end ${loadavg().map((l) => l.toFixed(2)).join(" ")}.`,
    `Data: ${csv.split("/").at(-1)}, ${bytes.toLocaleString("en-US")} bytes, 20 columns. The real app under Xvfb, driven over WebDriver;`,
    "times are the page's own `gw-page-shown` measures: from asking for a page to the animation frame after it is on screen.",
    `App: ${process.env.GRIDWREN_BINARY}${process.env.GRIDWREN_DEV_URL ? `, front end of this checkout served to it at ${process.env.GRIDWREN_DEV_URL}` : ", its embedded front end"}.`,
    "",
    "| measurement | ms | note |",
    "|---|---|---|",
    ...rows.map((r) => `| ${r.join(" | ")} |`),
    "",
    "| target | figure | verdict |",
    "|---|---|---|",
    `| a cached page on screen within one frame (16 ms) | ${fmt(median(cached))} ms median, prefetched ${fmt(median(prefetched))} ms | ${verdict(median(cached) <= 16.7)} |`,
    `| a cold last page within 3 × wc -l | ${fmt(last / wc)} × | ${verdict(last <= 3 * wc)} |`,
    `| scrolling a page without dropped frames | ${dropped} of ${frames.gaps.length} frames late (median interval ${fmt(gapMedian)} ms) | ${Number.isNaN(gapMedian) ? "not measured (the scrolling script did not finish over WebDriver)" : verdict(dropped === 0)} |`,
    "",
  ].join("\n");
  writeFileSync(out, md);
  console.log(md);
} finally {
  await app.stop();
}
