// One column header of the grid: the name (a click sorts, Shift+click adds a
// key), the type icon, the sort arrow with the key's order, a menu (sort,
// filter, profile, hide), the hide button, and a drag handle on the right edge
// (double-click fits the column to its content).
import { ArrowDown, ArrowUp, ChevronDown, EyeOff, Filter, ListX, ChartColumn } from "lucide-react";
import { memo, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "../../ui/DropdownMenu";
import { cn } from "../../ui/cn";
import { clampWidth } from "./columnSizing";
import { ColumnTypeIcon } from "./columnTypeIcon";
import type { EngineColumnType, SortDirection } from "./viewTypes";

/** What the grid can do with its columns; each part is left out where the grid does not offer it. */
export interface ColumnTools {
  sortMark(column: string): { arrow: "▲" | "▼"; order: number | null } | null;
  onSort(column: string, additive: boolean): void;
  /** Sets the column as the only key in a direction, or drops it (null). */
  onSortDirection(column: string, direction: SortDirection | null): void;
  onFilter?(column: string): void;
  onProfile?(column: string): void;
  types?: Readonly<Record<string, EngineColumnType>>;
}

export interface GridHeaderCellProps {
  column: string;
  index: number;
  width: number;
  numeric: boolean;
  tools?: ColumnTools;
  onHideColumn?(column: string): void;
  onResize(column: string, width: number): void;
  onFit(column: string): void;
}

const ICON_BUTTON =
  "flex size-5 shrink-0 items-center justify-center rounded text-muted-foreground outline-none hover:bg-hover hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring";

export const GridHeaderCell = memo(function GridHeaderCell({ column, index, width, numeric, tools, onHideColumn, onResize, onFit }: GridHeaderCellProps) {
  const mark = tools?.sortMark(column) ?? null;
  const sortState = mark ? (mark.arrow === "▲" ? "ascending" : "descending") : tools ? "none" : undefined;
  return (
    <div
      role="columnheader"
      aria-colindex={index + 2}
      aria-sort={sortState}
      data-column={column}
      className="group relative flex min-w-0 flex-none items-center gap-1 border-r border-border px-2"
      style={{ width }}
    >
      <ColumnTypeIcon type={tools?.types?.[column]} />
      {tools ? (
        <button
          type="button"
          data-testid="sort-header"
          aria-label={`Sort by ${column}`}
          onClick={(e) => tools.onSort(column, e.shiftKey)}
          className={cn("min-w-0 flex-1 cursor-default truncate rounded text-left outline-none focus-visible:ring-2 focus-visible:ring-ring", numeric && "text-right")}
        >
          <span data-hover-text={column} data-hover-when-cut="">
            {column}
          </span>
        </button>
      ) : (
        <span className={cn("min-w-0 flex-1 truncate", numeric && "text-right")} data-hover-text={column} data-hover-when-cut="">
          {column}
        </span>
      )}
      {mark && (
        <span data-testid="sort-mark" className="flex shrink-0 items-center text-[11px] text-accent tabular-nums">
          {mark.arrow}
          {mark.order !== null && <sup>{mark.order}</sup>}
        </span>
      )}
      {(onHideColumn || tools) && (
        // Shown over the header's right end on hover or focus, so they take no room from the name when hidden.
        <span className="absolute top-1/2 right-1.5 hidden -translate-y-1/2 items-center gap-0.5 rounded bg-surface pl-1 group-focus-within:flex group-hover:flex has-[[data-state=open]]:flex">
          {onHideColumn && (
            <button type="button" aria-label={`Hide column ${column}`} data-hover-text="Hide column" onClick={() => onHideColumn(column)} className={ICON_BUTTON}>
              <EyeOff aria-hidden className="size-3.5" />
            </button>
          )}
          {tools && <HeaderMenu column={column} tools={tools} sorted={mark !== null} onHideColumn={onHideColumn} />}
        </span>
      )}
      <ResizeHandle column={column} width={width} onResize={onResize} onFit={onFit} />
    </div>
  );
});

function HeaderMenu({ column, tools, sorted, onHideColumn }: { column: string; tools: ColumnTools; sorted: boolean; onHideColumn?(column: string): void }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" aria-label={`Column menu ${column}`} className={ICON_BUTTON}>
          <ChevronDown aria-hidden className="size-3.5" />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent side="bottom">
        <DropdownMenuItem onSelect={() => tools.onSortDirection(column, "asc")}>
          <ArrowUp aria-hidden />
          Sort ascending
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => tools.onSortDirection(column, "desc")}>
          <ArrowDown aria-hidden />
          Sort descending
        </DropdownMenuItem>
        {sorted && (
          <DropdownMenuItem onSelect={() => tools.onSortDirection(column, null)}>
            <ListX aria-hidden />
            Clear sort
          </DropdownMenuItem>
        )}
        <DropdownMenuSeparator />
        {tools.onFilter && (
          <DropdownMenuItem onSelect={() => tools.onFilter?.(column)}>
            <Filter aria-hidden />
            Filter...
          </DropdownMenuItem>
        )}
        {tools.onProfile && (
          <DropdownMenuItem onSelect={() => tools.onProfile?.(column)}>
            <ChartColumn aria-hidden />
            Profile
          </DropdownMenuItem>
        )}
        {onHideColumn && (
          <DropdownMenuItem onSelect={() => onHideColumn(column)}>
            <EyeOff aria-hidden />
            Hide
          </DropdownMenuItem>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function ResizeHandle({ column, width, onResize, onFit }: { column: string; width: number; onResize(column: string, width: number): void; onFit(column: string): void }) {
  const drag = useRef<{ x: number; width: number } | null>(null);
  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    drag.current = { x: e.clientX, width };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    onResize(column, clampWidth(drag.current.width + e.clientX - drag.current.x));
  };
  const end = () => {
    drag.current = null;
  };
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={`Resize column ${column}`}
      data-testid="resize-handle"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onDoubleClick={() => onFit(column)}
      className="absolute inset-y-0 -right-[3px] z-10 w-1.5 cursor-col-resize hover:bg-accent/40"
    />
  );
}
