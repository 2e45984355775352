// The text that generate_table and verify_table_data work on, looked up in the
// run's live history when the tool runs.
import type { ContentSource, History } from "../types";
import { MARKER } from "./history";

type ToolResultOutput = { type: string; value?: unknown };

function outputText(output: ToolResultOutput | undefined): string {
  if (!output) return "";
  if (output.type === "text" && typeof output.value === "string") return output.value;
  return JSON.stringify(output.value ?? output, null, 2) ?? "";
}

function afterMarker(text: string): string {
  const start = text.indexOf(MARKER) + MARKER.length;
  const end = text.indexOf(MARKER, start);
  return (end < 0 ? text.slice(start) : text.slice(start, end)).trim();
}

// The table tools' own results (a five-row preview, a verdict) are never what a
// later table tool should work on: verifying the preview would report every other row missing.
const TABLE_TOOLS = new Set(["generate_table", "verify_table_data"]);

/**
 * "last_user_message": the newest user entry's text ("" when it carries a file).
 * "evaluate_result": the newest evaluate result, or data a past answer brought back under the marker.
 * "last_tool_content": the same walk, but the newest result of any tool other than the table tools
 * counts, so that a table can be made (and then verified) from what get_content read as well as
 * from a script's value.
 */
export function resolveContentSource(history: History, source: ContentSource): string {
  if (source === "last_user_message") {
    for (let i = history.length - 1; i >= 0; i--) {
      const entry = history[i];
      if (entry.role === "user") return typeof entry.content === "string" ? entry.content : "";
    }
    return "";
  }
  const counts = (toolName: string) => (source === "last_tool_content" ? !TABLE_TOOLS.has(toolName) : toolName === "evaluate");
  for (let i = history.length - 1; i >= 0; i--) {
    const entry = history[i];
    if (entry.role === "assistant" && typeof entry.content === "string" && entry.content.includes(MARKER)) {
      return afterMarker(entry.content);
    }
    if (entry.role !== "tool") continue;
    // One entry holds a turn's results in call order: the newest is last.
    for (let j = entry.content.length - 1; j >= 0; j--) {
      const part = entry.content[j];
      if (part.type === "tool-result" && counts(part.toolName)) return outputText(part.output as ToolResultOutput);
    }
  }
  return "";
}
