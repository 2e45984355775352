// The agents' runs as the chat starts them: each reports its status to the agent store and its notices to the
// user, and a browser run can be stopped by its id.
import { useAgentStore, idleAgent } from "../../store/useAgentStore";
import { runAgentLoop, CANCELLED_MESSAGE, RunCancelledError, type AgentLoopOptions } from "../loop/runAgentLoop";
import { messageOf } from "../model";
import { notices } from "../notices";
import { extractTable } from "../tables/extractTable";
import { generateTitle, TITLE_MAX_LENGTH, type TitleKind, type TitleSuggestion } from "../titles/generateTitle";
import type { AgentRunResult, ExtractedTable, PreviewKind } from "../types";

export const BROWSER_NOTICE_ID = "browser-agent";

/** Progress shown for a number of steps: 10 per step, held at 90 until the run completes. */
export const progressForSteps = (count: number) => Math.min(90, 10 * count);

/** A browser run as the chat screen starts it: bound to one chat and one placeholder message. */
export interface BrowserRunOptions extends Omit<AgentLoopOptions, "signal" | "extractTable"> {
  runId: string;
  chatId: string;
  messageId: string;
}

export interface ExtractionContext {
  onPreview?(kind: PreviewKind): void;
  signal?: AbortSignal;
}

const controllers = new Map<string, AbortController>();
const agentStore = () => useAgentStore.getState();

function finishRun(runId: string): void {
  controllers.delete(runId);
  agentStore().removeActiveRun(runId);
}

export async function runBrowserAgent(options: BrowserRunOptions): Promise<AgentRunResult> {
  const { runId, chatId, messageId } = options;
  const controller = new AbortController();
  controllers.set(runId, controller);
  const signal = controller.signal;
  agentStore().addActiveRun(runId, { chatId, messageId });

  notices.loading("Agent is working on your request...", {
    id: BROWSER_NOTICE_ID,
    description: "This may take a moment",
  });
  agentStore().patchAgent("browser-use", {
    ...idleAgent(),
    status: "running",
    startedAt: Date.now(),
    progress: { currentStep: "Thinking...", progress: 0, reasoningSteps: [], focus: null },
    runId,
    chatId,
    messageId,
  });

  // Nothing a stopped run reports may reach the screen or the store.
  const live = <A extends unknown[]>(fn?: (...args: A) => void) =>
    fn ? (...args: A) => (signal.aborted ? undefined : fn(...args)) : undefined;

  try {
    const result = await runAgentLoop({
      ...options,
      signal,
      onUrl: live(options.onUrl),
      onWebviewExists: live(options.onWebviewExists),
      onPreview: live(options.onPreview),
      onTableSaved: (table) => (signal.aborted ? undefined : options.onTableSaved?.(table)),
      onProgress: (currentStep, reasoningSteps, focus) => {
        if (signal.aborted) return;
        agentStore().patchRun(runId, {
          progress: { currentStep, reasoningSteps, focus, progress: progressForSteps(reasoningSteps.length) },
        });
        options.onProgress?.(currentStep, reasoningSteps, focus);
      },
      extractTable: (content, switchPreview) =>
        runTableExtraction(content, switchPreview, { onPreview: live(options.onPreview), signal }),
    });
    if (signal.aborted) throw new RunCancelledError();
    const current = agentStore().agents["browser-use"];
    agentStore().patchRun(runId, {
      status: "completed",
      result,
      completedAt: Date.now(),
      progress: { ...current.progress, progress: 100 },
    });
    notices.success("Agent completed your request", { id: BROWSER_NOTICE_ID, duration: 3000 });
    return result;
  } catch (error) {
    if (signal.aborted) throw error instanceof RunCancelledError ? error : new RunCancelledError();
    const message = messageOf(error);
    agentStore().patchRun(runId, { status: "error", error: message, completedAt: Date.now() });
    notices.error("Agent encountered an error", { id: BROWSER_NOTICE_ID, description: message, duration: 5000 });
    throw error;
  } finally {
    finishRun(runId);
  }
}

export async function runTableExtraction(
  content: string,
  switchPreview = true,
  context: ExtractionContext = {},
): Promise<ExtractedTable | null> {
  agentStore().patchAgent("text-generation", {
    status: "running",
    error: null,
    startedAt: Date.now(),
    completedAt: null,
    progress: { currentStep: "Extracting table data...", progress: 50 },
  });
  try {
    const table = await extractTable(content, { signal: context.signal });
    agentStore().patchAgent("text-generation", {
      status: "completed",
      result: table,
      completedAt: Date.now(),
      progress: { currentStep: table ? "Table extracted" : "No table found", progress: 100 },
    });
    if (table && switchPreview) context.onPreview?.("table");
    return table;
  } catch (error) {
    const cancelled = context.signal?.aborted === true;
    agentStore().patchAgent("text-generation", {
      status: cancelled ? "idle" : "error",
      error: cancelled ? CANCELLED_MESSAGE : messageOf(error),
      completedAt: Date.now(),
    });
    throw error;
  }
}

export async function runTitleGeneration(
  text: string,
  kind: TitleKind = "chat",
  maxLength = TITLE_MAX_LENGTH,
): Promise<TitleSuggestion | null> {
  agentStore().patchAgent("title-suggestion", {
    status: "running",
    error: null,
    startedAt: Date.now(),
    completedAt: null,
    progress: { currentStep: "Generating title...", progress: 50 },
  });
  try {
    const title = await generateTitle(text, { kind, maxLength });
    agentStore().patchAgent("title-suggestion", {
      status: "completed",
      result: title,
      completedAt: Date.now(),
      progress: { currentStep: "Title generated", progress: 100 },
    });
    return title;
  } catch (error) {
    console.error("Title generation error:", error);
    agentStore().patchAgent("title-suggestion", { status: "error", error: messageOf(error), completedAt: Date.now() });
    return null;
  }
}

/** Stops a run: its model call and tools are aborted and nothing of it lands afterwards. */
export function cancelRun(runId: string): void {
  const controller = controllers.get(runId);
  if (!controller || controller.signal.aborted) return;
  controller.abort(new RunCancelledError());
  agentStore().patchRun(runId, { status: "idle", error: CANCELLED_MESSAGE, completedAt: Date.now() });
  if (agentStore().agents["browser-use"].runId === runId) notices.dismiss(BROWSER_NOTICE_ID);
}

