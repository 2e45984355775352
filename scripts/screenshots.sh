#!/usr/bin/env bash
# Takes screenshots of the real app under a virtual display, light and dark, at
# the default window size and at the smallest one:
#   scripts/screenshots.sh [shell] [out]  the shell with sample chats and tables (default docs/screenshots/shell)
#   scripts/screenshots.sh tables [out]   tables landing, a table, the SQL dialog with results (default docs/screenshots)
#   scripts/screenshots.sh grid [out]     the grid's filter bar, a column profile and a selection (default docs/screenshots/grid)
#   scripts/screenshots.sh chat [out]     a new user's walk through account, a chat run and help, against the
#                                         fake model server and a local page (default docs/screenshots/chat)
# GRIDWREN_BINARY picks the binary (default build/gridwren).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SET=shell
case "${1:-}" in shell | tables | grid | chat) SET=$1; shift ;; esac
case $SET in
  shell) DEFAULT_OUT=docs/screenshots/shell ;;
  tables) DEFAULT_OUT=docs/screenshots ;;
  grid) DEFAULT_OUT=docs/screenshots/grid ;;
  chat) DEFAULT_OUT=docs/screenshots/chat ;;
esac
OUT=$(realpath -m "${1:-$DEFAULT_OUT}")
export GRIDWREN_BINARY=$(realpath "${GRIDWREN_BINARY:-build/gridwren}")
[ -x "$GRIDWREN_BINARY" ] || { echo "screenshots: no app at $GRIDWREN_BINARY (build it first: scripts/build.sh)" >&2; exit 1; }
NODE="$ROOT/third_party/node/bin/node"
[ -x "$NODE" ] || bash scripts/setup/node.sh
mkdir -p "$OUT"
export GW_SHOTS_OUT="$OUT" GW_SHOTS_HARNESS="$ROOT/tests/e2e/webdriver.mjs"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
XVFB=(xvfb-run -a -s "-screen 0 1600x1000x24")

if [ "$SET" = tables ]; then
  exec "${XVFB[@]}" dbus-run-session -- "$NODE" bench/workspace/screenshots.mjs "$OUT"
fi
if [ "$SET" = grid ]; then
  exec "${XVFB[@]}" dbus-run-session -- "$NODE" bench/workspace/grid_screenshots.mjs "$OUT"
fi
if [ "$SET" = chat ]; then
  # The provider key is saved as a user saves it, into a throwaway keyring.
  exec "${XVFB[@]}" dbus-run-session -- tests/facilities/with_keyring.sh "$NODE" scripts/screenshots/chat.mjs
fi

exec "${XVFB[@]}" dbus-run-session -- "$NODE" --input-type=module -e '
import { writeFileSync } from "node:fs";
import { join } from "node:path";
const webdriver = await import(process.env.GW_SHOTS_HARNESS);
const { AppSession } = webdriver;
const out = process.env.GW_SHOTS_OUT;
const handler = webdriver.appIdentity?.().bridgeHandler ?? "gridwren";
const app = await AppSession.start();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const run = async (script, args = []) => {
  const answer = await app.execute(script, args);
  if ("thrown" in answer) throw new Error(answer.thrown);
  return answer.value;
};
const host = (cmd, args = {}) => run(`return await window.webkit.messageHandlers.${handler}.postMessage(arguments[0]);`, [{ cmd, args }]);
async function waitFor(probe, what) {
  for (let i = 0; i < 150; i++) {
    if (await run(probe).catch(() => false)) return;
    await sleep(100);
  }
  throw new Error("screenshots: timed out waiting for " + what);
}
try {
  await app.waitFor("nav[aria-label=Sections]");
  const db = await host("sql.load", { db: "sqlite:gridwren_local.db" });
  const exec = (query, values) => host("sql.execute", { db, query, values });
  const now = Date.now();
  const chats = [
    ["c-1", "Top stories on Hacker News", "📰"],
    ["c-2", "Quarterly sales by region", "📊"],
    ["c-3", "Weather stations in Norway", "🌦️"],
    ["c-4", "Untitled Chat", null],
  ];
  for (const [i, [id, title, emoji]] of chats.entries())
    await exec("INSERT INTO chats (id, title, emoji, created_at, updated_at) VALUES ($1, $2, $3, $4, $4)", [id, title, emoji, now - i * 60000]);
  await exec("INSERT INTO chat_messages (id, chat_id, type, content, is_user, timestamp, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
    ["msg-1", "c-1", "text", "Visit hackernews and get the top story titles and view counts", 1, "09:41", now]);
  await exec("INSERT INTO chat_messages (id, chat_id, type, content, is_user, timestamp, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
    ["msg-2", "c-1", "text", "I collected the **30 top stories** and saved them as the table *Hacker News top stories*.", 0, "09:42", now + 1]);
  const tables = [
    ["t-1", "sales_2024.csv", ["region", "quarter", "revenue", "units"], 1250000],
    ["t-2", "weather_stations.parquet", ["station", "lat", "lon", "elevation", "name"], 18342],
    ["t-3", "Hacker News top stories", ["rank", "title", "points"], 30],
    ["t-4", "events.jsonl", ["ts", "user", "action"], 5400321],
  ];
  for (const [i, [id, name, columns, rows]] of tables.entries())
    await exec("INSERT INTO logical_tables (id, name, table_type, column_names, num_rows, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6)",
      [id, name, "local_csv", JSON.stringify(columns), rows, now - i * 3600000]);

  const shots = [];
  for (const theme of ["light", "dark"]) {
    await app.request("POST", app.s("/window/rect"), { width: 1280, height: 800 });
    await run(`localStorage.setItem("theme", arguments[0]); location.hash = "#/tables"; location.reload();`, [theme]);
    await sleep(500);
    await waitFor(`return document.documentElement.classList.contains("${theme}") && !!document.querySelector("ul[aria-label=Tables]");`, "the table list");
    for (const [width, height] of [[1280, 800], [600, 400]]) {
      await app.request("POST", app.s("/window/rect"), { width, height });
      await sleep(400);
      for (const screen of ["tables", "chats"]) {
        if (screen === "chats") {
          // In a narrow window the panel is folded away; the chat opened before stays open.
          await run(`document.querySelector("nav[aria-label=Sections] button[aria-label=Chats]").click();`);
          await waitFor(`return location.hash === "#/chats";`, "the chat screen");
          if (width >= 760) {
            await waitFor(`return !!document.querySelector("ul[aria-label=Chats] li");`, "the chat list");
            await run(`[...document.querySelectorAll("ul[aria-label=Chats] button")].find((b) => b.textContent.includes("Top stories")).click();`);
            await waitFor(`return document.querySelector("header h1")?.textContent.includes("Top stories");`, "the opened chat");
          }
        } else {
          await run(`document.querySelector("nav[aria-label=Sections] button[aria-label=Tables]").click();`);
          await waitFor(`return location.hash === "#/tables";`, "the tables workspace");
        }
        await sleep(700);
        const png = await app.request("GET", app.s("/screenshot"));
        const file = join(out, `${screen}-${theme}-${width}x${height}.png`);
        writeFileSync(file, Buffer.from(png, "base64"));
        shots.push(file);
      }
    }
  }
  console.log(shots.join("\n"));
} finally {
  await app.stop();
}
'
