// The title line: double-click to rename (Enter or leaving saves, Escape abandons), and Reset.
import { RotateCcw } from "lucide-react";
import { useState } from "react";
import { shortcutLabel } from "../../ui/shortcuts";
import { UNTITLED_CHAT } from "../../store/useChatStore";
import { Button } from "../../ui/Button";
import { Tooltip } from "../../ui/Tooltip";

export function ChatTitle(props: { title: string; emoji: string | null; busy: boolean; onRename(title: string): void; onReset(): void }) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = props.title || UNTITLED_CHAT;
  const commit = () => {
    if (draft === null) return;
    const next = draft.trim() || UNTITLED_CHAT;
    setDraft(null);
    if (next !== props.title) props.onRename(next);
  };
  return (
    <div className="flex h-10 shrink-0 items-center gap-2 border-b border-border px-4">
      {props.emoji && <span aria-hidden>{props.emoji}</span>}
      {draft !== null ? (
        <input
          autoFocus
          aria-label="Chat title"
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === "Enter") commit();
            if (e.key === "Escape") setDraft(null);
          }}
          className="h-7 min-w-0 flex-1 rounded-md border border-border bg-background px-2 text-[13px] font-medium text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
      ) : (
        <Tooltip label="Double-click to edit" side="bottom">
          <span
            className="min-w-0 flex-1 truncate text-[13px] font-medium text-foreground select-none"
            onDoubleClick={() => !props.busy && setDraft(props.title)}
            data-testid="chat-title-line"
          >
            {shown}
          </span>
        </Tooltip>
      )}
      <Tooltip label="Reset chat" shortcut={shortcutLabel("N")} side="bottom">
        <span>
          <Button size="icon-sm" variant="ghost" aria-label="Reset chat" disabled={props.busy} onClick={props.onReset}>
            <RotateCcw aria-hidden className="size-3.5" />
          </Button>
        </span>
      </Tooltip>
    </div>
  );
}
