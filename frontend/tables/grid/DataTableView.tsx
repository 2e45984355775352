// The shared, virtualised table grid: sticky header, row numbers, number
// columns right-aligned (header, values and null alike), null in muted
// italics, long cells cut with the full text as a tooltip. Only the rows and
// columns in view are in the document. Headers can be resized by their edge;
// the table screen adds sorting, filtering and profiling from the headers, a
// cell selection and search highlights.
//
// Paging a table replaces every row at once, so the grid is built to make that
// cheap: rows are fixed-size flex strips (no grid-template to resolve per row),
// each one contained so its layout never reaches its neighbours, memoised so
// anything but new data, a scroll into new columns or a change of the
// selection on that row leaves them alone, and column widths keep their
// identity while they do not change.
import { useVirtualizer, type VirtualItem } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from "react";
import { cn } from "../../ui/cn";
import { cellText, columnWidth, isNumberColumn, type GridCell } from "./cellFormat";
import { fitWidth } from "./columnSizing";
import { GridHeaderCell, type ColumnTools } from "./GridHeaderCell";
import { GridHoverText } from "./GridHoverText";
import { rangeOf, type CellPosition, type Selection } from "./selection";
import { cellMatches } from "./tableSearch";
import type { PointerAction } from "./useCellSelection";

/** The table screen's cell selection; rows are counted in the whole view, so `rows[0]` is row `firstRowNumber - 1`. */
export interface GridCellSelection {
  selection: Selection | null;
  onPointer(cell: CellPosition, action: PointerAction): void;
  /** A key pressed in the grid; true when it was the selection's. */
  onKey(e: KeyboardEvent): boolean;
  /** Enter or a double-click: show the cell's whole value. */
  onOpenCell(cell: CellPosition): void;
}

export interface DataTableViewProps {
  columns: readonly string[];
  /** Rows of cells in column order. */
  rows: readonly (readonly GridCell[])[];
  /** The number shown on the first row (default 1). */
  firstRowNumber?: number;
  /** Shows a "Hide column" button on each header. */
  onHideColumn?(column: string): void;
  /** Sort, filter and profile from the headers. */
  columnTools?: ColumnTools;
  cellSelection?: GridCellSelection;
  /** Search text: cells of the page that hold it are marked. */
  highlight?: string;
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

/**
 * Column widths that only grow while the grid lives, so paging does not make columns jump, unless the user set a
 * width (dragged or fitted), which then stays; and each column's alignment.
 */
function useColumnLooks(columns: readonly string[], rows: DataTableViewProps["rows"], userWidths: Readonly<Record<string, number>>): ColumnLooks {
  const known = useRef(new Map<string, number>());
  const previous = useRef<ColumnLooks>({ widths: [], numeric: [] });
  return useMemo(() => {
    const sample = rows.slice(0, SAMPLE_ROWS);
    const values = columns.map((_, i) => sample.map((r) => r[i]));
    const widths = columns.map((c, i) => {
      const width = Math.max(known.current.get(c) ?? 0, columnWidth(c, values[i]));
      known.current.set(c, width);
      return userWidths[c] ?? width;
    });
    const numeric = values.map(isNumberColumn);
    // The same looks keep the same arrays, so memoised rows see nothing new.
    const before = previous.current;
    if (!sameList(widths, before.widths) || !sameList(numeric, before.numeric)) previous.current = { widths, numeric };
    return previous.current;
  }, [columns, rows, userWidths]);
}

/** Row numbers are grouped like the status line ("1,001"). */
const rowNumber = (n: number) => n.toLocaleString("en-US");

/** The cell under a pointer event: its row on the page and its column, or null off the cells. */
function cellAt(target: EventTarget | null): { pageRow: number; column: number } | null {
  if (!(target instanceof Element)) return null;
  const cell = target.closest("[role=gridcell]");
  const row = cell?.closest("[data-row]");
  if (!cell || !row) return null;
  return { pageRow: Number((row as HTMLElement).dataset.row), column: Number(cell.getAttribute("aria-colindex")) - 2 };
}

export const DataTableView = memo(function DataTableView({
  columns,
  rows,
  firstRowNumber = 1,
  onHideColumn,
  columnTools,
  cellSelection,
  highlight,
  emptyText = "No data available",
  ariaLabel,
  className,
}: DataTableViewProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [userWidths, setUserWidths] = useState<Record<string, number>>({});
  const { widths, numeric } = useColumnLooks(columns, rows, userWidths);
  const numberWidth = Math.max(NUMBER_COLUMN, rowNumber(firstRowNumber + rows.length).length * 8 + 20);
  const totalWidth = numberWidth + widths.reduce((a, b) => a + b, 0);
  const getScrollElement = useCallback(() => scrollRef.current, []);
  const firstRow = firstRowNumber - 1;

  const rowVirtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement,
    estimateSize: () => ROW_HEIGHT,
    overscan: 6,
    initialRect: INITIAL_RECT,
    scrollPaddingStart: HEADER_HEIGHT,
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
    scrollPaddingStart: numberWidth,
    overscan: 2,
    initialRect: INITIAL_RECT,
  });
  const shownColumns = columnVirtualizer.getVirtualItems();
  const layout = useMemo<ColumnLayout>(
    () => ({ columns, numeric, shown: shownColumns, lead: (shownColumns[0]?.start ?? numberWidth) - numberWidth, numberWidth, totalWidth }),
    [columns, numeric, shownColumns, numberWidth, totalWidth],
  );

