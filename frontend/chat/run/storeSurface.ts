// The chat screen's stores as a run sees them: the open chat, its list and tables.
import type { ChatSurface, IdentifiedMessage } from "../../agents";
import { useChatBrowserStore } from "./useChatBrowserStore";
import { useChatStore } from "../../store/useChatStore";
import { usePreviewStore } from "../../store/usePreviewStore";
import type { ChatMessage } from "../../store/types";

type Listed = ChatMessage & { id?: string };

export const storeSurface: ChatSurface = {
  openChatId: () => useChatStore.getState().currentChatId,
  replaceMessage(messageId: string, message: IdentifiedMessage) {
    const { messages, setMessages } = useChatStore.getState();
    if (!(messages as Listed[]).some((m) => m.id === messageId)) return;
    setMessages((messages as Listed[]).map((m) => (m.id === messageId ? message : m)));
  },
  appendMessage: (message) => useChatStore.getState().addMessage(message),
  addTable: (snapshot) => {
    useChatStore.getState().addTable(snapshot);
  },
  showPreview: (kind) => usePreviewStore.getState().setPreviewType(kind),
  setBrowserUrl: (chatId, url) => useChatBrowserStore.getState().setUrl(chatId, url),
  setBrowserExists: (chatId, exists) => useChatBrowserStore.getState().setExists(chatId, exists),
  setTitle(title, emoji) {
    const chat = useChatStore.getState();
    chat.setChatTitle(title);
    if (emoji) chat.setChatEmoji(emoji);
  },
};
