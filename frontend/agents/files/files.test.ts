// File requests: how attachments are named and typed, how their bytes reach each
// provider, and the extract_table tool.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { runAgentLoop } from "../loop/runAgentLoop";
import { extractTable } from "../tables/extractTable";
import { fakeModel, startFake, type FakeProvider, type FakeServer } from "../testing/fakeModels";
import { FakeWebviews } from "../testing/fakeWebviews";
import type { ToolContext } from "../tools";
import type { ExtractedTable } from "../types";
import { attachmentName, fileRequestEntry, mediaTypeOf, toAttachment } from "./attachments";
import { extractTableTool } from "./extractTableTool";


// The first bytes of a PNG and of a PDF: enough for the request, not for a viewer.
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
const PDF = new TextEncoder().encode("%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n");
const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

let server: FakeServer;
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

describe("attachments", () => {
  it.each([
    ["/home/u/Scan.PDF", "Scan.PDF", "application/pdf", "pdf"],
    ["/home/u/shot.png", "shot.png", "image/png", "image"],
    ["/tmp/a.JPG", "a.JPG", "image/jpeg", "image"],
    ["/tmp/a.jpeg", "a.jpeg", "image/jpeg", "image"],
    ["/tmp/b.webp", "b.webp", "image/webp", "image"],
    ["/tmp/notes.txt", "notes.txt", "application/octet-stream", "image"],
    ["C:\\Users\\u\\doc.pdf", "C:\\Users\\u\\doc.pdf", "application/pdf", "pdf"],
    ["", "file", "application/octet-stream", "image"],
  ])("%s is named %s and sent as %s", (path, name, mediaType, type) => {
    expect(attachmentName(path)).toBe(name);
    expect(mediaTypeOf(path)).toBe(mediaType);
    expect(toAttachment(path)).toEqual({ path, name, type });
  });

  it("builds the user entry from the words, the file name and the bytes", () => {
    expect(fileRequestEntry("Extract table data from this pdf", toAttachment("/x/r.pdf"), PDF)).toEqual({
      role: "user",
      content: [
        { type: "text", text: "Extract table data from this pdf" },
        { type: "text", text: "Filename: r.pdf" },
        { type: "file", data: PDF, mediaType: "application/pdf" },
      ],
    });
  });
});

describe("files reaching the providers", () => {
  const summarize = (provider: FakeProvider, path: string, bytes: Uint8Array) =>
    runAgentLoop({
      history: [fileRequestEntry("Summarize this file", toAttachment(path), bytes)],
      webviewLabel: "webview-f",
      resolveModel: () => fakeModel(server, provider),
      webviews: new FakeWebviews(),
    });

  beforeEach(() => {
    server.setScenario({ rules: [{ match: { system: "specialized in analyzing uploaded files" }, reply: { text: "A short summary." } }] });
  });

  it.each([
    ["a PNG", "/t/chart.png", PNG, "image/png"],
    ["a PDF", "/t/report.pdf", PDF, "application/pdf"],
  ])("Gemini gets %s inline with its media type", async (_case, path, bytes, mediaType) => {
    expect((await summarize("gemini", path, bytes)).finalText).toBe("A short summary.");
    const [request] = server.requests({ provider: "gemini" });
    const parts = request.body.contents.at(-1).parts;
    expect(parts.slice(0, 2).map((p: { text: string }) => p.text)).toEqual(["Summarize this file", `Filename: ${path.split("/").pop()}`]);
    expect(parts[2]).toEqual({ inlineData: { mimeType: mediaType, data: base64(bytes) } });
  });

  it("OpenAI gets an image as a data URL and a PDF as a named file", async () => {
    await summarize("openai", "/t/chart.png", PNG);
    await summarize("openai", "/t/report.pdf", PDF);
    const [image, pdf] = server.requests({ provider: "openai" }).map((r) => r.body.input.at(-1).content.at(-1));
    expect(image).toMatchObject({ type: "input_image", image_url: `data:image/png;base64,${base64(PNG)}` });
    expect(pdf).toMatchObject({ type: "input_file", file_data: `data:application/pdf;base64,${base64(PDF)}` });
    expect(pdf.filename).toBeTruthy();
  });

  it("Groq takes the image, and a PDF fails before any request", async () => {
    await summarize("groq", "/t/chart.png", PNG);
    expect(server.requests({ provider: "groq" })).toHaveLength(1);
    server.clearRequests();
    await expect(summarize("groq", "/t/report.pdf", PDF)).rejects.toThrow(/pdf|file/i);
    expect(server.requests()).toEqual([]);
  });
});

describe("extract_table", () => {
  function tool(extract: (content: string) => Promise<ExtractedTable | null>) {
    const saved: ExtractedTable[] = [];
    const previews: string[] = [];
    const ctx: ToolContext = {
      webviewLabel: "webview-f",
      webviews: new FakeWebviews(),
      onUrl: () => {},
      onWebviewExists: () => {},
      onPreview: (k) => previews.push(k),
      resolveSource: () => "",
      extractTable: extract,
      verifyTable: async () => null,
      onTableSaved: (t) => void saved.push(t),
    };
    return { tool: extractTableTool(ctx), saved, previews };
  }

  it("makes one table per entry, one after another, and counts the files and tables", async () => {
    server.setScenario({
      rules: [
        { match: { kind: "object", contains: "Galaxy" }, reply: { object: { name: "Phones", columns: ["Product", "Price"], rows: [["Galaxy S23", 899]] }, delayMs: 50 } },
        { match: { kind: "object" }, reply: { object: { name: "none", columns: [], rows: [] } } },
      ],
    });
    const order: string[] = [];
    const t = tool(async (content) => {
      order.push(`start ${content}`);
      const table = await extractTable(content, { resolveModel: () => fakeModel(server) });
      order.push(`end ${content}`);
      return table;
    });
    const result = await t.tool.run({
      extracted_content_from_files: [
        { filename: "a.png", content: "Product | Price\nGalaxy S23 | $899" },
        { filename: "b.pdf", content: "The quarterly letter to shareholders." },
      ],
    });
    expect(result).toEqual({
      success: true,
      tables: [
        { success: true, tableName: "Phones", rowCount: 1, columnCount: 2, columns: ["Product", "Price"], sampleRows: [["Galaxy S23", 899]], filename: "a.png" },
        { success: false, filename: "b.pdf", error: "No table data could be extracted from the provided content" },
      ],
      message: "Processed 2 file(s). Successfully extracted 1 table(s).",
    });
    expect(order).toEqual([
      "start Product | Price\nGalaxy S23 | $899",
      "end Product | Price\nGalaxy S23 | $899",
      "start The quarterly letter to shareholders.",
      "end The quarterly letter to shareholders.",
    ]);
    expect(t.saved.map((s) => s.name)).toEqual(["Phones"]);
    expect(t.previews).toEqual(["table"]);
  });

  it("reports a failing entry with its message and fails as a whole only when no entry succeeded", async () => {
    const t = tool(async () => {
      throw new Error("model unavailable");
    });
    expect(await t.tool.run({ extracted_content_from_files: [{ filename: "x.png", content: "a" }] })).toEqual({
      success: false,
      tables: [{ success: false, filename: "x.png", error: "model unavailable" }],
      message: "Processed 1 file(s). Successfully extracted 0 table(s).",
    });
  });
});
