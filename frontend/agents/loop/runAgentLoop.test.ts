// The loop against the fake model server speaking Gemini, scripted by what each request says.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeModel, startFake, type FakeServer } from "../testing/fakeModels";
import { FakeWebviews } from "../testing/fakeWebviews";
import type { ConversationEntry, Focus } from "../types";
import { EXTRACTION_SYSTEM_PROMPT } from "../prompts/extractionPrompt";
import { runAgentLoop, MAX_TURNS, NO_MODEL_MESSAGE } from "./runAgentLoop";


const BROWSING = "specialized in browsing";
const FILE = "specialized in analyzing uploaded files";
const ask = (text: string): ConversationEntry[] => [{ role: "user", content: text }];

let server: FakeServer;
let views: FakeWebviews;

beforeAll(async () => {
  server = await startFake();
});
afterAll(async () => {
  await server.close();
});
beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  server.clearRequests();
  views = new FakeWebviews({ "http://site.test/": { text: "Hello", title: "Site" } });
});

function run(history: ConversationEntry[], extra: Partial<Parameters<typeof runAgentLoop>[0]> = {}) {
  return runAgentLoop({
    history,
    webviewLabel: "webview-chat-1",
    resolveModel: () => fakeModel(server),
    webviews: views,
    ...extra,
  });
}

const modelRequests = () => server.requests({ provider: "gemini" }).filter((r) => r.normalized?.tools.length);

describe("the turn cap", () => {
  it("stops after the tenth turn that still calls tools, with the note, after running that turn's calls", async () => {
    server.setScenario({ rules: [{ match: { system: BROWSING }, reply: { toolCalls: [{ name: "refresh", args: {} }] } }] });
    views.views.set("webview-chat-1", { history: ["http://site.test/"], at: 0 });
    const result = await run(ask("keep refreshing"));
    expect(modelRequests()).toHaveLength(MAX_TURNS);
    expect(views.commandNames().filter((n) => n === "reload")).toHaveLength(MAX_TURNS);
    expect(result.finalText).toBe("⏱️ Reached maximum iterations. The task may not be fully complete.");
    expect(result.reasoningSteps).toHaveLength(2 * MAX_TURNS);
    expect(result.toolsCalled).toEqual(["refresh"]);
  });

  it("ends normally without the note when the tenth turn calls no tool", async () => {
    server.setScenario({
      rules: [
        { match: { system: BROWSING, turn: MAX_TURNS - 1 }, reply: { text: "Finished." } },
        { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goback", args: {} }] } },
      ],
    });
    const result = await run(ask("go back a lot"));
    expect(modelRequests()).toHaveLength(MAX_TURNS);
    expect(result.finalText).toBe("Finished.");
  });
});

describe("turns", () => {
  it("keeps a turn's text in the answer and in the history next to its tool calls", async () => {
    server.setScenario({
      rules: [
        { match: { turn: 0 }, reply: { text: "Opening the site. ", toolCalls: [{ name: "goto", args: { url: "http://site.test/" } }] } },
        { match: { turn: 1, toolResult: "goto" }, reply: { text: "It says Hello." } },
      ],
    });
    const urls: string[] = [];
    const created: boolean[] = [];
    const result = await run(ask("open the site"), { onUrl: (u) => urls.push(u), onWebviewExists: (f) => created.push(f) });

    expect(result.finalText).toBe("Opening the site. It says Hello.");
    const second = modelRequests()[1].normalized!;
    const assistant = second.messages.find((m) => m.role === "assistant")!;
    expect(assistant.text).toBe("Opening the site. ");
    expect(assistant.toolCalls).toEqual([{ name: "goto", args: { url: "http://site.test/" } }]);
    expect(second.messages.at(-1)!.toolResults[0].output).toContain("Navigated to http://site.test/");
    // The view did not exist: it was created under the main window, then navigated.
    expect(views.calls.slice(0, 3)).toEqual([
      ["list_webviews"],
      [
        "create_webview",
        { label: "webview-chat-1", url: "http://site.test/", title: "webview-chat-1", parentLabel: "main", theme: "auto", waitUntil: "load" },
      ],
      ["goto", "webview-chat-1", "http://site.test/", "load"],
    ]);
    expect(urls).toEqual(["http://site.test/"]);
    expect(created).toEqual([true]);
    expect(result.reasoningSteps).toEqual([
      '⚙️ **goto**\n  🤖 url: "http://site.test/"',
      "📄 **Result**\n  ✅ Success: true\n  📝 Message: Navigated to http://site.test/",
    ]);
  });

  it("answers with the default text when the model never writes any", async () => {
    server.setScenario({
      rules: [
        { match: { turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: "http://site.test/" } }] } },
        { match: { turn: 1 }, reply: { text: "   " } },
      ],
    });
    expect((await run(ask("go"))).finalText).toBe("I've completed the requested actions.");
  });

  it("reports progress after every turn, with the focus of the newest tool", async () => {
    server.setScenario({
      rules: [
        { match: { kind: "object" }, reply: { object: { name: "T", columns: ["a"], rows: [["1"]] } } },
        { match: { turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: "http://site.test/" } }] } },
        { match: { turn: 1 }, reply: { text: "Reading. ", toolCalls: [{ name: "get_content", args: {} }, { name: "generate_table", args: { content_source: "last_user_message" } }] } },
        { match: { turn: 2 }, reply: { text: "Done." } },
      ],
    });
    const reports: Array<[string, number, Focus | null]> = [];
    const result = await run(ask("a\n1"), { onProgress: (text, steps, focus) => reports.push([text, steps.length, focus]) });
    expect(result.reasoningSteps[5]).toContain("Successfully extracted table");
    expect(reports).toEqual([
      ["Processing...", 2, "browser"],
      ["Reading.", 6, "table"],
      ["Reading. Done.", 6, "table"],
      ["Reading. Done.", 6, "table"],
    ]);
  });
});

