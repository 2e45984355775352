// A selected cell's whole value, for text too long for its column: opened with
// Enter or a double-click on the cell, closed with Escape.
import { X } from "lucide-react";
import { Button } from "../../ui/Button";
import { cellText, type GridCell } from "./cellFormat";

export function CellValuePanel({ column, row, value, onClose }: { column: string; row: number; value: GridCell; onClose(): void }) {
  const isNull = value === null || value === undefined;
  return (
    <section
      aria-label="Cell value"
      data-testid="cell-value"
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          e.stopPropagation();
          onClose();
        }
      }}
      className="flex max-h-48 shrink-0 flex-col border-t border-border bg-surface"
    >
      <header className="flex h-8 shrink-0 items-center gap-2 px-3 text-xs text-muted-foreground">
        <span className="truncate font-semibold text-foreground">{column}</span>
        <span className="tabular-nums">row {(row + 1).toLocaleString("en-US")}</span>
        <Button autoFocus size="icon-sm" variant="ghost" aria-label="Close cell value" className="ml-auto" onClick={onClose}>
          <X aria-hidden className="size-3.5" />
        </Button>
      </header>
      <pre tabIndex={0} className={`min-h-0 flex-1 overflow-auto px-3 pb-2 font-mono text-xs break-words whitespace-pre-wrap outline-none ${isNull ? "text-muted-foreground italic" : "text-foreground"}`}>
        {cellText(value)}
      </pre>
    </section>
  );
}
