// A chat request run inside the real app for the end-to-end test, while no
// screen starts runs yet: it creates a chat, stores the user's message, runs
// the agent bound to a placeholder message and reports what the screen would
// have shown. The test bundles this module and loads it into the app's page.
import { createChatModel } from "../providers/createChatModel";
import { setDefaultModelResolver } from "../model";
import { startChatRun, type ChatSurface, type IdentifiedMessage } from "../run/chatRun";
import { useDataStore } from "../../store/useDataStore";
import { formatMessageTime, newMessageId } from "../../store/ids";
import type { TableSnapshot } from "../../store/types";

export interface InAppRunOptions {
  request: string;
  /** Where the OpenAI handle sends its requests (the test's fake model server). */
  openaiBaseUrl: string;
}

export async function runRequestInApp({ request, openaiBaseUrl }: InAppRunOptions) {
  window.__GRIDWREN_CONFIG__ = { ...(window.__GRIDWREN_CONFIG__ ?? {}), openaiBaseUrl };
  const resolver = () => createChatModel("openai", "test-key", "gpt-5-mini");
  setDefaultModelResolver(resolver);

  const data = useDataStore.getState();
  await data.initDb();
  const chatId = await data.createChat("Untitled Chat");
  if (!chatId) throw new Error(`Failed to create chat: ${useDataStore.getState().error}`);
  await data.saveMessage(chatId, { id: newMessageId(), type: "text", content: request, isUser: true, timestamp: formatMessageTime() });

  const messageId = newMessageId();
  const shown: Array<{ content: string; steps: number; progress?: number }> = [];
  const tables: TableSnapshot[] = [];
  const previews: string[] = [];
  const messages: IdentifiedMessage[] = [{ id: messageId, type: "text", content: "Processing...", isUser: false }];
  const surface: ChatSurface = {
    openChatId: () => chatId,
    replaceMessage(id, message) {
      const at = messages.findIndex((m) => m.id === id);
      if (at >= 0) messages[at] = message;
      shown.push({ content: message.content, steps: message.reasoningSteps?.length ?? 0, progress: message.reasoningProgress });
    },
    appendMessage: (message) => void messages.push(message),
    addTable: (snapshot) => void tables.push(snapshot),
    showPreview: (kind) => void previews.push(kind),
    setBrowserUrl: () => {},
    setBrowserExists: () => {},
    setTitle: () => {},
  };

  const run = startChatRun({
    chatId,
    messageId,
    history: [{ role: "user", content: request }],
    provider: "openai",
    model: "gpt-5-mini",
    surface,
    resolveModel: resolver,
  });
  const outcome = await run.done;
  return { chatId, messageId, outcome, shown, messages, tables: tables.map((t) => t.name), previews };
}
