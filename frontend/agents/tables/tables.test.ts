// Extraction, verification and their tools against the fake model server.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setAgentNotifier, type Notifier } from "../notices";
import { EXTRACTION_SYSTEM_PROMPT } from "../prompts/extractionPrompt";
import { fakeModel, startFake, type FakeServer } from "../testing/fakeModels";
import type { AgentTool, ToolContext } from "../tools";
import type { ExtractedTable } from "../types";
import { extractTable } from "./extractTable";
import { tableTools } from "./tableTools";
import { verifyTable } from "./verifyTable";


let server: FakeServer;
const model = () => fakeModel(server);
const answer = (object: unknown) => server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object } }] });

beforeAll(async () => {
  server = await startFake();
});
afterAll(async () => {
  await server.close();
});
beforeEach(() => {
  server.clearRequests();
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("table extraction", () => {
  it("sends the source text under the extraction prompt and keeps it with the table", async () => {
    answer({ name: "Sales", columns: ["Product", "Units"], rows: [["iPhone 14", 1200], ["Samsung S23", 800]] });
    const text = "Product sales: iPhone 14 sold 1,200 units, Samsung S23 sold 800 units";
    const table = await extractTable(text, { resolveModel: model });
    expect(table).toEqual({ name: "Sales", columns: ["Product", "Units"], rows: [["iPhone 14", 1200], ["Samsung S23", 800]], htmlContent: text });
    const [request] = server.requests();
    expect(request.normalized!.system).toBe(EXTRACTION_SYSTEM_PROMPT);
    expect(request.normalized!.messages[0].text).toBe(`Now extract structured table data from the following message content:\n\n${text}`);
    expect(request.body.generationConfig.temperature).toBe(0.3);
  });

  it("drops rows whose cell count differs from the columns and keeps a repeated header row as data", async () => {
    answer({ name: "T", columns: ["a", "b"], rows: [["a", "b"], [1], [2, 3], [4, 5, 6], ["x", "y"]] });
    expect((await extractTable("a b\n2 3", { resolveModel: model }))?.rows).toEqual([["a", "b"], [2, 3], ["x", "y"]]);
  });

  it.each(["gemini", "openai", "groq"] as const)("accepts null cells from %s and keeps them as empty ones", async (provider) => {
    answer({ name: "Prices", columns: ["Product", "Price", "Note"], rows: [["Widget", 5, null], ["Gadget", null, ""], [null, 7, "new"]] });
    const table = await extractTable("Widget 5\nGadget\n? 7 new", { resolveModel: () => fakeModel(server, provider) });
    expect(table?.rows).toEqual([["Widget", 5, ""], ["Gadget", "", ""], ["", 7, "new"]]);
  });

  it.each([
    ["an empty name", { name: "", columns: ["a"], rows: [[1]] }],
    ["no columns and no rows", { name: "T", columns: [], rows: [] }],
    ["no rows", { name: "T", columns: ["a"], rows: [] }],
    ["only rows of the wrong width", { name: "T", columns: ["a", "b"], rows: [[1], [1, 2, 3]] }],
    ["an answer missing a field", { name: "T", columns: ["a"] }],
  ])("yields no table for %s", async (_case, object) => {
    answer(object);
    expect(await extractTable("some text", { resolveModel: model })).toBeNull();
  });

  it.each([["blank text", "  \n ", model], ["no model", "a,b", () => null]])("makes no model call with %s", async (_case, text, resolver) => {
    answer({ name: "T", columns: ["a"], rows: [[1]] });
    expect(await extractTable(text as string, { resolveModel: resolver as () => null })).toBeNull();
    expect(server.requests()).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith("No provider selected or API key available for table generation");
  });

  it("yields no table when the provider fails", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { status: 400, error: "quota" } }] });
    expect(await extractTable("a,b", { resolveModel: model })).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Error generating table:", expect.anything());
  });
});

const table: ExtractedTable = { name: "Widgets", columns: ["Product", "Price"], rows: [["Widget A", 29.99]], htmlContent: "Widget A $29.99" };
const verdict = {
  tableName: { isCorrect: true },
  columns: { missing: [], extra: [], renamed: [] },
  rows: { discrepancies: [{ rowIndex: 0, columnName: "Price", extractedValue: 29.99, correctValue: 39.99 }] },
  summary: "One price differs.",
};

describe("verification", () => {
  let shown: Array<[string, string, unknown]>;
  beforeEach(() => {
    shown = [];
    const notifier: Notifier = {
      loading: (t, o) => shown.push(["loading", t, o]),
      success: (t, o) => shown.push(["success", t, o]),
      error: (t, o) => shown.push(["error", t, o]),
      dismiss: (id) => shown.push(["dismiss", id, undefined]),
    };
    setAgentNotifier(notifier);
    return () => setAgentNotifier(null);
  });

  it("asks without a system prompt, with the table record and the markup, and returns the verdict", async () => {
    answer(verdict);
    expect(await verifyTable(table, "<td>Widget A</td><td>$39.99</td>", { resolveModel: model })).toEqual(verdict);
    const [request] = server.requests();
    expect(request.normalized!.system).toBeNull();
    const prompt = request.normalized!.messages[0].text;
    expect(prompt).toContain("```json\n" + JSON.stringify(table, null, 2) + "\n```");
    expect(prompt).toContain("```html\n<td>Widget A</td><td>$39.99</td>\n```");
    expect(prompt.endsWith("Analyze thoroughly and provide detailed verification results.")).toBe(true);
    expect(request.body.generationConfig.temperature).toBe(0.2);
    expect(shown).toEqual([
      ["loading", "Verifying table data...", { id: "table-verification", description: "Analyzing data accuracy against source" }],
      ["dismiss", "table-verification", undefined],
    ]);
  });

  it("replaces the loading notice by an error notice when the call fails", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { status: 400, error: "model refused" } }] });
    expect(await verifyTable(table, "<table></table>", { resolveModel: model })).toBeNull();
    expect(shown[1]).toEqual(["error", "Verification failed", { id: "table-verification", description: "model refused", duration: 5000 }]);
  });

  it.each([
    ["no table", null, "<p>x</p>"],
    ["blank markup", table, "  "],
  ])("makes no call and shows no notice with %s", async (_case, t, html) => {
    expect(await verifyTable(t, html, { resolveModel: model })).toBeNull();
    expect(server.requests()).toEqual([]);
    expect(shown).toEqual([]);
  });
});

