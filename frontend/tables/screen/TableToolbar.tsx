import { Check, Copy, Database, Download, RefreshCw, Scissors } from "lucide-react";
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
}

/** The status line and the tools above the grid. No tool acts while a page loads. */
export function TableToolbar({ status, loading, actions, splitting }: TableToolbarProps) {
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
      {tool("Copy", "Copy rows", null, actions.copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />, () => void actions.copy())}
      {splitting && (
        <SplitPopover rows={splitting.rows} disabled={loading} open={splitting.open} onOpenChange={splitting.onOpenChange} onSplit={(n) => void actions.split(n)}>
          <span>{tool("Split", "Split CSV", "D", <Scissors aria-hidden className="size-3.5" />, () => splitting.onOpenChange(true))}</span>
        </SplitPopover>
      )}
      {tool("SQL", "SQL with AI", "K", <Database aria-hidden className="size-3.5" />, actions.openSql)}
      {tool("Export", "Export CSV", "S", <Download aria-hidden className="size-3.5" />, () => void actions.exportCsv())}
      {tool("Refresh", "Refresh", "R", <RefreshCw aria-hidden className="size-3.5" />, () => void actions.refresh())}
    </div>
  );
}
