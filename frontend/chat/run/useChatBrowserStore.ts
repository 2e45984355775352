// Each chat's browser view: its label, the last address the agent went to and
// whether the view exists. Chats are keyed by id, "default" before one is open.
import { create } from "zustand";

export const DEFAULT_CHAT_KEY = "default";

export interface ChatBrowser {
  label: string;
  url: string | null;
  exists: boolean;
}

export interface ChatBrowserState {
  browsers: Record<string, ChatBrowser>;
  /** The chat's view, described even before the agent first creates it. */
  browserFor(chatId: string | null): ChatBrowser;
  setUrl(chatId: string | null, url: string | null): void;
  setExists(chatId: string | null, exists: boolean): void;
  remove(chatId: string | null): void;
}

const keyOf = (chatId: string | null) => chatId ?? DEFAULT_CHAT_KEY;
const fresh = (key: string): ChatBrowser => ({ label: `webview-${key}`, url: null, exists: false });

export const useChatBrowserStore = create<ChatBrowserState>()((set, get) => {
  const update = (chatId: string | null, changes: Partial<ChatBrowser>) => {
    const key = keyOf(chatId);
    set((s) => ({ browsers: { ...s.browsers, [key]: { ...(s.browsers[key] ?? fresh(key)), ...changes } } }));
  };
  return {
    browsers: {},
    browserFor: (chatId) => get().browsers[keyOf(chatId)] ?? fresh(keyOf(chatId)),
    setUrl: (chatId, url) => update(chatId, { url }),
    setExists: (chatId, exists) => update(chatId, { exists }),
    remove(chatId) {
      const { [keyOf(chatId)]: _gone, ...rest } = get().browsers;
      set({ browsers: rest });
    },
  };
});
