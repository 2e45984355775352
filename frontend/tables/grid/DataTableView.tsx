// The shared, virtualised table grid: sticky header, row numbers, number
// columns right-aligned (header, values and null alike), null in muted
// italics, long cells cut with the full text as a tooltip. Only the rows and
// columns in view are in the document.
//
// Paging a table replaces every row at once, so the grid is built to make that
// cheap: rows are fixed-size flex strips (no grid-template to resolve per row),
// each one contained so its layout never reaches its neighbours, memoised so
// anything but new data or a scroll into new columns leaves them alone, and
// column widths keep their identity while they do not change.
import { useVirtualizer, type VirtualItem } from "@tanstack/react-virtual";
import { EyeOff } from "lucide-react";
import { memo, useCallback, useMemo, useRef, type CSSProperties } from "react";
import { cn } from "../../ui/cn";
import { cellText, columnWidth, isNumberColumn, type GridCell } from "./cellFormat";
import { GridHoverText } from "./GridHoverText";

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
const HEADER_HEIGHT = ROW_HEIGHT + 4;
const NUMBER_COLUMN = 56;
const SAMPLE_ROWS = 50;
// Before the first layout (and in tests) show a screenful rather than nothing.
const INITIAL_RECT = { width: 1280, height: 800 };

interface ColumnLooks {
  widths: readonly number[];
  /** Columns whose values are all numbers (nulls aside): header, values and null are right-aligned. */
  numeric: readonly boolean[];
}

const sameList = <T,>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Column widths that only grow while the grid lives, so paging does not make columns jump; and each column's alignment. */
function useColumnLooks(columns: readonly string[], rows: DataTableViewProps["rows"]): ColumnLooks {
  const known = useRef(new Map<string, number>());
  const previous = useRef<ColumnLooks>({ widths: [], numeric: [] });
  return useMemo(() => {
    const sample = rows.slice(0, SAMPLE_ROWS);
    const values = columns.map((_, i) => sample.map((r) => r[i]));
    const widths = columns.map((c, i) => {
      const width = Math.max(known.current.get(c) ?? 0, columnWidth(c, values[i]));
      known.current.set(c, width);
      return width;
    });
    const numeric = values.map(isNumberColumn);
    // The same looks keep the same arrays, so memoised rows see nothing new.
    const before = previous.current;
    if (!sameList(widths, before.widths) || !sameList(numeric, before.numeric)) previous.current = { widths, numeric };
    return previous.current;
  }, [columns, rows]);
}

/** Row numbers are grouped like the status line ("1,001"). */
const rowNumber = (n: number) => n.toLocaleString("en-US");

export const DataTableView = memo(function DataTableView({
  columns,
  rows,
  firstRowNumber = 1,
  onHideColumn,
  emptyText = "No data available",
  ariaLabel,
  className,
}: DataTableViewProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const { widths, numeric } = useColumnLooks(columns, rows);
  const numberWidth = Math.max(NUMBER_COLUMN, rowNumber(firstRowNumber + rows.length).length * 8 + 20);
  const totalWidth = numberWidth + widths.reduce((a, b) => a + b, 0);
  const getScrollElement = useCallback(() => scrollRef.current, []);

  const rowVirtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement,
    estimateSize: () => ROW_HEIGHT,
    overscan: 6,
    initialRect: INITIAL_RECT,
  });
  // A new key function whenever the widths change makes the virtualiser lay the columns out again.
  const columnKey = useCallback((i: number) => `${columns[i]}\u0000${widths[i]}`, [columns, widths]);
  const columnVirtualizer = useVirtualizer({
    horizontal: true,
    count: columns.length,
    getScrollElement,
    estimateSize: (i) => widths[i] ?? NUMBER_COLUMN,
    getItemKey: columnKey,
    paddingStart: numberWidth,
    overscan: 2,
    initialRect: INITIAL_RECT,
  });
  const shownColumns = columnVirtualizer.getVirtualItems();
  const layout = useMemo<ColumnLayout>(
    () => ({ columns, numeric, shown: shownColumns, lead: (shownColumns[0]?.start ?? numberWidth) - numberWidth, numberWidth, totalWidth }),
    [columns, numeric, shownColumns, numberWidth, totalWidth],
  );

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
        <HeaderRow layout={layout} onHideColumn={onHideColumn} />
        {rows.length === 0 ? (
          <div className="px-4 py-8 text-center text-muted-foreground">{emptyText}</div>
        ) : (
          <div className="relative" style={{ height: rowVirtualizer.getTotalSize() }}>
            {rowVirtualizer.getVirtualItems().map((item) => (
              <GridRow key={item.key} index={item.index} top={item.start} number={firstRowNumber + item.index} row={rows[item.index]} layout={layout} />
            ))}
          </div>
        )}
      </div>
      <GridHoverText container={scrollRef} contentKey={rows} />
    </div>
  );
});

