// The bounded loop of model turns behind every chat request. Each turn the
// model sees the mode's system prompt, the history and the mode's tools; the
// tools it calls run at once and their results go back into the history, until
// a turn calls no tool or the turn cap is reached.
import { generateText, tool, type AssistantContent, type ToolResultPart, type ToolSet } from "ai";
import { webviews as hostWebviews, type WebviewCommands } from "../../host/webviews";
import { resolveModel, type ModelResolver } from "../model";
import { extractTable } from "../tables/extractTable";
import { verifyTable } from "../tables/verifyTable";
import type { AgentTool, ToolContext } from "../tools";
import type { AgentRunResult, ConversationEntry, ExtractedTable, Focus, History, PreviewKind, ToolResult } from "../types";
import { resolveContentSource } from "./contentSources";
import { buildHistory } from "./history";
import { chooseMode, focusAfter } from "./modes";
import { formatCallStep, formatResultStep } from "./reasoningSteps";

export const MAX_TURNS = 10;

export const NO_MODEL_MESSAGE =
  "No provider selected or API key is configured. Please select a provider and configure your API key in Settings.";
export const CANCELLED_MESSAGE = "Cancelled by user";
const CAP_NOTE = "⏱️ Reached maximum iterations. The task may not be fully complete.";
const EMPTY_ANSWER = "I've completed the requested actions.";

/** A run that was stopped; nothing it produced afterwards may be shown or stored. */
export class RunCancelledError extends Error {
  constructor() {
    super(CANCELLED_MESSAGE);
    this.name = "RunCancelledError";
  }
}

export interface AgentLoopOptions {
  /** The conversation, the newest user entry last. */
  history: readonly ConversationEntry[];
  /** The chat's browser view, "webview-{chatId}". */
  webviewLabel: string;
  onUrl?(url: string): void;
  onWebviewExists?(flag: boolean): void;
  onProgress?(currentStep: string, reasoningSteps: string[], focus: Focus | null): void;
  onTableSaved?(table: ExtractedTable): void | Promise<void>;
  onPreview?(kind: PreviewKind): void;
  /** Stops the model call, the tools' hand-overs and the loop. */
  signal?: AbortSignal;
  resolveModel?: ModelResolver;
  webviews?: WebviewCommands;
  /** Extraction as the tools run it; the agents' store passes its status-keeping wrapper. */
  extractTable?(content: string, switchPreview: boolean): Promise<ExtractedTable | null>;
}

function throwIfCancelled(signal?: AbortSignal): void {
  if (signal?.aborted) throw new RunCancelledError();
}

function toToolSet(tools: readonly AgentTool[]): ToolSet {
  return Object.fromEntries(
    tools.map((t) => [t.name, tool({ description: t.description, inputSchema: t.inputSchema, execute: (input) => t.run(input) })]),
  );
}

/** A tool result as the next turn's history carries it; absent fields of an object are dropped. */
function toOutput(result: unknown): ToolResultPart["output"] {
  if (typeof result === "string") return { type: "text", value: result };
  if (typeof result === "object" && result !== null) return { type: "json", value: JSON.parse(JSON.stringify(result)) };
  return { type: "text", value: String(result) };
}

function errorText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return fallback;
}

type Call = { toolCallId: string; toolName: string; input: unknown; invalid?: boolean; error?: unknown };

/**
 * The result of every call of a turn, in call order. Providers reject a call
 * without a result, so a call that did not run (a tool the mode does not offer,
 * an input that fails its schema) gets a failure result as data.
 */
function resultsInCallOrder(
  calls: readonly Call[],
  ran: ReadonlyArray<{ toolCallId: string; output: unknown }>,
  errors: ReadonlyArray<{ toolCallId: string; error: unknown }>,
): unknown[] {
  return calls.map((call) => {
    const done = ran.find((r) => r.toolCallId === call.toolCallId);
    if (done) return done.output;
    const failed = errors.find((e) => e.toolCallId === call.toolCallId);
    const cause = failed?.error ?? call.error;
    return { success: false, error: errorText(cause, `Tool ${call.toolName} could not be run`) } satisfies ToolResult;
  });
}

