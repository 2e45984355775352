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

/**
 * "last_user_message": the newest user entry's text ("" when it carries a file).
 * "evaluate_result": the newest evaluate result, or data a past answer brought back under the marker.
 * "last_tool_content": the same walk, but any tool's newest result counts, so that a
 * table can be made from what get_content read as well as from a script's value.
 */
export function resolveContentSource(history: History, source: ContentSource): string {
  if (source === "last_user_message") {
    for (let i = history.length - 1; i >= 0; i--) {
      const entry = history[i];
      if (entry.role === "user") return typeof entry.content === "string" ? entry.content : "";
    }
    return "";
  }
  const anyTool = source === "last_tool_content";
  for (let i = history.length - 1; i >= 0; i--) {
    const entry = history[i];
    if (entry.role === "assistant" && typeof entry.content === "string" && entry.content.includes(MARKER)) {
      return afterMarker(entry.content);
    }
    if (entry.role === "tool" && entry.content.length > 0) {
      const last = entry.content[entry.content.length - 1];
      if (last.type === "tool-result" && (anyTool || last.toolName === "evaluate")) {
        return outputText(last.output as ToolResultOutput);
      }
    }
  }
  return "";
}