/** What every row needs to place its cells; one object per change of columns, widths or columns in view. */
interface ColumnLayout {
  columns: readonly string[];
  numeric: readonly boolean[];
  shown: readonly VirtualItem[];
  /** Width of the columns scrolled past on the left. */
  lead: number;
  numberWidth: number;
  totalWidth: number;
}

const HeaderRow = memo(function HeaderRow({ layout, onHideColumn }: { layout: ColumnLayout; onHideColumn?: (column: string) => void }) {
  return (
    <div
      role="row"
      aria-rowindex={1}
      className="sticky top-0 z-10 flex border-b border-border bg-surface text-xs font-semibold text-foreground"
      style={{ height: HEADER_HEIGHT, width: layout.totalWidth, minWidth: "100%" }}
    >
      <div
        role="columnheader"
        aria-colindex={1}
        className="sticky left-0 z-10 flex flex-none items-center justify-end border-r border-border bg-surface px-2 text-muted-foreground"
        style={{ width: layout.numberWidth }}
      >
        #
      </div>
      {layout.lead > 0 && <div aria-hidden className="flex-none" style={{ width: layout.lead }} />}
      {layout.shown.map((item) => {
        const column = layout.columns[item.index];
        return (
          <div
            role="columnheader"
            key={item.key}
            aria-colindex={item.index + 2}
            className="group flex min-w-0 flex-none items-center gap-1 border-r border-border px-2"
            style={{ width: item.size }}
          >
            <span className={cn("min-w-0 flex-1 truncate", layout.numeric[item.index] && "text-right")} data-hover-text={column} data-hover-when-cut="">
              {column}
            </span>
            {onHideColumn && (
              <button
                type="button"
                aria-label={`Hide column ${column}`}
                data-hover-text="Hide column"
                onClick={() => onHideColumn(column)}
                className="invisible flex size-5 shrink-0 items-center justify-center rounded text-muted-foreground outline-none group-hover:visible hover:bg-hover hover:text-foreground focus-visible:visible focus-visible:ring-2 focus-visible:ring-ring"
              >
                <EyeOff aria-hidden className="size-3.5" />
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
});

interface GridRowProps {
  index: number;
  top: number;
  number: number;
  row: readonly GridCell[];
  layout: ColumnLayout;
}

// Fixed size and strict containment: a row's layout and paint stay inside its own box.
const rowStyle = (top: number, width: number): CSSProperties => ({
  height: ROW_HEIGHT,
  width,
  minWidth: "100%",
  transform: `translateY(${top}px)`,
  contain: "strict",
});

// One element per cell: the text is cut by the cell itself, and numbers align by text-align.
const CELL = "flex-none truncate border-r border-border/60 px-2 leading-[27px]";

const GridRow = memo(function GridRow({ index, top, number, row, layout }: GridRowProps) {
  return (
    <div role="row" aria-rowindex={index + 2} data-row={index} className="absolute top-0 left-0 flex border-b border-border/60 hover:bg-hover/60" style={rowStyle(top, layout.totalWidth)}>
      <div
        role="rowheader"
        aria-colindex={1}
        className="sticky left-0 z-[1] flex-none border-r border-border bg-surface px-2 text-right text-xs leading-[27px] text-muted-foreground"
        style={{ width: layout.numberWidth }}
      >
        {rowNumber(number)}
      </div>
      {layout.lead > 0 && <div aria-hidden className="flex-none" style={{ width: layout.lead }} />}
      {layout.shown.map((item) => {
        const value = row[item.index];
        const text = cellText(value);
        const isNull = value === null || value === undefined;
        return (
          <div
            role="gridcell"
            key={item.key}
            aria-colindex={item.index + 2}
            data-hover-text={isNull ? undefined : text}
            data-hover-when-cut=""
            className={cn(CELL, layout.numeric[item.index] && "text-right", isNull && "text-muted-foreground italic")}
            style={{ width: item.size }}
          >
            {text}
          </div>
        );
      })}
    </div>
  );
});
