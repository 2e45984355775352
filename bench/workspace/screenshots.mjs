// Screenshots of the tables workspace in the real app: the landing screen, a
// table, the SQL dialog as it opens and with results, light and dark, 1280x800
// and 600x400.
//   GRIDWREN_BINARY=... xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
//     third_party/node/bin/node bench/workspace/screenshots.mjs [outdir]
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "../../tests/e2e/webdriver.mjs";

const outDir = process.argv[2] ?? "docs/screenshots";
mkdirSync(outDir, { recursive: true });
const work = join(process.env.TMPDIR ?? "/tmp", `gw-shots-${process.pid}`);
mkdirSync(work, { recursive: true });
const csv = join(work, "orders_2024.csv");
const regions = ["North", "South", "East", "West"];
const lines = ["order_id,customer,region,product,quantity,unit_price,total,ordered_at,status"];
for (let i = 1; i <= 4321; i++) {
  const q = (i % 7) + 1;
  const price = ((i * 37) % 500) / 4 + 5;
  lines.push(
    `${100000 + i},Customer ${i % 311},${regions[i % 4]},Product ${String.fromCharCode(65 + (i % 26))}${i % 13},${q},${price.toFixed(2)},${(q * price).toFixed(2)},2024-${String((i % 12) + 1).padStart(2, "0")}-${String((i % 28) + 1).padStart(2, "0")}T10:${String(i % 60).padStart(2, "0")}:00,${i % 9 === 0 ? "returned" : "shipped"}`,
  );
}
mkdirSync(work, { recursive: true });
writeFileSync(csv, lines.join("\n") + "\n");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const app = await AppSession.start({ args: [csv] });
const run = async (body) => {
  const r = await app.execute(body);
  if ("thrown" in r) throw new Error(r.thrown);
  return r.value;
};
async function until(body, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await run(body))) {
    if (Date.now() > deadline) throw new Error(`timed out: ${body}`);
    await sleep(100);
  }
}
async function shot(name) {
  // A notice left from the step before would cover the screen being shown.
  await run(`document.querySelectorAll("[data-sonner-toast] [data-close-button]").forEach((b) => b.click()); return true;`);
  await sleep(600);
  const png = await app.request("GET", app.s("/screenshot"));
  writeFileSync(join(outDir, `${name}.png`), Buffer.from(png, "base64"));
  console.log("wrote", join(outDir, `${name}.png`));
}
const statusShown = `return (document.querySelector("[data-testid=table-status]")?.textContent ?? "").startsWith("Showing");`;

try {
  await until(statusShown, 30000);
  const tableHash = await run("return location.hash;");
  for (const theme of ["light", "dark"]) {
    await run(`localStorage.setItem("theme", "${theme}"); location.reload(); return true;`);
    await sleep(1500);
    for (const [w, h] of [
      [1280, 800],
      [600, 400],
    ]) {
      try {
        await app.request("POST", app.s("/window/rect"), { width: w, height: h });
      } catch (e) {
        console.warn(`could not size the window to ${w}x${h}: ${e.message}`);
      }
      const size = `${w}x${h}`;
      await run(`location.hash = "#/tables"; return true;`);
      await until(`return document.body.innerText.includes("Work with your");`);
      await shot(`tables-landing-${theme}-${size}`);
      await run(`location.hash = ${JSON.stringify(tableHash)}; return true;`);
      await until(statusShown);
      await shot(`tables-table-${theme}-${size}`);
      await run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true })); return true;`);
      await until(`return !!document.querySelector("[name=sql-query]");`);
      await shot(`tables-sql-open-${theme}-${size}`);
      await run(`const el = document.querySelector("[name=sql-query]");
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(el, "SELECT region, count(*) AS orders, round(sum(total), 2) AS revenue FROM data GROUP BY region ORDER BY revenue DESC");
        el.dispatchEvent(new Event("input", { bubbles: true }));
        [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Execute").click(); return true;`);
      await until(`return !!document.querySelector("[data-testid=sql-results-title]");`);
      await shot(`tables-sql-${theme}-${size}`);
      await run(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
      await sleep(300);
    }
  }
} finally {
  await app.stop();
}
