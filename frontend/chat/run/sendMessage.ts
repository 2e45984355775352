// Sending a message: the user's message is shown and stored first, then the
// provider is checked, the title asked for, and the run started, bound to its
// chat and its "Processing..." placeholder.
import { toast } from "sonner";
import {
  messageOf,
  requestChatTitle,
  resolveActiveModel,
  startChatRun,
  type ActiveModel,
  type ChatRecords,
  type ChatRun,
  type ChatSurface,
  type ModelResolver,
} from "../../agents";
import type { WebviewCommands } from "../../host/webviews";
import { formatMessageTime, newMessageId } from "../../store/ids";
import type { ProviderId } from "../../store/credentials/providers";
import { useProviderStore } from "../../store/credentials/useProviderStore";
import { credentialsRestored } from "../../store/credentials/restore";
import { useChatStore, UNTITLED_CHAT } from "../../store/useChatStore";
import { useDataStore } from "../../store/useDataStore";
import type { ChatMessage } from "../../store/types";
import { fileTurn, textFileContent, type Attachment } from "./attachments";
import { historyOf } from "./history";
import { storeSurface } from "./storeSurface";
import { useChatRunsStore } from "./useChatRunsStore";

export interface ErrorNotice {
  description: string;
  action?: { label: string; onClick(): void };
}

export interface SendDependencies {
  navigate(path: string): void;
  notifyError?(title: string, notice: ErrorNotice): void;
  readFile(path: string): Promise<Uint8Array>;
  surface?: ChatSurface;
  records?: ChatRecords;
  resolveActive?: () => ActiveModel;
  resolveModel?: ModelResolver;
  webviews?: WebviewCommands;
  /** Resolves once the stored keys are back in memory. */
  credentialsRestored?: () => Promise<void>;
}

export type SendOutcome = "started" | "no-provider" | "no-credential" | "no-chat" | "unreadable-file" | "stopped" | "empty";

/** A send refused for want of a provider or key keeps its picked file, so the user can send it again once one is set. */
export function keepsAttachment(outcome: SendOutcome): boolean {
  return outcome === "no-provider" || outcome === "no-credential";
}

const PROVIDER_NAMES: Partial<Record<ProviderId, string>> = { gemini: "Gemini", openai: "OpenAI" };

const defaultNotifyError = (title: string, notice: ErrorNotice) => toast.error(title, notice);

/** Sends `text` (with an optional file) in the open chat; answers how far it got and, once started, the run. */
export async function sendMessage(
  text: string,
  attachment: Attachment | null,
  deps: SendDependencies,
): Promise<{ outcome: SendOutcome; run?: ChatRun }> {
  const trimmed = text.trim();
  if (trimmed === "") return { outcome: "empty" };
  const notifyError = deps.notifyError ?? defaultNotifyError;
  const chat = () => useChatStore.getState();
  const runs = useChatRunsStore.getState();
  const goToAccount = { label: "Go to Account", onClick: () => deps.navigate("/account") };

  const isFirst = chat().chatTitle === UNTITLED_CHAT && chat().messages.length === 1;
  const historyBefore = historyOf(chat().messages);
  const startedIn = chat().currentChatId;
  runs.begin(startedIn);

  let chatId = startedIn;
  if (!chatId) {
    chatId = await useDataStore.getState().createChat(chat().chatTitle || UNTITLED_CHAT);
    if (chatId) {
      chat().setCurrentChatId(chatId);
      runs.rekey(startedIn, chatId);
    }
  }
  const done = () => runs.finish(chatId);

  const userMessage: ChatMessage & { id: string } = {
    id: newMessageId(),
    type: attachment ? "text_file" : "text",
    content: attachment ? textFileContent(trimmed, attachment) : trimmed,
    isUser: true,
    timestamp: formatMessageTime(),
  };
  chat().addMessage(userMessage);
  if (chatId) {
    await (deps.records ?? useDataStore.getState()).saveMessage(chatId, {
      id: userMessage.id,
      type: userMessage.type,
      content: userMessage.content,
      isUser: true,
      timestamp: userMessage.timestamp,
    });
  }

  // Right after start the keys may still be on their way from the keyring: a key that is only not back yet is not missing.
  await (deps.credentialsRestored ?? credentialsRestored)();

  if (!useProviderStore.getState().textGenerationProvider) {
    notifyError("Text generation provider not configured", {
      description: "Please visit Account settings to configure your API keys and provider.",
      action: goToAccount,
    });
    done();
    return { outcome: "no-provider" };
  }

  const surface = deps.surface ?? storeSurface;
  if (isFirst && chatId) void requestChatTitle({ chatId, text: trimmed, surface, records: deps.records });

  const active = (deps.resolveActive ?? resolveActiveModel)();
  if (!active.provider) {
    const selected = useProviderStore.getState().textGenerationProvider!;
    notifyError(`${PROVIDER_NAMES[selected] ?? selected} API key not configured`, {
      description: "Please visit Account settings to configure your API key.",
      action: goToAccount,
    });
    done();
    return { outcome: "no-credential" };
  }

  // Checked before the placeholder is added: a "Processing..." message with no run behind it must never stay.
  if (!chatId) {
    notifyError("Failed to create chat", { description: "" });
    done();
    return { outcome: "no-chat" };
  }

  let newTurn;
  if (attachment) {
    try {
      newTurn = fileTurn(trimmed, attachment, await deps.readFile(attachment.path));
    } catch (error) {
      // Said in the chat, where the request was made, and kept with it.
      const apology: ChatMessage & { id: string } = {
        id: newMessageId(),
        type: "text",
        content: `Sorry, I encountered an error while processing your request: ${messageOf(error)}`,
        isUser: false,
        timestamp: formatMessageTime(),
        provider: active.provider,
        model_name: active.model,
      } as ChatMessage & { id: string };
      if (chat().currentChatId === chatId) chat().addMessage(apology);
      await (deps.records ?? useDataStore.getState()).saveMessage(chatId, {
        id: apology.id,
        type: "text",
        content: apology.content,
        isUser: false,
        timestamp: apology.timestamp,
        provider: active.provider as ChatMessage["provider"] & string,
        modelName: active.model,
      });
      done();
      return { outcome: "unreadable-file" };
    }
  } else newTurn = trimmed;
  const history = [...historyBefore, { role: "user" as const, content: newTurn }];
  // Stop pressed while the message was being stored or the file read: no run starts.
  if (!(chatId in useChatRunsStore.getState().busy)) return { outcome: "stopped" };

  const messageId = newMessageId();
  chat().addMessage({
    id: messageId,
    type: "text",
    content: "Processing...",
    isUser: false,
    timestamp: formatMessageTime(),
    provider: active.provider,
    model_name: active.model,
  } as ChatMessage);

  const run = startChatRun({
    chatId,
    messageId,
    history,
    // The run's records type names only the providers the database knew first; the column takes any id.
    provider: active.provider as ChatMessage["provider"] & string,
    model: active.model,
    surface,
    records: deps.records,
    resolveModel: deps.resolveModel,
    webviews: deps.webviews,
  });
  useChatRunsStore.getState().attach(chatId, run);
  void run.done.finally(() => useChatRunsStore.getState().finish(run.chatId, run));
  return { outcome: "started", run };
}

/** Stop: the run is aborted, its placeholder says so, and the chat takes input again. */
export function stopProcessing(chatId: string | null): void {
  const entry = useChatRunsStore.getState().busy[chatId ?? "default"];
  entry?.run?.cancel();
  useChatRunsStore.getState().finish(chatId);
}
