// The agents' runs: the status records they report and their notices, with the model behind the fake model server.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setDefaultModelResolver } from "../model";
import { setAgentNotifier } from "../notices";
import { fakeModel, startFake, type FakeServer } from "../testing/fakeModels";
import { FakeWebviews } from "../testing/fakeWebviews";
import { useAgentStore } from "../../store/useAgentStore";
import { runBrowserAgent, runTableExtraction, runTitleGeneration } from "./agentRuns";


let server: FakeServer;
let shown: unknown[][];
const written = new Map<string, string>();

beforeAll(async () => {
  server = await startFake();
  setDefaultModelResolver(() => fakeModel(server));
  (globalThis as { localStorage?: unknown }).localStorage = {
    getItem: (k: string) => written.get(k) ?? null,
    setItem: (k: string, v: string) => void written.set(k, v),
    removeItem: (k: string) => void written.delete(k),
  };
});
afterAll(async () => {
  setDefaultModelResolver(() => null);
  setAgentNotifier(null);
  delete (globalThis as { localStorage?: unknown }).localStorage;
  await server.close();
});
beforeEach(() => {
  server.clearRequests();
  shown = [];
  setAgentNotifier({
    loading: (...a) => shown.push(["loading", ...a]),
    success: (...a) => shown.push(["success", ...a]),
    error: (...a) => shown.push(["error", ...a]),
    dismiss: (...a) => shown.push(["dismiss", ...a]),
  });
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const agents = () => useAgentStore.getState().agents;
const runOptions = (runId: string) => ({
  runId,
  chatId: "chat-1",
  messageId: "msg-1",
  history: [{ role: "user" as const, content: "refresh five times" }],
  webviewLabel: "webview-chat-1",
  webviews: Object.assign(new FakeWebviews(), {}),
});

describe("the browser-use record", () => {
  it("moves from Thinking through the step-based progress, held at 90, to 100 on completion", async () => {
    server.setScenario({
      rules: [
        { match: { turn: 5 }, reply: { text: "Refreshed." } },
        { match: { system: "browsing" }, reply: { toolCalls: [{ name: "refresh", args: {} }] } },
      ],
    });
    const before = agents()["browser-use"];
    const seen: Array<[string, string, number]> = [[before.status, before.progress.currentStep, before.progress.progress]];
    const unsubscribe = useAgentStore.subscribe((s) => {
      const r = s.agents["browser-use"];
      const last = seen.at(-1);
      if (!last || last[0] !== r.status || last[1] !== r.progress.currentStep || last[2] !== r.progress.progress) {
        seen.push([r.status, r.progress.currentStep, r.progress.progress]);
      }
    });
    const result = await runBrowserAgent(runOptions("run-progress"));
    unsubscribe();

    expect(result.finalText).toBe("Refreshed.");
    expect(seen.slice(1)).toEqual([
      ["running", "Thinking...", 0],
      ["running", "Processing...", 20],
      ["running", "Processing...", 40],
      ["running", "Processing...", 60],
      ["running", "Processing...", 80],
      ["running", "Processing...", 90],
      ["running", "Refreshed.", 90],
      ["completed", "Refreshed.", 100],
    ]);
    expect(agents()["browser-use"]).toMatchObject({ status: "completed", result, error: null, runId: "run-progress", chatId: "chat-1", messageId: "msg-1" });
    expect(agents()["browser-use"].progress.reasoningSteps).toHaveLength(10);
    expect(shown).toEqual([
      ["loading", "Agent is working on your request...", { id: "browser-agent", description: "This may take a moment" }],
      ["success", "Agent completed your request", { id: "browser-agent", duration: 3000 }],
    ]);
    expect(useAgentStore.getState().activeRuns).toEqual({});
  });

  it("marks the error, shows it and passes the failure on", async () => {
    server.setScenario({ rules: [{ match: { system: "browsing" }, reply: { status: 400, error: "API key not valid" } }] });
    await expect(runBrowserAgent(runOptions("run-fail"))).rejects.toThrow("API key not valid");
    expect(agents()["browser-use"]).toMatchObject({ status: "error", error: "API key not valid" });
    expect(agents()["browser-use"].completedAt).toEqual(expect.any(Number));
    expect(shown.at(-1)).toEqual(["error", "Agent encountered an error", { id: "browser-agent", description: "API key not valid", duration: 5000 }]);
  });
});

describe("the extraction and title records", () => {
  it.each([
    ["a table", { name: "T", columns: ["a"], rows: [["1"]] }, "Table extracted", ["table"]],
    ["no table", { name: "T", columns: [], rows: [] }, "No table found", []],
  ])("completes with %s", async (_case, object, step, previews) => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object, delayMs: 30 } }] });
    const switched: string[] = [];
    const pending = runTableExtraction("a\n1", true, { onPreview: (k) => switched.push(k) });
    expect(agents()["text-generation"]).toMatchObject({ status: "running", progress: { currentStep: "Extracting table data...", progress: 50 } });
    await pending;
    expect(agents()["text-generation"]).toMatchObject({ status: "completed", progress: { currentStep: step, progress: 100 } });
    expect(switched).toEqual(previews);
  });

  it("does not switch the pane when asked not to", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object: { name: "T", columns: ["a"], rows: [["1"]] } } }] });
    const switched: string[] = [];
    await runTableExtraction("a\n1", false, { onPreview: (k) => switched.push(k) });
    expect(switched).toEqual([]);
  });

  it("generates a title under its record, without cutting it", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object: { title: "A title well beyond twenty characters" } } }] });
    expect(await runTitleGeneration("hello")).toEqual({ title: "A title well beyond twenty characters", emoji: null });
    expect(agents()["title-suggestion"]).toMatchObject({ status: "completed", progress: { currentStep: "Title generated", progress: 100 } });
  });
});

it("persists nothing but an empty state under agent-store", () => {
  useAgentStore.getState().resetAgent("browser-use");
  expect(JSON.parse(written.get("agent-store")!)).toEqual({ state: {}, version: 0 });
});
