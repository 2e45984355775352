// A mode is a system prompt and an ordered tool list. The newest user entry
// decides: a file among its content means file mode, anything else browsing.
import { browserTools } from "../browser/browserTools";
import { extractTableTool } from "../files/extractTableTool";
import { BROWSING_SYSTEM_PROMPT } from "../prompts/browsingPrompt";
import { FILE_SYSTEM_PROMPT } from "../prompts/filePrompt";
import { tableTools } from "../tables/tableTools";
import type { AgentTool, ToolContext } from "../tools";
import type { Focus, History } from "../types";
import { newestUserHasFile } from "./history";

export interface Mode {
  name: "FILE" | "BROWSER";
  systemPrompt: string;
  tools: AgentTool[];
}

export function chooseMode(history: History, ctx: ToolContext): Mode {
  if (newestUserHasFile(history)) {
    return { name: "FILE", systemPrompt: FILE_SYSTEM_PROMPT, tools: [extractTableTool(ctx)] };
  }
  return { name: "BROWSER", systemPrompt: BROWSING_SYSTEM_PROMPT, tools: [...browserTools(ctx), ...tableTools(ctx)] };
}

const TABLE_TOOLS = new Set(["generate_table", "verify_table_data", "extract_table"]);
const BROWSER_TOOLS = new Set(["goto", "goback", "goforward", "refresh", "evaluate", "get_content"]);

/** The focus after a call of `toolName`; a name of neither kind leaves it as it was. */
export function focusAfter(toolName: string, previous: Focus | null): Focus | null {
  if (TABLE_TOOLS.has(toolName)) return "table";
  if (BROWSER_TOOLS.has(toolName)) return "browser";
  return previous;
}
