// The message box docked under the conversation: grows from one line to five,
// Enter sends, Shift+Enter breaks the line; one image or PDF may go along.
import { FileText, Image as ImageIcon, Paperclip, Send, Square, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { attachmentFor, IMAGE_FILTER, PDF_FILTER, quickActions, type Attachment } from "../run/attachments";
import { dialogs } from "../../host/dialogs";
import { Button } from "../../ui/Button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../ui/DropdownMenu";
import { Tooltip } from "../../ui/Tooltip";

const MIN_HEIGHT = 40;
const MAX_HEIGHT = 136;

export interface ChatInputProps {
  busy: boolean;
  attachment: Attachment | null;
  onAttachment(file: Attachment | null): void;
  onSend(text: string): void;
  onStop(): void;
  /** Text put in by the Tips tab, sent shortly after it appears. */
  pending: string | null;
  onPendingTaken(): void;
}

export function ChatInput({ busy, attachment, onAttachment, onSend, onStop, pending, onPendingTaken }: ChatInputProps) {
  const [text, setText] = useState("");
  const area = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = `${MIN_HEIGHT}px`;
    el.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, el.scrollHeight))}px`;
  }, [text]);

  // The pending text is taken at once (so it is sent only once) and sent 100 ms later;
  // only leaving the screen cancels that send.
  const sendRef = useRef(onSend);
  sendRef.current = onSend;
  const pendingSend = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => clearTimeout(pendingSend.current ?? undefined), []);
  useEffect(() => {
    if (!pending || busy) return;
    setText(pending);
    onPendingTaken();
    pendingSend.current = setTimeout(() => {
      sendRef.current(pending);
      setText("");
    }, 100);
  }, [pending, busy, onPendingTaken]);

  useEffect(() => {
    if (!busy) area.current?.focus();
  }, [busy]);

  const blank = text.trim() === "";
  const send = () => {
    if (blank || busy) return;
    onSend(text);
    setText("");
  };

  const pick = (kind: "image" | "pdf") =>
    dialogs
      .open(kind === "image" ? { title: "Select Image", filters: [IMAGE_FILTER] } : { title: "Select PDF", filters: [PDF_FILTER] })
      .then((path) => {
        const chosen = Array.isArray(path) ? path[0] : path;
        if (chosen) onAttachment(attachmentFor(chosen));
      })
      .catch((error) => console.error("Failed to open file dialog:", error));

  return (
    <div className="shrink-0 border-t border-border bg-background px-4 pt-2 pb-3">
      {attachment && (
        <div className="mb-2 flex flex-col gap-1.5" data-testid="attachment">
          <span className="text-[11px] font-medium text-muted-foreground">Selected File</span>
          <span className="inline-flex max-w-full items-center gap-1.5 self-start rounded-md border border-border bg-surface px-2 py-1 text-xs">
            {attachment.type === "pdf" ? <FileText aria-hidden className="size-3.5" /> : <ImageIcon aria-hidden className="size-3.5" />}
            <span className="truncate">{attachment.name}</span>
            <button type="button" aria-label="Remove file" className="rounded p-0.5 hover:bg-hover" onClick={() => onAttachment(null)}>
              <X aria-hidden className="size-3" />
            </button>
          </span>
          <span className="text-[11px] font-medium text-muted-foreground">Quick Actions</span>
          <div className="flex flex-wrap gap-1.5">
            {quickActions(attachment.type).map((a) => (
              <Button key={a.label} size="sm" disabled={busy} onClick={() => onSend(a.text)}>
                {a.label}
              </Button>
            ))}
          </div>
        </div>
      )}
      <div className="flex items-end gap-2 rounded-lg border border-border bg-surface p-1.5 focus-within:ring-2 focus-within:ring-ring">
        <DropdownMenu>
          <Tooltip label="Upload file" side="top">
            <DropdownMenuTrigger asChild>
              <Button size="icon" variant="ghost" aria-label="Upload file" disabled={busy} className="size-8">
                <Paperclip aria-hidden className="size-4" />
              </Button>
            </DropdownMenuTrigger>
          </Tooltip>
          <DropdownMenuContent side="top">
            <DropdownMenuItem onSelect={() => void pick("image")}>
              <ImageIcon aria-hidden />
              Image
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => void pick("pdf")}>
              <FileText aria-hidden />
              PDF
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
        <textarea
          ref={area}
          value={text}
          disabled={busy}
          rows={1}
          placeholder="Type your message..."
          aria-label="Message"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              send();
            }
          }}
          className="min-h-10 flex-1 resize-none bg-transparent px-1 py-2.5 text-[13px] leading-5 text-foreground outline-none placeholder:text-muted-foreground disabled:opacity-60"
          style={{ height: MIN_HEIGHT, maxHeight: MAX_HEIGHT }}
        />
        {busy ? (
          <Tooltip label="Stop processing" side="top">
            <Button size="icon" variant="secondary" aria-label="Stop processing" onClick={onStop} className="size-8">
              <Square aria-hidden className="size-3.5 fill-current" />
            </Button>
          </Tooltip>
        ) : (
          <Tooltip label={blank ? "Message requires text" : "Send message"} side="top">
            {/* A disabled button gets no pointer events, so the tooltip sits on a wrapper. */}
            <span>
              <Button size="icon" variant="primary" aria-label="Send message" disabled={blank} onClick={send} className="size-8">
                <Send aria-hidden className="size-4" />
              </Button>
            </span>
          </Tooltip>
        )}
      </div>
    </div>
  );
}
