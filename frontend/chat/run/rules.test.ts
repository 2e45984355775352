// The chat's pure rules: table sizes, the preview switching, follow-ups, stored file messages, history.
import { describe, expect, it } from "vitest";
import type { ChatMessage, TableSnapshot } from "../../store/types";
import { attachmentFor, fileTurn, textFileContent, textFileDisplay } from "./attachments";
import { previewAfterChange, tablesNewestFirst } from "../preview/autoPreview";
import { followUpsFor } from "../messages/followUps";
import { historyOf } from "./history";
import { withoutOrphanedProgress } from "./orphanedProgress";
import { tableSize } from "../preview/tableSize";

describe("table size", () => {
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
  ])("%s travels as %s", (name, type) => {
    const bytes = new Uint8Array([1, 2]);
    const file = attachmentFor(`/home/u/${name}`);
    expect(fileTurn("look", file, bytes)).toEqual([
      { type: "text", text: "look" },
      { type: "text", text: `Filename: ${name}` },
      { type: "file", data: bytes, mediaType: type, filename: name },
    ]);
  });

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
