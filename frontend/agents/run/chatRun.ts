// A chat request's run, bound to the chat, the run and the placeholder message
// it started with. Its progress and answer change only that message (by id),
// its tables and answer are stored under that chat id, and the screen is
// changed only while that chat is open. A stopped run changes nothing more.
import { cancelRun, progressForSteps, runBrowserAgent, runTitleGeneration } from "./agentRuns";
import { useDataStore } from "../../store/useDataStore";
import { formatMessageTime, newTableId } from "../../store/ids";
import type { ChatMessage, MessageToSave, ProviderId, TableSnapshot } from "../../store/types";
import { CANCELLED_MESSAGE, RunCancelledError } from "../loop/runAgentLoop";
import { messageOf, type ModelResolver } from "../model";
import type { WebviewCommands } from "../../host/webviews";
import type { AgentRunResult, ConversationEntry, PreviewKind } from "../types";

/** A message of the chat list with the id the screen keys it by. */
export type IdentifiedMessage = ChatMessage & { id: string };

/** What a run may change on screen. Every call names the chat it is about. */
export interface ChatSurface {
  /** The chat open on screen now, or null. */
  openChatId(): string | null;
  /** Replaces the message with this id in the open chat; a message no longer listed is left alone. */
  replaceMessage(messageId: string, message: IdentifiedMessage): void;
  appendMessage(message: IdentifiedMessage): void;
  addTable(snapshot: TableSnapshot): void;
  showPreview(kind: PreviewKind): void;
  /** Per-chat browser state; kept for any chat, open or not. */
  setBrowserUrl(chatId: string, url: string): void;
  setBrowserExists(chatId: string, exists: boolean): void;
  setTitle(title: string, emoji: string | null): void;
}

/** Where a run's records go: the local database, under the run's own chat id. */
export interface ChatRecords {
  saveMessage(chatId: string, message: MessageToSave, steps?: readonly string[]): Promise<void>;
  saveTableData(chatId: string, snapshot: TableSnapshot): Promise<void>;
  /** A null emoji keeps the chat's current one. */
  updateChatTitle(chatId: string, title: string, emoji: string | null): Promise<void>;
}

export const databaseRecords: ChatRecords = {
  saveMessage: (chatId, message, steps) => useDataStore.getState().saveMessage(chatId, message, steps),
  saveTableData: (chatId, snapshot) => useDataStore.getState().saveTableData(chatId, snapshot),
  async updateChatTitle(chatId, title, emoji) {
    const data = useDataStore.getState();
    const current = data.chats.find((c) => c.id === chatId)?.emoji ?? null;
    await data.updateChat(chatId, title, emoji ?? current);
  },
};

export interface ChatRunOptions {
  chatId: string;
  /** The placeholder assistant message the screen added for this request. */
  messageId: string;
  history: readonly ConversationEntry[];
  provider: ProviderId;
  model: string;
  surface: ChatSurface;
  records?: ChatRecords;
  resolveModel?: ModelResolver;
  webviews?: WebviewCommands;
}

export type ChatRunOutcome =
  | { kind: "completed"; result: AgentRunResult }
  | { kind: "failed"; message: string }
  | { kind: "cancelled" };

export interface ChatRun {
  runId: string;
  chatId: string;
  messageId: string;
  done: Promise<ChatRunOutcome>;
  /**
   * The run's message as it stands (the placeholder, its progress, then the answer or the error),
   * for a screen that reloads the chat while the run goes on.
   */
  current(): IdentifiedMessage;
  /** Stop: the placeholder says "Cancelled by user" and nothing of the run lands afterwards. */
  cancel(): void;
}

export const webviewLabelFor = (chatId: string) => `webview-${chatId}`;

export const UNTITLED_CHAT = "Untitled Chat";

/** A title is asked for only for the first message of a chat that still has its default title. */
export function wantsTitle(chat: { chatId: string | null; title: string; messageCount: number }): boolean {
  return chat.chatId !== null && chat.title === UNTITLED_CHAT && chat.messageCount === 1;
}

let runCounter = 0;

