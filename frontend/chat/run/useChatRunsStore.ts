// Which chats have a request in flight, and the run to stop for each. Kept
// outside the screen, so a run that goes on while the user is elsewhere still
// shows as running (and can be stopped) on return.
import { create } from "zustand";
import type { ChatRun } from "../../agents";
import { DEFAULT_CHAT_KEY } from "./useChatBrowserStore";

export interface ChatRunsState {
  /** By chat id ("default" before a chat exists); run is absent while the request is being prepared. */
  busy: Record<string, { run?: ChatRun }>;
  begin(chatId: string | null): void;
  attach(chatId: string, run: ChatRun): void;
  /** Clears a chat's entry; with `run`, only when that run is still the chat's current one. */
  finish(chatId: string | null, run?: ChatRun): void;
  /** Moves the entry made before the chat had an id to its new id. */
  rekey(from: string | null, to: string): void;
}

const keyOf = (chatId: string | null) => chatId ?? DEFAULT_CHAT_KEY;

export const useChatRunsStore = create<ChatRunsState>()((set, get) => ({
  busy: {},
  begin: (chatId) => set((s) => ({ busy: { ...s.busy, [keyOf(chatId)]: {} } })),
  attach: (chatId, run) => set((s) => ({ busy: { ...s.busy, [chatId]: { run } } })),
  finish(chatId, run) {
    const key = keyOf(chatId);
    const entry = get().busy[key];
    if (!entry || (run && entry.run !== run)) return;
    const { [key]: _done, ...rest } = get().busy;
    set({ busy: rest });
  },
  rekey(from, to) {
    const key = keyOf(from);
    const entry = get().busy[key];
    if (!entry || key === to) return;
    const { [key]: _moved, ...rest } = get().busy;
    set({ busy: { ...rest, [to]: entry } });
  },
}));

export function useIsProcessing(chatId: string | null): boolean {
  return useChatRunsStore((s) => keyOf(chatId) in s.busy);
}
