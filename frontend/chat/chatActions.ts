// What the sidebar and the shortcuts do to chats.
import { toast } from "sonner";
import { errorMessage } from "../store/errors";
import { rowsToMessages, rowToSnapshot } from "../store/conversions";
import { useChatStore, UNTITLED_CHAT } from "../store/useChatStore";
import { useDataStore } from "../store/useDataStore";
import { useDBStore } from "../store/useDBStore";
import { useChatRunsStore } from "./run/useChatRunsStore";
import { withRunMessage } from "./run/runMessage";

export type Navigate = (path: string) => void;

/** Ctrl+N on the chat screen: a fresh chat record, made current. */
export async function createNewChat(): Promise<string | null> {
  useChatStore.getState().resetChat();
  const id = await useDataStore.getState().createChat(UNTITLED_CHAT);
  if (!id) {
    toast.error("Failed to create new chat");
    return null;
  }
  useChatStore.getState().setCurrentChatId(id);
  return id;
}

/** "New Chat": an empty chat that is only stored once its first message is sent. */
export function startNewChat(navigate: Navigate): void {
  useChatStore.getState().resetChat();
  useChatStore.getState().setCurrentChatId(null);
  navigate("/chats");
}

export interface OpenChatArgs {
  id: string;
  pathname: string;
  navigate: Navigate;
}

export async function openChat({ id, pathname, navigate }: OpenChatArgs): Promise<void> {
  try {
    console.log("Loading chat:", id);
    if (!useDBStore.getState().isInitialized) {
      console.log("Database not initialized, initializing...");
      await useDBStore.getState().init();
    }
    // Taken before the records are read: a run that ends meanwhile has stored its answer, or still hands it over here.
    const running = useChatRunsStore.getState().busy[id]?.run ?? null;
    const chat = await useDataStore.getState().loadChat(id);
    if (!chat) {
      console.log("Chat not found:", id);
      toast.error(`Chat not found: ${id}`);
      return;
    }
    const messages = withRunMessage(rowsToMessages(chat.messages, chat.reasoningSteps), running);
    const tables = chat.tables.map(rowToSnapshot);
    console.log("Chat data loaded:", { messages: messages.length, tables: tables.length });
    useChatStore.getState().loadChat({ id, title: chat.title, emoji: chat.emoji, messages, tables });
    console.log("Chat store updated");
    if (pathname !== "/chats") navigate("/chats");
  } catch (error) {
    console.error("Failed to load chat:", error);
    toast.error(`Failed to load chat: ${errorMessage(error)}`);
  }
}

export async function deleteChat(id: string): Promise<void> {
  await useDataStore.getState().deleteChat(id);
  if (useChatStore.getState().currentChatId === id) useChatStore.getState().resetChat();
}
