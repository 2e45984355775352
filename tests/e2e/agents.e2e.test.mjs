// A browsing request answered by the fake model server, run in the real app:
// the agent drives a real WebKit view through the host's commands over a small
// site served here, stores a table, and stores the answer with its steps.
//
// No screen starts runs yet, so the test bundles the agents' in-app entry
// (frontend/agents/testing/inAppRun.ts) and loads it into the app's own page.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { AppSession } from "./webdriver.mjs";
import { bundleInAppEntry } from "./in_app_bundle.mjs";
import { startFakeModelServer } from "../support/fake-model-server/server.mjs";

const BROWSING = "specialized in browsing";
const ASYNC_SCRIPT = "(async () => { await new Promise((r) => setTimeout(r, 50)); return document.title; })()";

const PAGE = `<!doctype html><html><head><title>Shop Products</title></head><body>
<h1>Products</h1>
<table><thead><tr><th>Product</th><th>Price</th></tr></thead>
<tbody><tr><td>Widget</td><td>$5</td></tr><tr><td>Gadget</td><td>$7</td></tr></tbody></table>
</body></html>`;

function serveSite() {
  const server = http.createServer((req, res) => {
    if (req.url !== "/") return res.writeHead(404).end();
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(PAGE);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const hostCall = (cmd, args = {}) => `return await window.webkit.messageHandlers.gridwren.postMessage(${JSON.stringify({ cmd, args })});`;

describe("a browsing request in the real app", () => {
  let app;
  let models;
  let site;
  let siteUrl;
  let entry;

  before(async () => {
    entry = await bundleInAppEntry("agents/testing/inAppRun.ts", "__agentsInAppEntryModule");
    site = await serveSite();
    siteUrl = `http://127.0.0.1:${site.address().port}/`;
    models = await startFakeModelServer({
      scenario: {
        rules: [
          {
            match: { provider: "openai", kind: "object", contains: "Widget" },
            reply: { object: { name: "Products", columns: ["Product", "Price"], rows: [["Widget", 5], ["Gadget", 7]] } },
          },
          { match: { system: BROWSING, turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: siteUrl } }] } },
          { match: { system: BROWSING, turn: 1, toolResult: "goto" }, reply: { toolCalls: [{ name: "get_content", args: {} }] } },
          {
            match: { system: BROWSING, turn: 2, toolResult: "get_content" },
            reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }] },
          },
          { match: { system: BROWSING, turn: 3, toolResult: "generate_table" }, reply: { toolCalls: [{ name: "evaluate", args: { script: ASYNC_SCRIPT } }] } },
          { match: { system: BROWSING, turn: 4 }, reply: { text: "## Table Extracted: Products\n\n2 rows × 2 columns" } },
        ],
      },
    });
    process.env.GRIDWREN_OPENAI_BASE_URL = models.baseUrls.openai;
    app = await AppSession.start();
    await app.request("POST", app.s("/timeouts"), { script: 120000 });
  });

  after(async () => {
    await app?.stop();
    await models?.close();
    site?.close();
  });

  it("browses the page in the chat's view, stores the table and the answer with its steps", async () => {
    // The bundle is the automation script itself: the page's content security policy admits no script
    // from blob: or data: addresses, and the app has no test entry of its own.
    const imported = await app.execute(`${entry}\n;window.__agentsInAppEntry = __agentsInAppEntryModule; return true;`);
    assert.equal(imported.thrown, undefined, `the entry failed to load: ${imported.thrown}`);

    const loaded = await app.execute("return await window.__agentsInAppEntry.runRequestInApp(a[0]);", [
      { request: "List the products of the shop as a table", openaiBaseUrl: models.baseUrls.openai },
    ]);
    assert.equal(loaded.thrown, undefined, `the run failed in the page: ${loaded.thrown}`);
    const run = loaded.value;

    assert.equal(run.outcome.kind, "completed", JSON.stringify(run.outcome));
    const result = run.outcome.result;
    assert.equal(result.finalText, "## Table Extracted: Products\n\n2 rows × 2 columns");
    assert.deepEqual(result.toolsCalled, ["goto", "get_content", "generate_table", "evaluate"]);
    assert.equal(result.reasoningSteps.length, 8);
    assert.equal(result.reasoningSteps[1], `📄 **Result**\n  ✅ Success: true\n  📝 Message: Navigated to ${siteUrl}`);
    assert.match(result.reasoningSteps[3], /📝 Message: Retrieved content from http:\/\/127\.0\.0\.1/);
    assert.match(result.reasoningSteps[5], /Successfully extracted table "Products" with 2 columns and 2 rows from last tool content/);
    // The host settled the async script's promise: its value came back.
    assert.equal(result.reasoningSteps[7], '📄 **Result**\n  ✅ Success: true\n  📊 Result: "Shop Products"');

    // The live steps the chat showed, then the answer in place of the same message.
    assert.deepEqual(
      run.shown.map((s) => [s.steps, s.progress]),
      [[2, 20], [4, 40], [6, 60], [8, 80], [8, 80], [8, 80], [8, 100]],
    );
    assert.equal(run.messages.length, 1);
    assert.equal(run.messages[0].id, run.messageId);
    assert.deepEqual(run.tables, ["Products"]);

    // The chat's own view exists and shows the site.
    const views = await app.execute(hostCall("list_webviews"));
    const view = views.value.find((v) => v.label === `webview-${run.chatId}`);
    assert.ok(view, `no view webview-${run.chatId} in ${JSON.stringify(views.value)}`);
    assert.equal(view.url, siteUrl);
    assert.equal(view.parent_label, "main");

    // The records, read back from the database file through the SQL facility.
    const select = async (query, values) => {
      const answer = await app.execute(
        `const db = await window.webkit.messageHandlers.gridwren.postMessage({ cmd: "sql.load", args: { db: "sqlite:gridwren_local.db" } });
         return await window.webkit.messageHandlers.gridwren.postMessage({ cmd: "sql.select", args: { db, query: a[0], values: a[1] } });`,
        [query, values],
      );
      assert.equal(answer.thrown, undefined, answer.thrown);
      return answer.value;
    };
    const messages = await select("SELECT id, type, content, is_user, reasoning_progress, provider, model_name FROM chat_messages WHERE chat_id = $1 ORDER BY created_at", [run.chatId]);
    assert.equal(messages.length, 2);
    assert.deepEqual(messages[0].is_user, 1);
    assert.deepEqual(
      { ...messages[1], id: undefined },
      { id: undefined, type: "reasoning", content: result.finalText, is_user: 0, reasoning_progress: 100, provider: "openai", model_name: "gpt-5-mini" },
    );
    assert.equal(messages[1].id, run.messageId);
    const steps = await select("SELECT step_content FROM reasoning_steps WHERE message_id = $1 ORDER BY step_order", [run.messageId]);
    assert.deepEqual(steps.map((s) => s.step_content), result.reasoningSteps);
    const snapshots = await select("SELECT t.name, t.columns_json, t.rows_json, l.table_type, l.num_rows FROM tables_data t JOIN logical_tables l ON l.id = t.table_id WHERE t.chat_id = $1", [run.chatId]);
    assert.deepEqual(snapshots, [
      { name: "Products", columns_json: '["Product","Price"]', rows_json: '[["Widget",5],["Gadget",7]]', table_type: "table_data", num_rows: 2 },
    ]);

    // The extraction was given what get_content read from the real page.
    const extraction = models.requests({ provider: "openai" }).find((r) => r.normalized?.schema && JSON.stringify(r.body).includes("Widget"));
    assert.match(JSON.stringify(extraction.body), /Gadget/);
  });
});
