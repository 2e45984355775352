// The shared, virtualised table grid: sticky header, row numbers, numbers
// right-aligned, null in muted italics, long cells cut with the full text as
// a tooltip. Only the rows in view are in the document.
import { useVirtualizer } from "@tanstack/react-virtual";
import { EyeOff } from "lucide-react";
import { useMemo, useRef } from "react";
import { cn } from "../ui/cn";
import { cellText, columnWidth, isNumericCell, type GridCell } from "./cellFormat";

export interface DataTableViewProps {
  columns: readonly string[];
  /** Rows of cells in column order. */
  rows: readonly (readonly GridCell[])[];
  /** The number shown on the first row (default 1). */
  firstRowNumber?: number;
  /** Shows a "Hide column" button on each header. */
  onHideColumn?(column: string): void;
  /** Shown in place of the rows when there are none. */
  emptyText?: string;
  ariaLabel?: string;
  className?: string;
}

const ROW_HEIGHT = 28;
const NUMBER_COLUMN = 56;
const SAMPLE_ROWS = 50;

export function DataTableView({ columns, rows, firstRowNumber = 1, onHideColumn, emptyText = "No rows", ariaLabel, className }: DataTableViewProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  // Widths only grow while the grid lives, so paging through a table does not make its columns jump.
  const knownWidths = useRef(new Map<string, number>());
  const widths = useMemo(
    () =>
      columns.map((c, i) => {
        const width = Math.max(knownWidths.current.get(c) ?? 0, columnWidth(c, rows.slice(0, SAMPLE_ROWS).map((r) => r[i])));
        knownWidths.current.set(c, width);
        return width;
      }),
    [columns, rows],
  );
  const numberWidth = Math.max(NUMBER_COLUMN, String(firstRowNumber + rows.length).length * 8 + 20);
  const template = `${numberWidth}px ${widths.map((w) => `${w}px`).join(" ")}`;
  const totalWidth = numberWidth + widths.reduce((a, b) => a + b, 0);

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 12,
    // Before the first layout (and in tests) show a screenful rather than nothing.
    initialRect: { width: 1280, height: 800 },
  });

  return (
    <div
      ref={scrollRef}
      role="grid"
      aria-label={ariaLabel}
      aria-rowcount={rows.length + 1}
      aria-colcount={columns.length + 1}
      className={cn("relative min-h-0 overflow-auto bg-background text-[13px] tabular-nums", className)}
    >
      <div style={{ width: totalWidth, minWidth: "100%" }}>
        <div
          role="row"
          aria-rowindex={1}
          className="sticky top-0 z-10 grid border-b border-border bg-surface text-xs font-semibold text-foreground"
          style={{ gridTemplateColumns: template, height: ROW_HEIGHT + 4 }}
        >
          <div role="columnheader" className="sticky left-0 z-10 flex items-center justify-end border-r border-border bg-surface px-2 text-muted-foreground">
            #
          </div>
          {columns.map((column) => (
            <div role="columnheader" key={column} title={column} className="group flex min-w-0 items-center gap-1 border-r border-border px-2">
              <span className="min-w-0 flex-1 truncate">{column}</span>
              {onHideColumn && (
                <button
                  type="button"
                  aria-label={`Hide column ${column}`}
                  title="Hide column"
                  onClick={() => onHideColumn(column)}
                  className="invisible flex size-5 shrink-0 items-center justify-center rounded text-muted-foreground outline-none group-hover:visible hover:bg-hover hover:text-foreground focus-visible:visible focus-visible:ring-2 focus-visible:ring-ring"
                >
                  <EyeOff aria-hidden className="size-3.5" />
                </button>
              )}
            </div>
          ))}
        </div>
        {rows.length === 0 ? (
          <div className="px-4 py-8 text-center text-muted-foreground">{emptyText}</div>
        ) : (
          <div className="relative" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows[item.index];
              return (
                <div
                  role="row"
                  key={item.key}
                  aria-rowindex={item.index + 2}
                  data-row={item.index}
                  className="absolute left-0 grid w-full border-b border-border/60 hover:bg-hover/60"
                  style={{ gridTemplateColumns: template, height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
                >
                  <div role="rowheader" className="sticky left-0 flex items-center justify-end border-r border-border bg-surface px-2 text-xs text-muted-foreground">
                    {firstRowNumber + item.index}
                  </div>
                  {columns.map((column, c) => {
                    const value = row[c];
                    const text = cellText(value);
                    const isNull = value === null || value === undefined;
                    return (
                      <div
                        role="gridcell"
                        key={column}
                        title={isNull ? undefined : text}
                        className={cn(
                          "flex min-w-0 items-center border-r border-border/60 px-2",
                          isNumericCell(value) && "justify-end",
                          isNull && "text-muted-foreground italic",
                        )}
                      >
                        <span className="truncate">{text}</span>
                      </div>
                    );
                  })}
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