export async function runAgentLoop(options: AgentLoopOptions): Promise<AgentRunResult> {
  const { signal } = options;
  const model = await resolveModel(options.resolveModel);
  if (!model) throw new Error(NO_MODEL_MESSAGE);
  throwIfCancelled(signal);

  const history: History = buildHistory(options.history);
  const steps: string[] = [];
  const called: string[] = [];
  let focus: Focus | null = null;
  let answer = "";

  const ctx: ToolContext = {
    webviewLabel: options.webviewLabel,
    webviews: options.webviews ?? hostWebviews,
    onUrl: (url) => options.onUrl?.(url),
    onWebviewExists: (flag) => options.onWebviewExists?.(flag),
    onPreview: (kind) => options.onPreview?.(kind),
    resolveSource: (source) => resolveContentSource(history, source),
    // The table agents resolve the user's model choice anew for each call.
    extractTable: options.extractTable ?? ((content) => extractTable(content, { resolveModel: options.resolveModel, signal })),
    verifyTable: (table, html) => verifyTable(table, html, { resolveModel: options.resolveModel, signal }),
    onTableSaved: (table) => options.onTableSaved?.(table),
    signal,
  };
  const report = () => options.onProgress?.(answer.trim() || "Processing...", [...steps], focus);

  let turn = 0;
  let capped = false;
  while (turn < MAX_TURNS) {
    turn++;
    const mode = chooseMode(history, ctx);
    console.log(`Using ${mode.name} system prompt`);
    console.log(`🌐 Agentic iteration ${turn}`);
    const step = await generateText({
      model,
      instructions: mode.systemPrompt,
      messages: history,
      tools: toToolSet(mode.tools),
      toolOrder: mode.tools.map((t) => t.name),
      toolChoice: "auto",
      temperature: 0.2,
      abortSignal: signal,
    });
    throwIfCancelled(signal);

    const calls = step.toolCalls as Call[];
    const errors = step.content.filter((p) => p.type === "tool-error");
    const results = calls.length > 0 ? resultsInCallOrder(calls, step.toolResults, errors) : [];
    console.log(`📊 Iteration ${turn} result:`, {
      hasText: step.text !== "",
      toolCalls: calls.length,
      toolResults: step.toolResults.length,
    });

    for (const call of calls) {
      if (!called.includes(call.toolName)) called.push(call.toolName);
      focus = focusAfter(call.toolName, focus);
      steps.push(formatCallStep(call.toolName, call.input));
    }
    for (const result of results) steps.push(formatResultStep(result));
    answer += step.text;
    report();

    if (calls.length === 0) {
      console.log(`🏁 No more tool calls after iteration ${turn}. Task complete.`);
      break;
    }

    const parts: Exclude<AssistantContent, string> = [];
    if (step.text) parts.push({ type: "text", text: step.text });
    for (const call of calls) {
      parts.push({ type: "tool-call", toolCallId: call.toolCallId, toolName: call.toolName, input: typeof call.input === "object" && call.input !== null ? call.input : {} });
    }
    history.push({
      role: "assistant",
      content: parts.length === 1 && parts[0].type === "text" ? parts[0].text : parts,
    });
    history.push({
      role: "tool",
      content: calls.map((call, i) => ({
        type: "tool-result" as const,
        toolCallId: call.toolCallId,
        toolName: call.toolName,
        output: toOutput(results[i]),
      })),
    });
    if (turn === MAX_TURNS) capped = true;
  }

  if (capped) {
    console.log(`⏱️ Reached max iterations (${MAX_TURNS}). Stopping agentic loop.`);
    answer += `\n\n${CAP_NOTE}`;
  }
  const finalText = answer.trim() || EMPTY_ANSWER;
  options.onProgress?.(finalText, [...steps], focus);
  return { finalText, reasoningSteps: steps, toolsCalled: called };
}
