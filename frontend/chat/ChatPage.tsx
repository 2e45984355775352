// "/chats": the conversation on the left, the preview panel on the right.
import { ChevronRight } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useShallow } from "zustand/react/shallow";
import { ChatInput } from "./input/ChatInput";
import { ChatTitle } from "./input/ChatTitle";
import { MessageList } from "./messages/MessageList";
import { PreviewPanel } from "./preview/PreviewPanel";
import { ProviderPicker } from "./input/ProviderPicker";
import { ScreenHeader } from "../ui/ScreenHeader";
import type { Attachment } from "./run/attachments";
import { previewAfterChange } from "./preview/autoPreview";
import { withoutOrphanedProgress } from "./run/orphanedProgress";
import { keepsAttachment, sendMessage, stopProcessing } from "./run/sendMessage";
import { useChatRunsStore, useIsProcessing } from "./run/useChatRunsStore";
import { files } from "../host/files";
import { useAgentStore } from "../store/useAgentStore";
import { useChatBrowserStore } from "./run/useChatBrowserStore";
import { useChatStore } from "../store/useChatStore";
import { usePreviewStore } from "../store/usePreviewStore";
import { useTheme } from "../ui/theme/ThemeProvider";

export function ChatPage() {
  const navigate = useNavigate();
  const { resolvedTheme } = useTheme();
  const chat = useChatStore(
    useShallow((s) => ({ messages: s.messages, title: s.chatTitle, emoji: s.chatEmoji, tables: s.tables, chatId: s.currentChatId, pending: s.pendingMessage })),
  );
  const preview = usePreviewStore(useShallow((s) => ({ tab: s.previewType, selectedTableId: s.selectedTableId })));
  const browser = useChatBrowserStore((s) => s.browsers[chat.chatId ?? "default"]) ?? useChatBrowserStore.getState().browserFor(chat.chatId);
  const browserRun = useAgentStore((s) => s.agents["browser-use"]);
  const extracting = useAgentStore((s) => s.agents["text-generation"].status === "running");
  const busy = useIsProcessing(chat.chatId);
  const [attachment, setAttachment] = useState<Attachment | null>(null);

  const runIsHere = browserRun.status === "running" && browserRun.chatId === chat.chatId;

  // Once, when the screen opens: a progress message whose run ended with the last session goes.
  useEffect(() => {
    const { messages, currentChatId, setMessages } = useChatStore.getState();
    const active = (currentChatId ?? "default") in useChatRunsStore.getState().busy;
    const kept = withoutOrphanedProgress(messages, active);
    if (kept !== messages) setMessages([...kept]);
  }, []);
  const browsing = runIsHere && browserRun.progress.focus === "browser";

  // Follow the conversation: tips before the first question, the newest table when one arrives.
  const tableCount = useRef(chat.tables.length);
  useEffect(() => {
    const change = previewAfterChange({ messages: chat.messages, tables: chat.tables, previousTableCount: tableCount.current });
    tableCount.current = chat.tables.length;
    const store = usePreviewStore.getState();
    if (change.previewType && change.previewType !== store.previewType) store.setPreviewType(change.previewType);
    if (change.selectedTableId !== undefined && change.selectedTableId !== store.selectedTableId) store.setSelectedTableId(change.selectedTableId);
  }, [chat.messages, chat.tables]);

  const send = useCallback(
    (text: string) => {
      const file = attachment;
      void sendMessage(text, file, { navigate, readFile: files.readBytes }).then(({ outcome }) => {
        if (!keepsAttachment(outcome)) setAttachment((current) => (current === file ? null : current));
      });
    },
    [attachment, navigate],
  );
  const takePending = useCallback(() => useChatStore.getState().setPendingMessage(null), []);

  const reset = () => {
    useChatRunsStore.getState().finish(useChatStore.getState().currentChatId);
    useChatStore.getState().resetChat();
    usePreviewStore.getState().resetSQLDialogTrigger();
    setAttachment(null);
  };

  const onlyWelcome = chat.messages.length === 1 && !chat.messages[0].isUser;

  return (
    <>
      <ScreenHeader
        withFeedbackAndHelp
        title={
          <span className="flex items-center gap-1.5">
            <span className="text-muted-foreground">All Chats</span>
            <ChevronRight aria-hidden className="size-3.5 text-muted-foreground" />
            {chat.emoji && <span aria-hidden>{chat.emoji}</span>}
            <span className="truncate" data-testid="chat-title">
              {chat.title}
            </span>
          </span>
        }
      />
      <div className="flex min-h-0 flex-1">
        <section className="flex min-h-0 w-full flex-col border-border md:w-[clamp(320px,40%,600px)] md:shrink-0 md:border-r" aria-label="Conversation">
          <ChatTitle
            title={chat.title}
            emoji={chat.emoji}
            busy={busy}
            onRename={(t) => useChatStore.getState().setChatTitle(t)}
            onReset={reset}
          />
          <MessageList
            messages={chat.messages}
            busy={busy}
            onGenerateTable={() => send("Generate table")}
            onAnalyzeWithSql={() => usePreviewStore.getState().openSQLDialog()}
          />
          {onlyWelcome && (
            <div className="shrink-0 px-4">
              <ProviderPicker />
            </div>
          )}
          <ChatInput
            busy={busy}
            attachment={attachment}
            onAttachment={setAttachment}
            onSend={send}
            onStop={() => stopProcessing(useChatStore.getState().currentChatId)}
            pending={chat.pending}
            onPendingTaken={takePending}
          />
        </section>
        <section className="hidden min-h-0 min-w-0 flex-1 md:flex md:flex-col" aria-label="Preview">
          <PreviewPanel
            tab={preview.tab}
            onTab={(t) => usePreviewStore.getState().setPreviewType(t)}
            browsing={browsing}
            extracting={extracting}
            web={{ label: browser.label, url: browser.url, exists: browser.exists, agentRunning: runIsHere, theme: resolvedTheme }}
            tables={chat.tables}
            selectedTableId={preview.selectedTableId}
            onSelectTable={(id) => usePreviewStore.getState().setSelectedTableId(id)}
            onPick={(text) => useChatStore.getState().setPendingMessage(text)}
          />
        </section>
      </div>
    </>
  );
}
