import { Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { focusRing } from "./Button";
import { cn } from "./cn";

export interface ListRowProps {
  selected: boolean;
  /** Without these the entry cannot be deleted (the open chat that is not saved yet). */
  deleteLabel?: string;
  onOpen(): void;
  onDelete?(): void;
  children: ReactNode;
}

/** An entry of a sidebar list; its delete button shows on hover and on keyboard focus. */
export function ListRow({ selected, deleteLabel, onOpen, onDelete, children }: ListRowProps) {
  return (
    <li className="group relative">
      <button
        type="button"
        onClick={onOpen}
        aria-current={selected ? "true" : undefined}
        className={cn(
          "flex min-h-8 w-full cursor-default items-center gap-2 rounded-md py-1.5 pr-8 pl-2 text-left text-[13px] transition-colors duration-150",
          focusRing,
          selected ? "bg-accent/12 text-foreground" : "text-foreground hover:bg-hover",
        )}
      >
        {children}
      </button>
      {onDelete && (
        <button
          type="button"
          aria-label={deleteLabel}
          onClick={onDelete}
          className={cn(
            "absolute top-1/2 right-1 flex size-6 -translate-y-1/2 cursor-default items-center justify-center rounded text-muted-foreground opacity-0 transition-opacity duration-150 group-hover:opacity-100 group-focus-within:opacity-100 hover:bg-danger/10 hover:text-danger focus-visible:opacity-100",
            focusRing,
          )}
        >
          <Trash2 aria-hidden className="size-3.5" />
        </button>
      )}
    </li>
  );
}