  // Resizing: the latest rows are read at the double-click, so the handlers keep their identity.
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const columnsRef = useRef(columns);
  columnsRef.current = columns;
  const onResize = useCallback((column: string, width: number) => setUserWidths((w) => ({ ...w, [column]: width })), []);
  const onFit = useCallback((column: string) => {
    const at = columnsRef.current.indexOf(column);
    if (at >= 0) setUserWidths((w) => ({ ...w, [column]: fitWidth(column, rowsRef.current.map((r) => r[at])) }));
  }, []);

  // The focused cell is kept in view as the keys move it.
  const selection = cellSelection?.selection ?? null;
  const focusRow = selection ? selection.focus.row - firstRow : -1;
  const focusColumn = selection?.focus.column ?? -1;
  useEffect(() => {
    if (focusRow >= 0 && focusRow < rows.length) rowVirtualizer.scrollToIndex(focusRow, { align: "auto" });
    if (focusColumn >= 0 && focusColumn < columns.length) columnVirtualizer.scrollToIndex(focusColumn, { align: "auto" });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a move of the focus scrolls
  }, [focusRow, focusColumn, rows]);

  const dragging = useRef(false);
  useEffect(() => {
    const stop = () => (dragging.current = false);
    window.addEventListener("mouseup", stop);
    return () => window.removeEventListener("mouseup", stop);
  }, []);
  const pointer = cellSelection
    ? {
        onMouseDown(e: MouseEvent) {
          const at = cellAt(e.target);
          if (!at || e.button !== 0) return;
          // A spreadsheet's press: no text selection, the grid takes the keys.
          e.preventDefault();
          scrollRef.current?.focus({ preventScroll: true });
          dragging.current = true;
          cellSelection.onPointer({ row: firstRow + at.pageRow, column: at.column }, e.shiftKey ? "extend" : "click");
        },
        onMouseOver(e: MouseEvent) {
          if (!dragging.current || (e.buttons & 1) === 0) return;
          const at = cellAt(e.target);
          if (at) cellSelection.onPointer({ row: firstRow + at.pageRow, column: at.column }, "extend");
        },
        onDoubleClick(e: MouseEvent) {
          const at = cellAt(e.target);
          if (at) cellSelection.onOpenCell({ row: firstRow + at.pageRow, column: at.column });
        },
        onKeyDown(e: KeyboardEvent) {
          if (e.target !== scrollRef.current) return;
          if (e.key === "Enter" && selection) {
            e.preventDefault();
            cellSelection.onOpenCell(selection.focus);
          } else if (cellSelection.onKey(e)) e.preventDefault();
        },
      }
    : {};
  const range = selection ? rangeOf(selection) : null;
  const search = highlight?.trim() ? highlight : undefined;