describe("generate_table and verify_table_data", () => {
  function tools(source: string, overrides: Partial<ToolContext> = {}) {
    const saved: ExtractedTable[] = [];
    const previews: string[] = [];
    const ctx: ToolContext = {
      webviewLabel: "webview-x",
      webviews: {} as ToolContext["webviews"],
      onUrl: () => {},
      onWebviewExists: () => {},
      onPreview: (k) => previews.push(k),
      resolveSource: () => source,
      extractTable: (content) => extractTable(content, { resolveModel: model }),
      verifyTable: (t, html) => verifyTable(t, html, { resolveModel: model }),
      onTableSaved: (t) => void saved.push(t),
      ...overrides,
    };
    const byName: Record<string, AgentTool> = Object.fromEntries(tableTools(ctx).map((t) => [t.name, t]));
    return { generate_table: byName.generate_table, verify_table_data: byName.verify_table_data, saved, previews };
  }

  it("stores the whole table and returns its first five rows", async () => {
    const rows = Array.from({ length: 7 }, (_, i) => [`item ${i}`, i]);
    answer({ name: "Items", columns: ["Item", "N"], rows });
    const t = tools("item 0 0\n...");
    expect(await t.generate_table.run({ content_source: "evaluate_result" })).toEqual({
      success: true,
      tableName: "Items",
      rowCount: 7,
      columnCount: 2,
      columns: ["Item", "N"],
      sampleRows: rows.slice(0, 5),
      message: 'Successfully extracted table "Items" with 2 columns and 7 rows from evaluate result. Columns: [Item, N]. Table saved to database.',
    });
    expect(t.saved.map((s) => s.rows.length)).toEqual([7]);
    expect(t.previews).toEqual(["table"]);
  });

  it("still succeeds when storing the table fails", async () => {
    answer({ name: "Items", columns: ["Item"], rows: [["a"]] });
    const t = tools("a", { onTableSaved: () => Promise.reject(new Error("disk full")) });
    expect((await t.generate_table.run({ content_source: "last_tool_content" })).success).toBe(true);
    expect(console.error).toHaveBeenCalledWith("Error saving table:", expect.any(Error));
  });

  it.each([
    ["generate_table", "No content found in conversation history"],
    ["verify_table_data", "No content found in last user message"],
  ])("%s fails on an empty source without a model call", async (name, error) => {
    const t = tools("   ");
    expect(await t[name as "generate_table" | "verify_table_data"].run({ content_source: "last_user_message", htmlContent: "<p/>" })).toEqual({ success: false, error });
    expect(server.requests()).toEqual([]);
  });

  it("words a missing table for each tool", async () => {
    answer({ name: "T", columns: [], rows: [] });
    const t = tools("just words");
    expect(await t.generate_table.run({ content_source: "last_user_message" })).toEqual({
      success: false,
      error: "No table data could be extracted from the provided content",
    });
    expect(await t.verify_table_data.run({ content_source: "last_user_message", htmlContent: "<p/>" })).toEqual({
      success: false,
      error: "Could not extract table data for verification",
    });
  });

  it("verifies without storing or switching the pane, and words the verdict", async () => {
    server.setScenario({
      rules: [
        { match: { kind: "object", contains: "DATA VERIFICATION" }, reply: { object: verdict } },
        { match: { kind: "object", contains: "verification agent" }, reply: { object: verdict } },
        { match: { kind: "object" }, reply: { object: { name: "Widgets", columns: ["Product", "Price"], rows: [["Widget A", 29.99]] } } },
      ],
    });
    const t = tools("Widget A $29.99");
    const result = await t.verify_table_data.run({ content_source: "evaluate_result", htmlContent: "<td>$39.99</td>" });
    expect(result).toMatchObject({ success: true, verification: verdict, message: "Verification complete: ✗ Issues found" });
    expect(result.formattedReport).toContain("  ✗ Discrepancies found: 1");
    expect(t.saved).toEqual([]);
    expect(t.previews).toEqual([]);
  });

  it("fails when the verification call fails", async () => {
    server.setScenario({
      rules: [
        { match: { kind: "object", contains: "verification agent" }, reply: { status: 400, error: "no" } },
        { match: { kind: "object" }, reply: { object: { name: "W", columns: ["a"], rows: [["b"]] } } },
      ],
    });
    setAgentNotifier(null);
    vi.spyOn(console, "info").mockImplementation(() => {});
    expect(await tools("b").verify_table_data.run({ content_source: "evaluate_result", htmlContent: "<p>b</p>" })).toEqual({
      success: false,
      error: "Verification failed - could not analyze the table data",
    });
  });
});
