// Start-up of the real app, from process start to the first painted frame of
// the shell's first screen. The process start comes from /proc (the kernel's
// record of when the app process began); the paint times are the page's own:
// its first contentful paint and the "gw:first-screen" mark the shell sets on
// the frame after its first screen is on screen. See run.sh.
import { readFileSync, readlinkSync, realpathSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { cpus, loadavg } from "node:os";
import { AppSession } from "../../tests/e2e/webdriver.mjs";

const binary = process.env.GRIDWREN_BINARY;
// Another build to compare with, started in turn with this one so that both see the same load.
const baseline = process.env.BASELINE_BINARY || null;
const out = process.env.BENCH_OUT;
const RUNS = Number(process.env.RUNS ?? 7);
const TARGET_MS = 1500;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(0) : "—");
const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());

/** Epoch milliseconds at which `pid` started: boot time (now minus uptime, to 10 ms) plus its start tick. */
function processStartEpochMs(pid) {
  const uptimeS = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const bootEpochMs = Date.now() - uptimeS * 1000;
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return bootEpochMs + (Number(fields[19]) / CLOCK_TICKS) * 1000;
}

/** The app's own process (not the web engine's helpers): the earliest started one running the binary. */
function appStartEpochMs(app, binary) {
  const exe = realpathSync(binary);
  const starts = app
    .appProcesses()
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === exe;
      } catch {
        return false;
      }
    })
    .map(processStartEpochMs);
  if (!starts.length) throw new Error("the app's process was not found");
  return Math.min(...starts);
}

async function value(app, body) {
  const r = await app.execute(body);
  if ("thrown" in r) throw new Error(r.thrown);
  return r.value;
}

const PAGE_TIMES = `
  const nav = performance.getEntriesByType("navigation")[0];
  const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
  const fcp = performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? null;
  const bundle = performance.getEntriesByType("resource").find((r) => /assets\\/index-.*\\.js$/.test(r.name));
  return {
    timeOrigin: performance.timeOrigin,
    responseEnd: nav?.responseEnd ?? null,
    bundleEnd: bundle?.responseEnd ?? null,
    domContentLoaded: nav?.domContentLoadedEventEnd ?? null,
    shellShown: !!document.querySelector("nav[aria-label=Sections]"),
    rootRender: mark("gw:root-render"),
    firstScreen: mark("gw:first-screen"),
    fcp,
  };`;

async function oneRun(binary) {
  const app = await AppSession.start({ binary });
  try {
    // A build without the mark is measured by its first contentful paint, once the shell is there.
    const deadline = Date.now() + 60000;
    let t;
    let shellSeenAt = null;
    for (;;) {
      t = await value(app, PAGE_TIMES).catch(() => null);
      if (t?.firstScreen != null) break;
      if (t?.shellShown && t.fcp !== null) shellSeenAt ??= Date.now();
      if (shellSeenAt !== null && Date.now() - shellSeenAt > 2000) break;
      if (Date.now() > deadline) throw new Error("the first screen was never painted");
      await sleep(50);
    }
    const start = appStartEpochMs(app, binary);
    const since = (ms) => (ms === null ? NaN : t.timeOrigin + ms - start);
    return {
      navigation: t.timeOrigin - start,
      responseEnd: since(t.responseEnd),
      bundleEnd: since(t.bundleEnd),
      rootRender: since(t.rootRender),
      domContentLoaded: since(t.domContentLoaded),
      fcp: since(t.fcp),
      firstScreen: since(t.firstScreen ?? t.fcp),
    };
  } finally {
    await app.stop();
  }
}

const loadBefore = loadavg().map((x) => x.toFixed(2)).join(" ");
const runs = [];
const baselineRuns = [];
for (let i = 0; i < RUNS; i++) {
  const r = await oneRun(binary);
  console.log(`run ${i + 1}: first screen ${fmt(r.firstScreen)} ms, first contentful paint ${fmt(r.fcp)} ms`);
  runs.push(r);
  if (baseline) {
    const b = await oneRun(baseline);
    console.log(`baseline run ${i + 1}: first screen ${fmt(b.firstScreen)} ms`);
    baselineRuns.push(b);
  }
}
const loadAfter = loadavg().map((x) => x.toFixed(2)).join(" ");
const col = (k, from = runs) => from.map((r) => r[k]);
const rows = [
  ["page load starts (navigation start)", "navigation"],
  ["entry page received", "responseEnd"],
  ["script bundle received", "bundleEnd"],
  ["bundle evaluated, root rendering starts", "rootRender"],
  ["document parsed (DOMContentLoaded end)", "domContentLoaded"],
  ["first contentful paint", "fcp"],
  ["**shell's first screen painted**", "firstScreen"],
];
const firstScreen = median(col("firstScreen"));
const text = `# Start-up benchmark

Generated by \`bench/startup/run.sh\` on ${new Date().toISOString()}; ${cpus().length} cores, load average at the start ${loadBefore}, at the end ${loadAfter}.
App: ${binary}, started ${RUNS} times by WebKitWebDriver (\`--automation\`) with empty data folders under Xvfb.
Times are from the app process's start (its start time as the kernel records it) to each moment the page reports;
"first screen painted" is the shell's \`gw:first-screen\` mark: the animation frame after the sidebar and the first
screen were committed (first contentful paint where the build has no mark).

| moment after process start | median ms | runs (ms) |${baseline ? " baseline median ms | baseline runs (ms) |" : ""}
|---|---|---|${baseline ? "---|---|" : ""}
${rows
  .map(([label, k]) => {
    const mine = `| ${label} | ${fmt(median(col(k)))} | ${col(k).map(fmt).join(", ")} |`;
    return baseline ? `${mine} ${fmt(median(col(k, baselineRuns)))} | ${col(k, baselineRuns).map(fmt).join(", ")} |` : mine;
  })
  .join("\n")}
${baseline ? `\nBaseline: ${baseline}, started in turn with the app above (one run each, alternately).\n` : ""}
| target | figure | verdict |
|---|---|---|
| the shell's first screen within ${TARGET_MS} ms of start | ${fmt(firstScreen)} ms median | ${firstScreen <= TARGET_MS ? "met" : "not met"} |
`;
if (out) writeFileSync(out, text);
console.log(text);
