// The agents' status records, one per agent; the "browser-use" record also names the run, chat and placeholder
// message it belongs to, so a screen shows it only for that chat. The runs that change them are started by the
// agents (agents/run/agentRuns.ts); this store only holds what they report.
// Nothing is kept across restarts: local storage holds an empty state.
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";

export type AgentId = "browser-use" | "text-generation" | "title-suggestion";
export type AgentStatus = "idle" | "running" | "completed" | "error";

export interface AgentProgress {
  currentStep: string;
  /** 0 to 100. */
  progress: number;
  reasoningSteps?: string[];
  /** Where the run is looking: the browser view or the table. */
  focus?: "browser" | "table" | null;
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

export interface AgentState {
  agents: Record<AgentId, AgentRecord>;
  /** Runs still going, by run id. */
  activeRuns: Record<string, { chatId: string; messageId: string }>;
  patchAgent(id: AgentId, changes: Partial<AgentRecord>): void;
  /** Changes the browser record only while it still belongs to this run. */
  patchRun(runId: string, changes: Partial<AgentRecord>): void;
  addActiveRun(runId: string, run: { chatId: string; messageId: string }): void;
  removeActiveRun(runId: string): void;
  resetAgent(id: AgentId): void;
}

export const idleAgent = (): AgentRecord => ({
  status: "idle",
  progress: { currentStep: "", progress: 0 },
  error: null,
  result: null,
  startedAt: null,
  completedAt: null,
});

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
      const patchAgent = (id: AgentId, changes: Partial<AgentRecord>) =>
        set((s) => ({ agents: { ...s.agents, [id]: { ...s.agents[id], ...changes } } }));
      return {
        agents: { "browser-use": idleAgent(), "text-generation": idleAgent(), "title-suggestion": idleAgent() },
        activeRuns: {},
        patchAgent,
        patchRun(runId, changes) {
          if (get().agents["browser-use"].runId === runId) patchAgent("browser-use", changes);
        },
        addActiveRun: (runId, run) => set((s) => ({ activeRuns: { ...s.activeRuns, [runId]: run } })),
        removeActiveRun: (runId) =>
          set((s) => {
            const { [runId]: _done, ...rest } = s.activeRuns;
            return { activeRuns: rest };
          }),
        resetAgent: (id) => patchAgent(id, idleAgent()),
      };
    },
    {
      name: "agent-store",
      storage: createJSONStorage(() => safeStorage),
      partialize: () => ({}),
    },
  ),
);