export function startChatRun(options: ChatRunOptions): ChatRun {
  const { chatId, messageId, provider, model, surface } = options;
  const records = options.records ?? databaseRecords;
  const runId = `run-${Date.now()}-${++runCounter}`;
  const isOpen = () => surface.openChatId() === chatId;
  let cancelled = false;

  const assistant = (fields: Partial<ChatMessage> & { content: string }, id = messageId): IdentifiedMessage => ({
    id,
    type: "text",
    isUser: false,
    timestamp: formatMessageTime(),
    provider,
    model_name: model,
    ...fields,
  });
  let latest = assistant({ content: "Processing..." });
  const show = (message: IdentifiedMessage) => {
    if (cancelled) return;
    latest = message;
    if (isOpen()) surface.replaceMessage(message.id, message);
  };

  const done = (async (): Promise<ChatRunOutcome> => {
    try {
      const result = await runBrowserAgent({
        runId,
        chatId,
        messageId,
        history: options.history,
        webviewLabel: webviewLabelFor(chatId),
        resolveModel: options.resolveModel,
        webviews: options.webviews,
        onUrl: (url) => surface.setBrowserUrl(chatId, url),
        onWebviewExists: (exists) => surface.setBrowserExists(chatId, exists),
        onPreview: (kind) => {
          if (isOpen()) surface.showPreview(kind);
        },
        onProgress: (currentStep, steps) =>
          show(
            assistant({
              type: steps.length > 0 ? "reasoning" : "text",
              content: currentStep,
              reasoningSteps: steps,
              reasoningProgress: progressForSteps(steps.length),
            }),
          ),
        async onTableSaved(table) {
          const snapshot: TableSnapshot = {
            id: newTableId(),
            name: table.name,
            columns: table.columns,
            rows: table.rows,
            createdAt: Date.now(),
            htmlContent: table.htmlContent,
          };
          if (isOpen()) surface.addTable(snapshot);
          await records.saveTableData(chatId, snapshot);
        },
      });
      if (cancelled) return { kind: "cancelled" };
      const hasSteps = result.reasoningSteps.length > 0;
      const answer = assistant({
        type: hasSteps ? "reasoning" : "text",
        content: result.finalText,
        reasoningSteps: result.reasoningSteps,
        reasoningProgress: hasSteps ? 100 : undefined,
        toolsCalled: result.toolsCalled,
      });
      show(answer);
      await records.saveMessage(
        chatId,
        {
          id: messageId,
          type: answer.type,
          content: answer.content,
          isUser: false,
          timestamp: answer.timestamp,
          reasoningProgress: hasSteps ? 100 : null,
          provider,
          modelName: model,
        },
        result.reasoningSteps,
      );
      return { kind: "completed", result };
    } catch (error) {
      if (cancelled || error instanceof RunCancelledError) return { kind: "cancelled" };
      console.error("Error generating response:", error);
      const message = messageOf(error);
      // The apology takes the placeholder's place, on screen and in the records: no "Processing..." is left behind.
      const apology = assistant({ content: `Sorry, I encountered an error while processing your request: ${message}` });
      show(apology);
      await records.saveMessage(chatId, {
        id: apology.id,
        type: "text",
        content: apology.content,
        isUser: false,
        timestamp: apology.timestamp,
        provider,
        modelName: model,
      });
      return { kind: "failed", message };
    }
  })();

  return {
    runId,
    chatId,
    messageId,
    done,
    current: () => latest,
    cancel() {
      if (cancelled) return;
      latest = assistant({ content: CANCELLED_MESSAGE });
      if (isOpen()) surface.replaceMessage(messageId, latest);
      cancelled = true;
      cancelRun(runId);
    },
  };
}

/**
 * Titles the chat the message was sent in, also when the user has moved on to
 * another chat: the open chat's title changes on screen, any other chat's record
 * is updated directly.
 */
export async function requestChatTitle(options: {
  chatId: string;
  text: string;
  surface: ChatSurface;
  records?: ChatRecords;
}): Promise<void> {
  const records = options.records ?? databaseRecords;
  try {
    const suggestion = await runTitleGeneration(options.text, "chat", 20);
    if (!suggestion) return;
    if (options.surface.openChatId() === options.chatId) options.surface.setTitle(suggestion.title, suggestion.emoji);
    else await records.updateChatTitle(options.chatId, suggestion.title, suggestion.emoji);
  } catch (error) {
    console.error("Failed to generate chat title:", error);
  }
}