  return (
    <div
      ref={scrollRef}
      role="grid"
      aria-label={ariaLabel}
      aria-rowcount={rows.length + 1}
      aria-colcount={columns.length + 1}
      aria-multiselectable={cellSelection ? true : undefined}
      tabIndex={cellSelection ? 0 : undefined}
      className={cn("relative min-h-0 overflow-auto bg-background text-[13px] tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset", className)}
      {...pointer}
    >
      <div style={{ width: totalWidth, minWidth: "100%" }}>
        <HeaderRow layout={layout} tools={columnTools} onHideColumn={onHideColumn} onResize={onResize} onFit={onFit} />
        {rows.length === 0 ? (
          <div className="px-4 py-8 text-center text-muted-foreground">{emptyText}</div>
        ) : (
          <div className="relative" style={{ height: rowVirtualizer.getTotalSize() }}>
            {rowVirtualizer.getVirtualItems().map((item) => {
              const absolute = firstRow + item.index;
              const picked =
                range && absolute >= range.top && absolute <= range.bottom
                  ? { left: range.left, right: range.right, focus: selection && selection.focus.row === absolute ? selection.focus.column : -1 }
                  : null;
              return (
                <GridRow
                  key={item.key}
                  index={item.index}
                  top={item.start}
                  number={firstRowNumber + item.index}
                  row={rows[item.index]}
                  layout={layout}
                  pickedLeft={picked?.left ?? -1}
                  pickedRight={picked?.right ?? -1}
                  focusColumn={picked?.focus ?? -1}
                  highlight={search}
                />
              );
            })}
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

interface HeaderRowProps {
  layout: ColumnLayout;
  tools?: ColumnTools;
  onHideColumn?: (column: string) => void;
  onResize(column: string, width: number): void;
  onFit(column: string): void;
}

const HeaderRow = memo(function HeaderRow({ layout, tools, onHideColumn, onResize, onFit }: HeaderRowProps) {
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
        className="sticky left-0 z-20 flex flex-none items-center justify-end border-r border-border bg-surface px-2 text-muted-foreground"
        style={{ width: layout.numberWidth }}
      >
        #
      </div>
      {layout.lead > 0 && <div aria-hidden className="flex-none" style={{ width: layout.lead }} />}
      {layout.shown.map((item) => (
        // Keyed by the column alone: a header whose width changes under a drag stays the same element.
        <GridHeaderCell
          key={layout.columns[item.index]}
          column={layout.columns[item.index]}
          index={item.index}
          width={item.size}
          numeric={layout.numeric[item.index]}
          tools={tools}
          onHideColumn={onHideColumn}
          onResize={onResize}
          onFit={onFit}
        />
      ))}
    </div>
  );
});

interface GridRowProps {
  index: number;
  top: number;
  number: number;
  row: readonly GridCell[];
  layout: ColumnLayout;
  /** The selected columns on this row (-1 when none), and the focused one; plain numbers keep the memo cheap. */
  pickedLeft: number;
  pickedRight: number;
  focusColumn: number;
  highlight?: string;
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

const GridRow = memo(function GridRow({ index, top, number, row, layout, pickedLeft, pickedRight, focusColumn, highlight }: GridRowProps) {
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
        const picked = item.index >= pickedLeft && item.index <= pickedRight;
        const focused = item.index === focusColumn;
        const match = highlight !== undefined && !isNull && cellMatches(text, highlight);
        return (
          <div
            role="gridcell"
            key={item.key}
            aria-colindex={item.index + 2}
            aria-selected={picked || undefined}
            data-focused={focused || undefined}
            data-match={match || undefined}
            data-hover-text={isNull ? undefined : text}
            data-hover-when-cut=""
            className={cn(
              CELL,
              layout.numeric[item.index] && "text-right",
              isNull && "text-muted-foreground italic",
              picked && "bg-accent/10",
              match && "underline decoration-accent decoration-2 underline-offset-2",
              focused && "outline-2 -outline-offset-2 outline-accent",
            )}
            style={{ width: item.size }}
          >
            {text}
          </div>
        );
      })}
    </div>
  );
});
