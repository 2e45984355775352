// The readable trace of a run: one markdown text per tool call and per tool
// result. The chat shows these live and stores them with the answer, and a later
// request reads a stored evaluate result back from them, so the forms are fixed.

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** JSON on one line; undefined has no JSON form and prints as "undefined". */
const compact = (value: unknown): string => JSON.stringify(value) ?? String(value);

export function formatCallStep(toolName: string, input: unknown): string {
  const head = `⚙️ **${toolName}**`;
  if (!isRecord(input)) return head;
  const fields = Object.entries(input);
  if (fields.length === 0) return head;
  const lines = fields.map(([key, value]) => `  🤖 ${key}: ${typeof value === "string" ? `"${value}"` : compact(value)}`);
  return `${head}\n${lines.join("\n")}`;
}

/** The line that carries the value a tool returned; a stored evaluate result is read back after it. */
export const RESULT_VALUE_PREFIX = "  📊 Result: ";

export function formatResultStep(result: unknown): string {
  const head = "📄 **Result**";
  if (isRecord(result) && "success" in result) {
    let text = `${head}\n  ${result.success === true ? "✅" : "❌"} Success: ${String(result.success)}`;
    if (typeof result.message === "string" ? result.message !== "" : result.message != null) {
      text += `\n  📝 Message: ${String(result.message)}`;
    }
    if (typeof result.error === "string" ? result.error !== "" : result.error != null) {
      text += `\n  ⚠️ Error: ${String(result.error)}`;
    }
    if (result.result !== undefined) text += `\n${RESULT_VALUE_PREFIX}${compact(result.result)}`;
    return text;
  }
  if (isRecord(result)) return `${head}\n  ${JSON.stringify(result, null, 2).split("\n").join("\n  ")}`;
  return `${head}\n  ${compact(result)}`;
}
