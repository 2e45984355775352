// Screenshots of the grid's data tools in the real app: the filter bar with a
// filtered status line, a column profile, and a selected range of cells, light
// and dark, 1280x800 and 600x400.
//   GRIDWREN_BINARY=... xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
//     third_party/node/bin/node bench/workspace/grid_screenshots.mjs [outdir]
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "../../tests/e2e/webdriver.mjs";

const outDir = process.argv[2] ?? "docs/screenshots/grid";
mkdirSync(outDir, { recursive: true });
const work = join(process.env.TMPDIR ?? "/tmp", `gw-grid-shots-${process.pid}`);
mkdirSync(work, { recursive: true });
const csv = join(work, "orders_2024.csv");
const regions = ["North", "South", "East", "West"];
const lines = ["order_id,customer,region,quantity,unit_price,ordered_at,status"];
for (let i = 1; i <= 4321; i++) {
  const price = ((i * 37) % 500) / 4 + 5 + ((i * 7) % 13) * 3;
  lines.push(`${100000 + i},Customer ${i % 311},${regions[i % 4]},${(i % 7) + 1},${price.toFixed(2)},2024-${String((i % 12) + 1).padStart(2, "0")}-${String((i % 28) + 1).padStart(2, "0")},${i % 9 === 0 ? "returned" : i % 17 === 0 ? "" : "shipped"}`);
}
writeFileSync(csv, lines.join("\n") + "\n");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const app = await AppSession.start({ args: [csv] });
const run = async (body) => {
  const r = await app.execute(body);
  if ("thrown" in r) throw new Error(r.thrown);
  return r.value;
};
async function until(body, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await run(body))) {
    if (Date.now() > deadline) throw new Error(`timed out: ${body}`);
    await sleep(100);
  }
}
async function shot(name) {
  await run(`document.querySelectorAll("[data-sonner-toast] [data-close-button]").forEach((b) => b.click()); return true;`);
  await sleep(600);
  const png = await app.request("GET", app.s("/screenshot"));
  writeFileSync(join(outDir, `${name}.png`), Buffer.from(png, "base64"));
  console.log("wrote", join(outDir, `${name}.png`));
}
const click = (label) =>
  run(`const b = [...document.querySelectorAll("button,[role=menuitem]")].find((b) => b.getAttribute("aria-label") === ${JSON.stringify(label)} || b.textContent.trim() === ${JSON.stringify(label)});
    if (!b) throw new Error("no " + ${JSON.stringify(label)}); b.click(); return true;`);
const setField = (name, value) =>
  run(`const el = document.querySelector('[name=${name}]');
    const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true })); return true;`);
const press = (css, key, init = {}) =>
  run(`const el = document.querySelector(${JSON.stringify(css)}); el.focus?.();
    el.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, bubbles: true, cancelable: true, ...${JSON.stringify(init)} })); return true;`);
const mouseDown = (css, shiftKey) =>
  run(`const el = document.querySelector(${JSON.stringify(css)});
    el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, shiftKey: ${shiftKey} }));
    el.dispatchEvent(new MouseEvent("mouseup", { bubbles: true })); return true;`);

try {
  await until(`return (document.querySelector("[data-testid=table-status]")?.textContent ?? "").startsWith("Showing");`, 60000);
  const tableHash = await run("return location.hash;");
  for (const theme of ["light", "dark"]) {
    await run(`localStorage.setItem("theme", "${theme}"); location.reload(); return true;`);
    await sleep(1500);
    for (const [w, h] of [
      [1280, 800],
      [600, 400],
    ]) {
      await app.request("POST", app.s("/window/rect"), { width: w, height: h }).catch((e) => console.warn(`could not size the window: ${e.message}`));
      const size = `${w}x${h}`;
      await run(`location.hash = ${JSON.stringify(tableHash)}; return true;`);
      await until(`return (document.querySelector("[data-testid=table-status]")?.textContent ?? "").startsWith("Showing");`);
      // The filter bar: a sort, a column condition and a SQL condition, the status saying what it is filtered from.
      const shown = `return (document.querySelector("[data-testid=table-status]")?.textContent ?? "").startsWith("Showing");`;
      await click("Sort by unit_price");
      await until(shown);
      await click("Sort by unit_price");
      await until(shown);
      if (!(await run(`return !!document.querySelector("[data-testid=filter-bar]");`))) await click("Filter");
      await click("Add filter");
      await setField("filter-column", "region");
      await setField("filter-op", "equals");
      await setField("filter-value", "North");
      await click("Add");
      await until(shown);
      await setField("view-condition", "quantity >= 3 AND status <> 'returned'");
      await press("[name=view-condition]", "Enter");
      await until(`return /filtered from/.test(document.querySelector("[data-testid=table-status]")?.textContent ?? "");`);
      await shot(`grid-filter-${theme}-${size}`);
      // A selection of cells: a click and a Shift+click.
      await mouseDown(`[role=row][data-row="1"] [role=gridcell][aria-colindex="3"]`, false);
      await mouseDown(`[role=row][data-row="5"] [role=gridcell][aria-colindex="5"]`, true);
      await shot(`grid-selection-${theme}-${size}`);
      // A column's profile from its header menu.
      await press(`[aria-label="Column menu unit_price"]`, "Enter");
      await click("Profile");
      await until(`return /Most frequent/.test(document.querySelector("[data-testid=column-profile]")?.innerText ?? "");`);
      await shot(`grid-profile-${theme}-${size}`);
      await click("Close profile");
      // Back to the table as it is, for the next size.
      for (const chip of await run(`return [...document.querySelectorAll("[data-testid=filter-chip] button")].map((b) => b.getAttribute("aria-label"));`)) {
        await until(shown);
        await click(chip);
      }
      await until(shown);
      await click("Clear SQL condition");
      await until(shown);
      await click("Sort by unit_price");
      await until(`return !/filtered/.test(document.querySelector("[data-testid=table-status]")?.textContent ?? "");`);
    }
  }
} finally {
  await app.stop();
  rmSync(work, { recursive: true, force: true });
}