describe("modes", () => {
  it("uses file mode with the single extract_table tool when the newest user entry carries a file", async () => {
    server.setScenario({ rules: [{ match: { system: FILE }, reply: { text: "A chart of sales." } }] });
    const history: ConversationEntry[] = [
      { role: "user", content: "earlier" },
      { role: "assistant", content: "ok" },
      {
        role: "user",
        content: [
          { type: "text", text: "Summarize this image" },
          { type: "text", text: "Filename: chart.png" },
          { type: "file", data: new Uint8Array([137, 80, 78, 71]), mediaType: "image/png" },
        ],
      },
    ];
    const result = await run(history);
    expect(result.finalText).toBe("A chart of sales.");
    const [request] = server.requests({ provider: "gemini" });
    expect(request.normalized!.tools).toEqual(["extract_table"]);
    expect(request.normalized!.messages.at(-1)!.files).toEqual([{ mediaType: "image/png" }]);
  });

  it("uses browsing mode with its eight tools in order otherwise", async () => {
    server.setScenario({ rules: [{ match: { system: BROWSING }, reply: { text: "Hi." } }] });
    await run(ask("hello"));
    expect(server.requests({ provider: "gemini" })[0].normalized!.tools).toEqual([
      "goto", "goback", "goforward", "refresh", "evaluate", "get_content", "generate_table", "verify_table_data",
    ]);
  });
});

describe("tool failures are data", () => {
  it("feeds a failing tool's error back to the model and goes on", async () => {
    server.setScenario({
      rules: [
        { match: { turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: "ftp://site.test/" } }] } },
        { match: { turn: 1, toolResult: "URL must start with http:// or https://" }, reply: { text: "That address cannot be opened." } },
      ],
    });
    const result = await run(ask("open ftp"));
    expect(result.finalText).toBe("That address cannot be opened.");
    expect(result.reasoningSteps[1]).toBe("📄 **Result**\n  ❌ Success: false\n  ⚠️ Error: URL must start with http:// or https://");
    expect(views.calls).toEqual([]);
  });

  it.each([
    ["a tool the mode does not offer", { name: "extract_table", args: { extracted_content_from_files: [] } }],
    ["an input that fails its schema", { name: "generate_table", args: { content_source: "the_moon" } }],
  ])("gives %s a failure result, so the next turn is accepted", async (_case, call) => {
    server.setScenario({
      rules: [
        { match: { turn: 0 }, reply: { toolCalls: [call] } },
        { match: { turn: 1 }, reply: { text: "Understood." } },
      ],
    });
    const result = await run(ask("try it"));
    expect(result.finalText).toBe("Understood.");
    const next = server.requests({ provider: "gemini" })[1].normalized!;
    const toolMessage = next.messages.at(-1)!;
    expect(toolMessage.role).toBe("tool");
    expect(toolMessage.toolResults).toHaveLength(1);
    expect(toolMessage.toolResults[0].name).toBe(call.name);
    expect(toolMessage.toolResults[0].output).toContain('"success":false');
    expect(result.reasoningSteps[1]).toMatch(/^📄 \*\*Result\*\*\n {2}❌ Success: false\n {2}⚠️ Error: .+/);
  });
});

