// Records shared by the agent loop, its tools and the screens that start runs.
import type { FilePart, ModelMessage, TextPart } from "ai";

/** A cell of an extracted table. */
export type TableCell = string | number;

/** One turn of the conversation handed to a run. */
export interface ConversationEntry {
  role: "user" | "assistant";
  /** Text, or for the newest user entry of a file request: the words, "Filename: {name}" and the file. */
  content: string | Array<TextPart | FilePart>;
  reasoningSteps?: readonly string[] | null;
}

/** The kind of the newest tool called. */
export type Focus = "browser" | "table";

export interface AgentRunResult {
  finalText: string;
  reasoningSteps: string[];
  /** Distinct tool names, in order of first call. */
  toolsCalled: string[];
}

export interface ExtractedTable {
  name: string;
  columns: string[];
  rows: TableCell[][];
  /** The source text the table was extracted from, kept to compare the table with it later. */
  htmlContent: string;
}

export interface RenamedColumnVerdict {
  extracted: string;
  shouldBe: string;
}

export interface RowDiscrepancyVerdict {
  rowIndex: number;
  columnName: string;
  extractedValue: string | number;
  correctValue: string | number;
  reason?: string;
}

export interface VerificationResult {
  tableName: { isCorrect: boolean; suggestion?: string };
  columns: { missing: string[]; extra: string[]; renamed: RenamedColumnVerdict[] };
  rows: { discrepancies: RowDiscrepancyVerdict[] };
  summary: string;
}

/** Every tool answers with an object like this and never throws. */
export type ToolResult = { success: boolean; error?: string; message?: string } & Record<string, unknown>;

/** Where generate_table and verify_table_data take their text from. */
export type ContentSource = "last_user_message" | "last_tool_content" | "evaluate_result";

export const CONTENT_SOURCES = ["last_user_message", "last_tool_content", "evaluate_result"] as const;

/** The history a run sends to the model, in the LLM client's message form. */
export type History = ModelMessage[];

/** The chat side pane's views that the tools switch to. */
export type PreviewKind = "web" | "table";
