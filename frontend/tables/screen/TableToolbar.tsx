import { ChartColumn, Check, Copy, Database, Download, Filter, RefreshCw, Scissors, Search } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../ui/Button";
import { shortcutLabel } from "../../ui/shortcuts";
import { Tooltip } from "../../ui/Tooltip";
import { SplitPopover } from "./SplitPopover";
import type { TableActions } from "./useTableActions";

export interface TableToolbarProps {
  status: string;
  loading: boolean;
  actions: TableActions;
  /** Present when the table can be split: the popover's state and the table's row count. */
  splitting: { rows: number; open: boolean; onOpenChange(open: boolean): void } | null;
  /** The grid's data tools: the filter bar, search and profiles; whether cells are selected and the table is in a view. */
  tools: { filterOpen: boolean; toggleFilter(): void; find(): void; profileAll(): void; selected: boolean; inView: boolean };
}

/** The status line and the tools above the grid. No tool acts while a page loads. */
export function TableToolbar({ status, loading, actions, splitting, tools }: TableToolbarProps) {
  const tool = (label: string, tooltip: string, key: string | null, icon: ReactNode, onClick: () => void) => (
    <Tooltip label={tooltip} shortcut={key ? shortcutLabel(key) : undefined} side="bottom">
      <Button size="sm" variant="ghost" aria-label={label} disabled={loading} onClick={onClick}>
        {icon}
        <span className="hidden md:inline">{label}</span>
      </Button>
    </Tooltip>
  );
  return (
    <div className="flex h-10 shrink-0 items-center gap-1 overflow-x-auto border-b border-border px-3">
      <p role="status" data-testid="table-status" className="mr-auto shrink-0 pr-2 text-xs text-muted-foreground tabular-nums">
        {status}
      </p>
      <Tooltip label="Filter rows" side="bottom">
        <Button size="sm" variant="ghost" aria-label="Filter" aria-pressed={tools.filterOpen} disabled={loading} onClick={tools.toggleFilter} className={tools.filterOpen ? "bg-accent/10 text-accent" : undefined}>
          <Filter aria-hidden className="size-3.5" />
          <span className="hidden md:inline">Filter</span>
        </Button>
      </Tooltip>
      {tool("Find", "Find in table", "F", <Search aria-hidden className="size-3.5" />, tools.find)}
      {tool("Profile all", "Profile all columns", null, <ChartColumn aria-hidden className="size-3.5" />, tools.profileAll)}
      {tool("Copy", tools.selected ? "Copy the selected cells" : "Copy rows", null, actions.copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />, () => void actions.copy())}
      {splitting && (
        <SplitPopover rows={splitting.rows} disabled={loading} open={splitting.open} onOpenChange={splitting.onOpenChange} onSplit={(n) => void actions.split(n)} inView={tools.inView}>
          <span>{tool("Split", "Split CSV", "D", <Scissors aria-hidden className="size-3.5" />, () => splitting.onOpenChange(true))}</span>
        </SplitPopover>
      )}
      {tool("SQL", "SQL with AI", "K", <Database aria-hidden className="size-3.5" />, actions.openSql)}
      {tool("Export", tools.inView ? "Export CSV: the filtered rows or the whole file" : "Export CSV", "S", <Download aria-hidden className="size-3.5" />, () => void actions.exportCsv())}
      {tool("Refresh", "Refresh", "R", <RefreshCw aria-hidden className="size-3.5" />, () => void actions.refresh())}
    </div>
  );
}
