import { describe, expect, it } from "vitest";
import type { History } from "../types";
import { resolveContentSource } from "./contentSources";
import { buildHistory, MARKER } from "./history";
import { formatCallStep, formatResultStep } from "./reasoningSteps";

const evaluateSteps = (result: unknown, extra: Record<string, unknown> = {}) => [
  formatCallStep("evaluate", { script: "(() => { return 1; })()" }),
  formatResultStep({ success: true, ...extra, result }),
];

describe("stored answers re-entering the history", () => {
  it("brings back the value of a stored evaluate result under the marker", () => {
    const value = { titles: ["A", "B"], count: 2 };
    const [entry] = buildHistory([{ role: "assistant", content: "Here they are.", reasoningSteps: evaluateSteps(value) }]);
    expect(entry).toEqual({
      role: "assistant",
      content: `Here they are.\n ${MARKER} ${JSON.stringify(value, null, 2)}`,
    });
    // ...and a later request's sources resolve to that value.
    const history: History = [entry, { role: "user", content: "make a table" }];
    expect(resolveContentSource(history, "last_tool_content")).toBe(JSON.stringify(value, null, 2));
    expect(resolveContentSource(history, "evaluate_result")).toBe(JSON.stringify(value, null, 2));
  });

  it("reads only the result line, so a message that says \"Result:\" does not shift it", () => {
    const steps = evaluateSteps([1, 2], { message: "Result: see below" });
    const [entry] = buildHistory([{ role: "assistant", content: "ok", reasoningSteps: steps }]);
    expect(entry.content).toBe(`ok\n ${MARKER} [\n  1,\n  2\n]`);
  });

  it.each([
    ["value is not JSON", ["⚙️ **evaluate**", "📄 **Result**\n  ✅ Success: true\n  📊 Result: {not json"]],
    ["last step has no value", evaluateSteps(undefined)],
    ["last step is a call", [formatCallStep("goto", { url: "http://x/" })]],
    ["a message mentions Result: but no value line", ["📄 **Result**\n  ✅ Success: true\n  📝 Message: Result: 5"]],
    ["no steps", []],
  ])("copies the entry unchanged when the %s", (_case, steps) => {
    const entries = [{ role: "assistant" as const, content: "answer", reasoningSteps: steps }];
    expect(buildHistory(entries)).toEqual([{ role: "assistant", content: "answer" }]);
  });
});

describe("content sources", () => {
  const toolEntry = (toolName: string, output: any): History[number] => ({
    role: "tool",
    content: [{ type: "tool-result", toolCallId: `c-${toolName}`, toolName, output }],
  });
  const evaluated = toolEntry("evaluate", { type: "json", value: { success: true, result: [1] } });
  const read = toolEntry("get_content", { type: "json", value: { success: true, content: { text: "page" } } });

  it.each<[string, History, "last_user_message" | "last_tool_content" | "evaluate_result", string]>([
    ["user text", [{ role: "user", content: "a,b\n1,2" }], "last_user_message", "a,b\n1,2"],
    [
      "user entry with a file",
      [{ role: "user", content: [{ type: "text", text: "x" }, { type: "file", data: new Uint8Array([1]), mediaType: "image/png" }] }],
      "last_user_message",
      "",
    ],
    ["no entries", [], "evaluate_result", ""],
    ["evaluate result as indented JSON", [evaluated], "evaluate_result", JSON.stringify({ success: true, result: [1] }, null, 2)],
    ["evaluate text output unchanged", [toolEntry("evaluate", { type: "text", value: "raw" })], "evaluate_result", "raw"],
    ["evaluate_result skips a newer get_content", [evaluated, read], "evaluate_result", JSON.stringify({ success: true, result: [1] }, null, 2)],
    [
      "last_tool_content takes the newest tool result of any tool",
      [evaluated, read],
      "last_tool_content",
      JSON.stringify({ success: true, content: { text: "page" } }, null, 2),
    ],
    [
      "marker text up to a second marker, trimmed",
      [{ role: "assistant", content: `intro ${MARKER}  [1]  ${MARKER} later` }, { role: "user", content: "go" }],
      "evaluate_result",
      "[1]",
    ],
    ["last_tool_content skips a newer generate_table preview", [read, toolEntry("generate_table", { type: "json", value: { sampleRows: [] } })], "last_tool_content", JSON.stringify({ success: true, content: { text: "page" } }, null, 2)],
    ["last_tool_content skips a newer verification", [evaluated, toolEntry("verify_table_data", { type: "json", value: { success: false } })], "last_tool_content", JSON.stringify({ success: true, result: [1] }, null, 2)],
    [
      "within one turn, the newest result that counts",
      [{ role: "tool", content: [...(read.content as any[]), ...(toolEntry("generate_table", { type: "text", value: "preview" }).content as any[])] }],
      "last_tool_content",
      JSON.stringify({ success: true, content: { text: "page" } }, null, 2),
    ],
    ["only table tools so far: nothing", [toolEntry("generate_table", { type: "text", value: "preview" })], "last_tool_content", ""],
    ["a newer marker wins over an older tool result", [evaluated, { role: "assistant", content: `x ${MARKER} "m"` }], "last_tool_content", '"m"'],
  ])("%s", (_case, history, source, expected) => {
    expect(resolveContentSource(history, source)).toBe(expected);
  });
});
