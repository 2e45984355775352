// The chat's pure rules: CSV text and file names, the preview switching, follow-ups, stored file messages, history.
import { describe, expect, it } from "vitest";
import type { ChatMessage, TableSnapshot } from "../store/types";
import { attachmentFor, mediaTypeFor, textFileContent, textFileDisplay } from "./attachments";
import { previewAfterChange, tablesNewestFirst } from "./autoPreview";
import { csvFileName, tableSize, tableToCsv } from "./csv";
import { followUpsFor } from "./followUps";
import { historyOf } from "./history";
import { withoutOrphanedProgress } from "./orphanedProgress";

describe("CSV for Copy and Save", () => {
  it("quotes every field, header included, doubles inner quotes and writes nulls as empty", () => {
    const csv = tableToCsv(['Name "full"', "a,b", "n"], [["Ann \"A\"", "x,y", 3], ["line\nbreak", null, true]]);
    expect(csv).toBe('"Name ""full""","a,b","n"\n"Ann ""A""","x,y","3"\n"line\nbreak","","true"');
  });

  it("pads short rows to the header", () => {
    expect(tableToCsv(["a", "b"], [["1"]])).toBe('"a","b"\n"1",""');
  });

  it.each([
    ["Top Stories", "top_stories.csv"],
    ["../../etc/passwd", "______etc_passwd.csv"],
    ["a\\b/c", "a_b_c.csv"],
    ["Prix (€)", "prix____.csv"],
    ["", "table.csv"],
  ])("file name for %j is %j", (name, expected) => {
    expect(csvFileName(name)).toBe(expected);
    expect(csvFileName(name)).not.toMatch(/[\\/]/);
  });

  it.each([
    [1, 1, "1 row × 1 column"],
    [12, 3, "12 rows × 3 columns"],
    [0, 2, "0 rows × 2 columns"],
  ])("size of %i rows and %i columns", (rows, columns, text) => expect(tableSize(rows, columns)).toBe(text));
});

const table = (id: string, createdAt: number): TableSnapshot => ({ id, name: id, columns: ["a"], rows: [], createdAt });
const user: ChatMessage = { type: "text", content: "hi", isUser: true };
const bot: ChatMessage = { type: "text", content: "hello", isUser: false };

describe("preview switching", () => {
  it.each([
    ["no user message yet", [bot], [], 0, { previewType: "tips", selectedTableId: null }],
    ["user messages but no tables", [bot, user], [], 0, { selectedTableId: null }],
    ["a new table", [bot, user], [table("t1", 1), table("t2", 2)], 1, { previewType: "table", selectedTableId: "t2" }],
    ["no new table", [bot, user], [table("t1", 1)], 1, {}],
  ] as const)("%s", (_case, messages, tables, previousTableCount, expected) => {
    expect(previewAfterChange({ messages, tables, previousTableCount })).toEqual(expected);
  });

  it("lists tables newest first, later entries first on equal times", () => {
    expect(tablesNewestFirst([table("a", 1), table("b", 3), table("c", 3)]).map((t) => t.id)).toEqual(["c", "b", "a"]);
  });
});

describe("follow-ups", () => {
  it.each([
    [["evaluate"], ["generate-table"]],
    [["evaluate", "generate_table"], ["analyze-with-sql"]],
    [["extract_table"], ["analyze-with-sql"]],
    [["goto"], []],
    [undefined, []],
  ])("tools %j offer %j", (tools, expected) => expect(followUpsFor(tools)).toEqual(expected));
});

describe("messages with a file", () => {
  it("round-trips the stored form into the text and a numbered file line", () => {
    const file = attachmentFor("/tmp/scans/Invoice.PDF");
    expect(file).toEqual({ path: "/tmp/scans/Invoice.PDF", name: "Invoice.PDF", type: "pdf" });
    expect(textFileDisplay(textFileContent("Summarize this pdf", file))).toBe("Summarize this pdf\n1. Invoice.PDF");
    expect(textFileDisplay("{not json")).toBe("{not json");
    expect(textFileDisplay('{"other":1}')).toBe('{"other":1}');
  });

  it.each([
    ["a.pdf", "application/pdf"],
    ["a.PNG", "image/png"],
    ["a.jpeg", "image/jpeg"],
    ["a.webp", "image/webp"],
    ["a.gif", "application/octet-stream"],
  ])("%s travels as %s", (name, type) => expect(mediaTypeFor(name)).toBe(type));

  it("history keeps texts with content and reasoning with steps, in order, and drops file messages", () => {
    const messages: ChatMessage[] = [
      bot,
      { type: "text_file", content: textFileContent("read it", attachmentFor("/a.png")), isUser: true },
      { type: "reasoning", content: "answer", isUser: false, reasoningSteps: ["step"] },
      { type: "reasoning", content: "no steps", isUser: false, reasoningSteps: [] },
      { type: "text", content: "   ", isUser: true },
      user,
    ];
    expect(historyOf(messages).map((e) => [e.role, e.content])).toEqual([
      ["assistant", "hello"],
      ["assistant", "answer"],
      ["user", "hi"],
    ]);
  });
});

describe("progress messages left by a run that ended with the app", () => {
  const placeholder = { id: "msg-1", type: "text", content: "Processing...", isUser: false } as ChatMessage;
  const progress = { id: "msg-2", type: "reasoning", content: "Thinking...", isUser: false, reasoningProgress: 40, reasoningSteps: ["s"] } as ChatMessage;
  const answer = { id: "msg-3", type: "reasoning", content: "Done", isUser: false, reasoningProgress: 100, reasoningSteps: ["s"] } as ChatMessage;
  const stored = { type: "text", content: "Processing...", isUser: false } as ChatMessage;

  it.each([
    ["a placeholder", [user, placeholder], false, [user]],
    ["a progress message", [user, progress], false, [user]],
    ["a placeholder while its run is active", [user, placeholder], true, [user, placeholder]],
    ["a finished answer", [user, answer], false, [user, answer]],
    ["a message from the database (no id)", [user, stored], false, [user, stored]],
    ["an empty list", [], false, []],
  ] as const)("%s", (_case, messages, active, expected) => {
    expect(withoutOrphanedProgress(messages, active)).toEqual(expected);
  });
});