describe("content sources in a run", () => {
  it("makes a table from data a stored evaluate step brought back (marker round trip)", async () => {
    server.setScenario({
      rules: [
        { match: { turn: 1, lastUser: "table please" }, reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }] } },
        { match: { kind: "object", contains: '"Ada"' }, reply: { object: { name: "People", columns: ["name", "age"], rows: [["Ada", 36]] } } },
        { match: { turn: 2, toolResult: "generate_table" }, reply: { text: "Made it." } },
      ],
    });
    const saved: unknown[] = [];
    const history: ConversationEntry[] = [
      { role: "user", content: "read the people" },
      {
        role: "assistant",
        content: "Read them.",
        reasoningSteps: ['⚙️ **evaluate**\n  🤖 script: "(() => { return 1; })()"', '📄 **Result**\n  ✅ Success: true\n  📊 Result: {"people":[{"name":"Ada","age":36}]}'],
      },
      { role: "user", content: "table please" },
    ];
    const result = await run(history, { onTableSaved: (t) => void saved.push(t) });
    expect(result.finalText).toBe("Made it.");
    expect(saved).toEqual([
      {
        name: "People",
        columns: ["name", "age"],
        rows: [["Ada", 36]],
        htmlContent: JSON.stringify({ people: [{ name: "Ada", age: 36 }] }, null, 2),
      },
    ]);
  });
});

describe("generate, then verify, from last_tool_content", () => {
  it("verifies the rows the page holds, not the preview generate_table handed back", async () => {
    const rows = Array.from({ length: 7 }, (_, i) => [`Widget ${i}`, i + 1]);
    const pageText = rows.map(([name, price]) => `${name} $${price}`).join("\n");
    views = new FakeWebviews({ "http://shop.test/": { text: pageText, html: `<pre>${pageText}</pre>`, title: "Shop" } });
    const verdict = { tableName: { isCorrect: true }, columns: { missing: [], extra: [], renamed: [] }, rows: { discrepancies: [] }, summary: "All rows match." };
    server.setScenario({
      rules: [
        { match: { kind: "object", contains: "verification agent" }, reply: { object: verdict } },
        { match: { kind: "object" }, reply: { object: { name: "Widgets", columns: ["Product", "Price"], rows } } },
        { match: { system: BROWSING, turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: "http://shop.test/" } }] } },
        { match: { system: BROWSING, turn: 1 }, reply: { toolCalls: [{ name: "get_content", args: {} }] } },
        { match: { system: BROWSING, turn: 2 }, reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }] } },
        { match: { system: BROWSING, turn: 3 }, reply: { toolCalls: [{ name: "verify_table_data", args: { content_source: "last_tool_content", htmlContent: "<pre>…</pre>" } }] } },
        { match: { system: BROWSING, turn: 4 }, reply: { text: "Checked." } },
      ],
    });
    const result = await run(ask("table of the widgets, then check it"));
    expect(result.finalText).toBe("Checked.");
    const extractions = server.requests().filter((r) => r.normalized?.system === EXTRACTION_SYSTEM_PROMPT);
    // Both extractions (the table's and the one verification re-reads) were given the page's text, all seven rows.
    expect(extractions).toHaveLength(2);
    for (const request of extractions) {
      const text = request.normalized!.messages.map((m) => m.text).join("\n");
      expect(text).toContain("Widget 6 $7");
      expect(text).not.toContain("sampleRows");
    }
    expect(result.reasoningSteps.at(-1)).toContain("Verification complete: ✓ All data accurate");
  });
});

it("fails before any request when no model resolves", async () => {
  await expect(runAgentLoop({ history: ask("x"), webviewLabel: "webview-1", resolveModel: () => null })).rejects.toThrow(NO_MODEL_MESSAGE);
  expect(server.requests()).toEqual([]);
});
