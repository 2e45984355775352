import { UserRound } from "lucide-react";
import { textFileDisplay } from "../run/attachments";
import type { ChatMessage } from "../../store/types";
import { cn } from "../../ui/cn";
import { Tooltip } from "../../ui/Tooltip";
import { Markdown } from "../../ui/markdown/Markdown";
import { CopyButton } from "./CopyButton";
import { providerLook } from "./ProviderIcon";
import { ReasoningSteps } from "./ReasoningSteps";

export interface MessageItemProps {
  message: ChatMessage;
  isLast: boolean;
  onZoom(url: string): void;
  children?: React.ReactNode;
}

function Body({ message, onZoom }: { message: ChatMessage; onZoom(url: string): void }) {
  const showsImage = (message.type === "image" || message.type === "imageWithText") && message.imageUrl;
  const text = message.type === "text_file" ? textFileDisplay(message.content) : message.content;
  const rendersText = message.type !== "image";
  return (
    <>
      {message.type === "reasoning" && (message.reasoningSteps?.length ?? 0) > 0 && (
        <ReasoningSteps steps={message.reasoningSteps!} progress={message.reasoningProgress} />
      )}
      {showsImage && (
        <button type="button" className="mb-1 block cursor-zoom-in" onClick={() => onZoom(message.imageUrl!)}>
          <img src={message.imageUrl} alt="" className="max-h-64 rounded-md border border-border" />
        </button>
      )}
      {rendersText && text !== "" && (message.type === "text_file" ? <Markdown text={text.replace(/\n/g, "  \n")} /> : <Markdown text={text} />)}
    </>
  );
}

/** One message: the user's on the right in a tinted bubble, the assistant's full width with its provider's icon. */
export function MessageItem({ message, isLast, onZoom, children }: MessageItemProps) {
  const { Icon, name } = providerLook(message.provider);
  const footer = (
    <div className={cn("mt-0.5 flex items-center gap-1 text-[11px] text-muted-foreground tabular-nums", isLast ? "opacity-100" : "opacity-0 group-hover:opacity-100 group-focus-within:opacity-100", message.isUser && "justify-end")}>
      {message.timestamp && <span>{message.timestamp}</span>}
      <CopyButton text={message.content} />
    </div>
  );
  if (message.isUser) {
    return (
      <div className="group flex justify-end gap-2" data-testid="message" data-role="user">
        <div className="min-w-0 max-w-[85%]">
          <div className="rounded-lg bg-accent/12 px-3 py-2">
            <Body message={message} onZoom={onZoom} />
          </div>
          {footer}
        </div>
        <span className="mt-1 flex size-7 shrink-0 items-center justify-center rounded-full bg-hover text-muted-foreground">
          <UserRound aria-hidden className="size-4" />
        </span>
      </div>
    );
  }
  return (
    <div className="group flex gap-2" data-testid="message" data-role="assistant">
      <Tooltip label={name} side="top">
        <span className="mt-1 flex size-7 shrink-0 items-center justify-center rounded-full border border-border bg-surface text-accent" aria-label={name}>
          <Icon aria-hidden className="size-4" />
        </span>
      </Tooltip>
      <div className="min-w-0 flex-1">
        <Body message={message} onZoom={onZoom} />
        {children}
        {footer}
      </div>
    </div>
  );
}
