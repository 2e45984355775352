// Copy and Save of a chat table through the host: the same CSV, the offered path, and a cancelled save writing nothing.
import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: Array<[string, unknown]> = [];
let saveAnswer: string | null = null;
vi.mock("../../host/clipboard", () => ({ clipboard: { writeText: async (text: string) => void calls.push(["clipboard", text]) } }));
vi.mock("../../host/paths", () => ({ paths: { resolveDirectory: async (_dir: string, name: string) => `/home/ann/Downloads/${name}` } }));
vi.mock("../../host/dialogs", () => ({ dialogs: { save: async (options: unknown) => (calls.push(["save dialog", options]), saveAnswer) } }));
vi.mock("../../host/files", () => ({ files: { writeText: async (path: string, data: string) => void calls.push(["write", { path, data }]) } }));

const { copyTable, saveTable } = await import("./previewTableActions");

const TABLE = { id: "table-1", name: "Top 5: \"Stories\"/HN", columns: ["Title", "Points"], rows: [["A, B", 10], ['Say "hi"', null]], createdAt: 1 };
const CSV = '"Title","Points"\n"A, B","10"\n"Say ""hi""",""';

beforeEach(() => {
  calls.length = 0;
  saveAnswer = null;
});

describe("chat table actions", () => {
  it("copies the table as CSV", async () => {
    await copyTable(TABLE);
    expect(calls).toEqual([["clipboard", CSV]]);
  });

  it("offers a safe name in the downloads folder and writes the same CSV to the chosen path", async () => {
    saveAnswer = "/home/ann/Documents/stories.csv";
    expect(await saveTable(TABLE)).toBe("/home/ann/Documents/stories.csv");
    expect(calls).toEqual([
      ["save dialog", { defaultPath: "/home/ann/Downloads/top_5___stories__hn.csv", filters: [{ name: "CSV", extensions: ["csv"] }] }],
      ["write", { path: "/home/ann/Documents/stories.csv", data: CSV }],
    ]);
  });

  it("writes nothing when the dialog is cancelled", async () => {
    expect(await saveTable(TABLE)).toBeNull();
    expect(calls.map(([what]) => what)).toEqual(["save dialog"]);
  });
});
