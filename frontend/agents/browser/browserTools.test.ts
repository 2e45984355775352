import { beforeEach, describe, expect, it, vi } from "vitest";
import { formatResultStep } from "../loop/reasoningSteps";
import { FakeWebviews } from "../testing/fakeWebviews";
import type { ToolContext } from "../tools";
import { browserTools } from "./browserTools";

const LABEL = "webview-chat-7";
let views: FakeWebviews;
let urls: string[];
let created: boolean[];
let previews: string[];

function tools() {
  const ctx: ToolContext = {
    webviewLabel: LABEL,
    webviews: views,
    onUrl: (u) => urls.push(u),
    onWebviewExists: (f) => created.push(f),
    onPreview: (k) => previews.push(k),
    resolveSource: () => "",
    extractTable: async () => null,
    verifyTable: async () => null,
    onTableSaved: () => {},
  };
  return Object.fromEntries(browserTools(ctx).map((t) => [t.name, t]));
}

beforeEach(() => {
  views = new FakeWebviews({ "http://a.test/": { html: "<p>A</p>", text: "A", title: "Page A" } });
  urls = [];
  created = [];
  previews = [];
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

const openView = (...history: string[]) => views.views.set(LABEL, { history, at: history.length - 1 });

describe("goto", () => {
  it.each(["ftp://a.test/", "a.test", "HTTP://a.test/", "javascript:alert(1)"])("refuses %s without any host command", async (url) => {
    expect(await tools().goto.run({ url })).toEqual({ success: false, error: "URL must start with http:// or https://" });
    expect(views.calls).toEqual([]);
  });

  it("navigates an existing view without creating another", async () => {
    openView("http://a.test/");
    expect(await tools().goto.run({ url: "http://b.test/" })).toEqual({ success: true, message: "Navigated to http://b.test/" });
    expect(views.commandNames()).toEqual(["list_webviews", "goto", "webview_refused_downloads"]);
    expect(created).toEqual([]);
    expect(previews).toEqual([]);
    expect(urls).toEqual(["http://b.test/"]);
  });

  it("still navigates when the view check fails, and reports the navigation's own failure", async () => {
    views.failures.set("list_webviews", "registry busy");
    views.failures.set("goto", "Failed to navigate: Could not resolve host");
    expect(await tools().goto.run({ url: "https://a.test/" })).toEqual({ success: false, error: "Failed to navigate: Could not resolve host" });
    expect(views.commandNames()).toEqual(["list_webviews", "goto"]);
    expect(console.error).toHaveBeenCalledWith("Failed to check/create webview:", expect.any(Error));
    expect(urls).toEqual([]);
  });
});

describe("refused downloads", () => {
  it.each([
    ["goto", { url: "http://b.test/" }, { success: true, message: "Navigated to http://b.test/" }],
    ["refresh", {}, { success: true, message: "Page refreshed" }],
    ["evaluate", { script: "(() => { return 1; })()" }, { success: true, result: undefined }],
  ] as const)("%s tells the agent the page's downloads were refused, once", async (name, input, plain) => {
    openView("http://a.test/");
    views.refused.set(LABEL, ["http://a.test/report.csv", "http://a.test/evil.desktop"]);
    expect(await tools()[name].run(input)).toEqual({
      ...plain,
      refusedDownloads: ["http://a.test/report.csv", "http://a.test/evil.desktop"],
      note: "The page tried to start 2 downloads; the browser refuses downloads, so no file was saved.",
    });
    expect(await tools()[name].run(input)).toEqual(plain);
  });

  it("keeps the result when the refusals cannot be read", async () => {
    openView("http://a.test/");
    views.failures.set("webview_refused_downloads", "host busy");
    expect(await tools().refresh.run({})).toEqual({ success: true, message: "Page refreshed" });
    expect(console.warn).toHaveBeenCalledWith("Failed to read refused downloads:", expect.any(Error));
  });
});

describe("history tools", () => {
  it.each([
    ["goback", "Navigated back in history", "http://a.test/"],
    ["goforward", "Navigated forward in history", "http://b.test/"],
    ["refresh", "Page refreshed", "http://b.test/"],
  ])("%s answers its message and reports the view's actual address", async (name, message, url) => {
    openView("http://a.test/", "http://b.test/");
    if (name === "goforward") views.views.get(LABEL)!.at = 0;
    expect(await tools()[name].run({})).toEqual({ success: true, message });
    expect(urls).toEqual([url]);
  });

  it("ignores a failed address read but reports a failed step", async () => {
    openView("http://a.test/");
    views.failures.set("get_webview_url", "gone");
    expect(await tools().refresh.run({})).toEqual({ success: true, message: "Page refreshed" });
    expect(await tools().goback.run({})).toEqual({ success: true, message: "Navigated back in history" });
    views.failures.set("goback", "Failed to go back: no view");
    expect(await tools().goback.run({})).toEqual({ success: false, error: "Failed to go back: no view" });
  });
});

describe("evaluate", () => {
  const script = "(() => { return document.title; })()";

  it.each([
    ["a value", '{"success":true,"value":{"title":"Page A"}}', { success: true, result: { title: "Page A" } }],
    ["a thrown error", '{"success":false,"error":"ReferenceError: foo is not defined"}', { success: false, error: "ReferenceError: foo is not defined" }],
    ["no value", '{"success":true}', { success: true, result: undefined }],
  ])("answers %s from the page's reply", async (_case, reply, expected) => {
    openView("http://a.test/");
    views.evaluateReplies.set(script, reply);
    const result = await tools().evaluate.run({ script });
    expect(result).toEqual(expected);
    expect(urls).toEqual(["http://a.test/"]);
  });

  it("shows no result line for a script without a value", async () => {
    openView("http://a.test/");
    expect(formatResultStep(await tools().evaluate.run({ script }))).toBe("📄 **Result**\n  ✅ Success: true");
  });

  it("fails with the parser's message when the reply is not JSON", async () => {
    openView("http://a.test/");
    views.evaluateReplies.set(script, "not json");
    const result = await tools().evaluate.run({ script });
    expect(result.success).toBe(false);
    expect(result.error).toMatch(/JSON/);
  });

  it("refuses a script that is not a self-contained function call, before any host command", async () => {
    openView("http://a.test/");
    expect(await tools().evaluate.run({ script: "document.title" })).toEqual({
      success: false,
      error: "Script must be a self-contained IIFE (Immediately Invoked Function Expression). Examples: (() => { ... })(), (function() { ... })()",
    });
    expect(views.calls).toEqual([]);
  });

  it("sends the script as the model wrote it, untrimmed", async () => {
    openView("http://a.test/");
    const padded = "\n  (() => { return 1; })()  \n";
    await tools().evaluate.run({ script: padded });
    expect(views.calls[0]).toEqual(["evaluate", LABEL, padded]);
  });
});

describe("get_content", () => {
  it("returns the whole page record with the address it came from", async () => {
    openView("http://a.test/");
    expect(await tools().get_content.run({})).toEqual({
      success: true,
      content: { html: "<p>A</p>", text: "A", title: "Page A", url: "http://a.test/" },
      message: "Retrieved content from http://a.test/",
    });
  });

  it("reports the host's error when there is no view", async () => {
    expect(await tools().get_content.run({})).toEqual({ success: false, error: `Webview '${LABEL}' not found` });
  });
});
