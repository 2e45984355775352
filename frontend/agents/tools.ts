// What every tool of the loop is: a name, a description and an input schema
// that the model sees, and an operation that answers with a result object and
// never throws.
import type { z } from "zod";
import type { WebviewCommands } from "../host/webviews";
import type { ContentSource, ExtractedTable, PreviewKind, ToolResult, VerificationResult } from "./types";

export interface AgentTool<Input = any> {
  name: string;
  description: string;
  inputSchema: z.ZodType<Input>;
  run(input: Input): Promise<ToolResult>;
}

/** The run's hooks and services, bound once per run for one chat's view. */
export interface ToolContext {
  webviewLabel: string;
  webviews: WebviewCommands;
  onUrl(url: string): void;
  onWebviewExists(flag: boolean): void;
  /** Switches the chat's side pane; the chat screen ignores it while another chat is open. */
  onPreview(kind: PreviewKind): void;
  resolveSource(source: ContentSource): string;
  /** Extraction under the agents' "text-generation" record. */
  extractTable(content: string, switchPreview: boolean): Promise<ExtractedTable | null>;
  verifyTable(table: ExtractedTable, html: string): Promise<VerificationResult | null>;
  onTableSaved(table: ExtractedTable): void | Promise<void>;
  /** Set when the run was stopped: nothing may be handed over or stored after that. */
  signal?: AbortSignal;
}

export const failure = (error: string): ToolResult => ({ success: false, error });

export const SAMPLE_ROW_COUNT = 5;

/** Hands a table over for storage; a failure there is logged and does not change the tool's answer. */
export async function saveTable(ctx: ToolContext, table: ExtractedTable): Promise<void> {
  if (ctx.signal?.aborted) return;
  try {
    await ctx.onTableSaved(table);
  } catch (error) {
    console.error("Error saving table:", error);
  }
}
