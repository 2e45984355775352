// The agents' status records and the operations that start runs under them.
// One record per agent; the "browser-use" record also names the run, chat and
// placeholder message it belongs to, so a screen shows it only for that chat.
// Nothing is kept across restarts: local storage holds an empty state.
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import { runAgentLoop, CANCELLED_MESSAGE, RunCancelledError, type AgentLoopOptions } from "../agents/loop/runAgentLoop";
import { messageOf } from "../agents/model";
import { notices } from "../agents/notices";
import { extractTable } from "../agents/tables/extractTable";
import { generateTitle, TITLE_MAX_LENGTH, type TitleKind, type TitleSuggestion } from "../agents/titles/generateTitle";
import type { AgentRunResult, ExtractedTable, Focus, PreviewKind } from "../agents/types";

export type AgentId = "browser-use" | "text-generation" | "title-suggestion";
export type AgentStatus = "idle" | "running" | "completed" | "error";

export interface AgentProgress {
  currentStep: string;
  /** 0 to 100. */
  progress: number;
  reasoningSteps?: string[];
  focus?: Focus | null;
}

export interface AgentRecord {
  status: AgentStatus;
  progress: AgentProgress;
  error: string | null;
  result: unknown;
  startedAt: number | null;
  completedAt: number | null;
  runId?: string | null;
  chatId?: string | null;
  messageId?: string | null;
}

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

export interface AgentState {
  agents: Record<AgentId, AgentRecord>;
  /** Runs still going, by run id. */
  activeRuns: Record<string, { chatId: string; messageId: string }>;
  runBrowserAgent(options: BrowserRunOptions): Promise<AgentRunResult>;
  runTableExtraction(content: string, switchPreview?: boolean, context?: ExtractionContext): Promise<ExtractedTable | null>;
  runTitleGeneration(text: string, kind?: TitleKind, maxLength?: number): Promise<TitleSuggestion | null>;
  /** Stops a run: its model call and tools are aborted and nothing of it lands afterwards. */
  cancelRun(runId: string): void;
  resetAgent(id: AgentId): void;
}

const idle = (): AgentRecord => ({
  status: "idle",
  progress: { currentStep: "", progress: 0 },
  error: null,
  result: null,
  startedAt: null,
  completedAt: null,
});

export const BROWSER_NOTICE_ID = "browser-agent";

/** Progress shown for a number of steps: 10 per step, held at 90 until the run completes. */
export const progressForSteps = (count: number) => Math.min(90, 10 * count);

const controllers = new Map<string, AbortController>();

// A full or missing local storage must never break an agent operation.
const safeStorage: StateStorage = {
  getItem: (name) => {
    try {
      return globalThis.localStorage?.getItem(name) ?? null;
    } catch {
      return null;
    }
  },
  setItem: (name, value) => {
    try {
      globalThis.localStorage?.setItem(name, value);
    } catch (error) {
      console.warn(`Failed to write ${name}:`, error);
    }
  },
  removeItem: (name) => {
    try {
      globalThis.localStorage?.removeItem(name);
    } catch {
      /* nothing kept, nothing to remove */
    }
  },
};

export const useAgentStore = create<AgentState>()(
  persist(
    (set, get) => {
      const patch = (id: AgentId, changes: Partial<AgentRecord>) =>
        set((s) => ({ agents: { ...s.agents, [id]: { ...s.agents[id], ...changes } } }));
      /** Changes the browser record only while it still belongs to this run. */
      const patchRun = (runId: string, changes: Partial<AgentRecord>) => {
        if (get().agents["browser-use"].runId === runId) patch("browser-use", changes);
      };
      const finishRun = (runId: string) => {
        controllers.delete(runId);
        set((s) => {
          const { [runId]: _done, ...rest } = s.activeRuns;
          return { activeRuns: rest };
        });
      };

      return {
        agents: { "browser-use": idle(), "text-generation": idle(), "title-suggestion": idle() },
        activeRuns: {},

        async runBrowserAgent(options) {
          const { runId, chatId, messageId } = options;
          const controller = new AbortController();
          controllers.set(runId, controller);
          const signal = controller.signal;
          set((s) => ({ activeRuns: { ...s.activeRuns, [runId]: { chatId, messageId } } }));

          notices.loading("Agent is working on your request...", {
            id: BROWSER_NOTICE_ID,
            description: "This may take a moment",
          });
          patch("browser-use", {
            ...idle(),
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
                patchRun(runId, {
                  progress: { currentStep, reasoningSteps, focus, progress: progressForSteps(reasoningSteps.length) },
                });
                options.onProgress?.(currentStep, reasoningSteps, focus);
              },
              extractTable: (content, switchPreview) =>
                get().runTableExtraction(content, switchPreview, { onPreview: live(options.onPreview), signal }),
            });
            if (signal.aborted) throw new RunCancelledError();
            const current = get().agents["browser-use"];
            patchRun(runId, {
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
            patchRun(runId, { status: "error", error: message, completedAt: Date.now() });
            notices.error("Agent encountered an error", { id: BROWSER_NOTICE_ID, description: message, duration: 5000 });
            throw error;
          } finally {
            finishRun(runId);
          }
        },

        async runTableExtraction(content, switchPreview = true, context = {}) {
          patch("text-generation", {
            status: "running",
            error: null,
            startedAt: Date.now(),
            completedAt: null,
            progress: { currentStep: "Extracting table data...", progress: 50 },
          });
          try {
            const table = await extractTable(content, { signal: context.signal });
            patch("text-generation", {
              status: "completed",
              result: table,
              completedAt: Date.now(),
              progress: { currentStep: table ? "Table extracted" : "No table found", progress: 100 },
            });
            if (table && switchPreview) context.onPreview?.("table");
            return table;
          } catch (error) {
            const cancelled = context.signal?.aborted === true;
            patch("text-generation", {
              status: cancelled ? "idle" : "error",
              error: cancelled ? CANCELLED_MESSAGE : messageOf(error),
              completedAt: Date.now(),
            });
            throw error;
          }
        },

        async runTitleGeneration(text, kind = "chat", maxLength = TITLE_MAX_LENGTH) {
          patch("title-suggestion", {
            status: "running",
            error: null,
            startedAt: Date.now(),
            completedAt: null,
            progress: { currentStep: "Generating title...", progress: 50 },
          });
          try {
            const title = await generateTitle(text, { kind, maxLength });
            patch("title-suggestion", {
              status: "completed",
              result: title,
              completedAt: Date.now(),
              progress: { currentStep: "Title generated", progress: 100 },
            });
            return title;
          } catch (error) {
            console.error("Title generation error:", error);
            patch("title-suggestion", { status: "error", error: messageOf(error), completedAt: Date.now() });
            return null;
          }
        },

        cancelRun(runId) {
          const controller = controllers.get(runId);
          if (!controller || controller.signal.aborted) return;
          controller.abort(new RunCancelledError());
          patchRun(runId, { status: "idle", error: CANCELLED_MESSAGE, completedAt: Date.now() });
          if (get().agents["browser-use"].runId === runId) notices.dismiss(BROWSER_NOTICE_ID);
        },

        resetAgent: (id) => patch(id, idle()),
      };
    },
    {
      name: "agent-store",
      storage: createJSONStorage(() => safeStorage),
      partialize: () => ({}),
    },
  ),
);
