// The conversation handed to a run, turned into the history the model sees.
import type { ConversationEntry, History } from "../types";
import { RESULT_VALUE_PREFIX } from "./reasoningSteps";

/** Introduces data that a past page script returned, appended to the answer that reported it. */
export const MARKER = "Extracted Data from Last Tool Result:";

/**
 * The value of the last step's "📊 Result: " line, when that step is an evaluate
 * result whose value is JSON. Only the line's own text is read (the value runs
 * to the end of the step), so a message or error that mentions "Result:" cannot
 * shift it; anything that does not parse leaves the entry as it was.
 */
export function storedEvaluateValue(steps: readonly string[] | null | undefined): { value: unknown } | null {
  if (!steps || steps.length === 0) return null;
  const last = steps[steps.length - 1];
  const at = last.indexOf(`\n${RESULT_VALUE_PREFIX}`);
  if (at < 0) return null;
  const text = last.slice(at + 1 + RESULT_VALUE_PREFIX.length).trim();
  if (text === "") return null;
  try {
    return { value: JSON.parse(text) };
  } catch {
    return null;
  }
}

export function buildHistory(entries: readonly ConversationEntry[]): History {
  return entries.map((entry): History[number] => {
    let content = entry.content;
    if (typeof content === "string") {
      const stored = storedEvaluateValue(entry.reasoningSteps);
      if (stored) content = `${content}\n ${MARKER} ${JSON.stringify(stored.value, null, 2)}`;
    }
    if (entry.role === "user") return { role: "user", content };
    // An assistant turn carries text only; a stray part list is reduced to its text.
    return { role: "assistant", content: typeof content === "string" ? content : textOf(content) };
  });
}

function textOf(parts: ReadonlyArray<{ type: string; text?: string }>): string {
  return parts
    .filter((p) => p.type === "text")
    .map((p) => p.text ?? "")
    .join("\n");
}

/** The newest user entry decides the mode: a file part among its content means a file request. */
export function newestUserHasFile(history: History): boolean {
  for (let i = history.length - 1; i >= 0; i--) {
    const entry = history[i];
    if (entry.role !== "user") continue;
    return Array.isArray(entry.content) && entry.content.some((p) => p.type === "file" || p.type === "image");
  }
  return false;
}
