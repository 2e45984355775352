import { useEffect, useRef, useState } from "react";
import { followUpsFor } from "./followUps";
import type { ChatMessage } from "../../store/types";
import { Button } from "../../ui/Button";
import { ImageZoom } from "./ImageZoom";
import { MessageItem } from "./MessageItem";
import { useStayAtEnd } from "./useStayAtEnd";

export interface MessageListProps {
  messages: readonly ChatMessage[];
  busy: boolean;
  onGenerateTable(): void;
  onAnalyzeWithSql(): void;
}

/** The conversation, scrolled smoothly to the newest message on every change and kept there when the window changes size. */
export function MessageList({ messages, busy, onGenerateTable, onAnalyzeWithSql }: MessageListProps) {
  const end = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [zoomed, setZoomed] = useState<string | null>(null);
  useStayAtEnd(list, messages.length > 0);
  // Also when a request ends: the follow-up buttons appear under the last answer.
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [messages, busy]);

  if (messages.length === 0) {
    return <div className="flex flex-1 items-center justify-center text-[13px] text-muted-foreground">Start a conversation...</div>;
  }
  const lastIndex = messages.length - 1;
  const last = messages[lastIndex];
  const followUps = !busy && !last.isUser ? followUpsFor(last.toolsCalled) : [];
  return (
    <div className="relative min-h-0 flex-1">
      <div ref={list} className="h-full overflow-y-auto px-4 py-4" data-testid="message-list">
        <div className="mx-auto flex max-w-3xl flex-col gap-4">
          {messages.map((message, i) => (
            <MessageItem key={(message as { id?: string }).id ?? `m-${i}`} message={message} isLast={i === lastIndex} onZoom={setZoomed}>
              {i === lastIndex && followUps.length > 0 && (
                <div className="mt-2 flex gap-2">
                  {followUps.includes("generate-table") && (
                    <Button size="sm" onClick={onGenerateTable}>
                      Generate Table
                    </Button>
                  )}
                  {followUps.includes("analyze-with-sql") && (
                    <Button size="sm" onClick={onAnalyzeWithSql}>
                      Analyze with SQL
                    </Button>
                  )}
                </div>
              )}
            </MessageItem>
          ))}
          <div ref={end} />
        </div>
      </div>
      <ImageZoom url={zoomed} onClose={() => setZoomed(null)} />
    </div>
  );
}
