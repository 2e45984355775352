import { Check } from "lucide-react";
import { Button } from "../../ui/Button";
import { cn } from "../../ui/cn";
import type { UnifiedTable } from "../../store/types";
import { SheetSwitcher } from "../excel/SheetSwitcher";
import { EXCEL_KIND } from "../excel/sheets";
import { formatFileSize, TABLE_TYPE_LABELS, type ColumnType } from "../workspace/tableActions";
import { WorkspaceModal } from "../../ui/WorkspaceModal";

export interface TableInfoDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  table: UnifiedTable;
  columns: string[];
  /** The chosen columns; undefined when nothing was chosen (all are shown). */
  selected: string[] | undefined;
  /** Types of the columns on the page shown. */
  types: Record<string, ColumnType>;
  onToggle(column: string): void;
  onSelectAll(all: boolean): void;
}

const created = (ms: number) =>
  new Date(ms).toLocaleString("en-US", { month: "short", day: "numeric", year: "numeric", hour: "2-digit", minute: "2-digit" });

export function TableInfoDialog({ open, onOpenChange, table, columns, selected, types, onToggle, onSelectAll }: TableInfoDialogProps) {
  const isShown = (c: string) => !selected || selected.length === 0 || selected.includes(c);
  const shown = columns.filter(isShown).length;
  const allShown = shown === columns.length;
  const rows: [string, string][] = [
    ["Table Type", TABLE_TYPE_LABELS[table.table_type] ?? table.table_type],
    ["Created", created(table.created_at)],
    ["File Path", table.filepath ?? "—"],
    ["File Size", formatFileSize(table.filesize)],
    ["Table ID", table.id],
  ];
  return (
    <WorkspaceModal open={open} onOpenChange={onOpenChange} title={table.name} className="w-[min(560px,calc(100vw-32px))]">
      <div className="flex flex-col gap-4 text-[13px]">
        <div className="flex gap-2">
          <span className="rounded-md bg-surface px-2 py-0.5 text-xs tabular-nums">{(table.num_rows ?? 0).toLocaleString("en-US")} rows</span>
          <span className="rounded-md bg-surface px-2 py-0.5 text-xs tabular-nums">{columns.length} columns</span>
        </div>
        <section>
          <h3 className="mb-1.5 text-xs font-semibold text-muted-foreground uppercase">Metadata</h3>
          <dl className="grid grid-cols-[110px_1fr] gap-x-3 gap-y-1">
            {rows.map(([k, v]) => (
              <div key={k} className="contents">
                <dt className="text-muted-foreground">{k}</dt>
                <dd className={cn("min-w-0 break-all", (k === "File Path" || k === "Table ID") && "font-mono text-xs")}>{v}</dd>
              </div>
            ))}
          </dl>
        </section>
        {table.table_type === EXCEL_KIND && <SheetSwitcher table={table} onOpened={() => onOpenChange(false)} />}
        <section>
          <div className="mb-1.5 flex items-center justify-between">
            <h3 className="text-xs font-semibold text-muted-foreground uppercase">Schema</h3>
            {columns.length > 0 && (
              <div className="flex items-center gap-2">
                <span className="text-xs text-muted-foreground tabular-nums">
                  {selected && selected.length > 0 ? `${shown} of ${columns.length} columns selected` : `${columns.length} columns`}
                </span>
                {/* Deselect All leaves the first column; with one column there is nothing to deselect. */}
                {(columns.length > 1 || !allShown) && (
                  <Button size="sm" variant="secondary" onClick={() => onSelectAll(!allShown)}>
                    {allShown ? "Deselect All" : "Select All"}
                  </Button>
                )}
              </div>
            )}
          </div>
          {columns.length === 0 ? (
            <div className="rounded-md border border-border bg-surface px-3 py-3 text-center">
              <p className="font-medium">No schema available</p>
              <p className="mt-0.5 text-xs text-muted-foreground">
                Schema information is not available for this table. This may be an Excel file or the metadata hasn't been loaded yet.
              </p>
            </div>
          ) : (
            <ol className="max-h-64 overflow-y-auto rounded-md border border-border">
              {columns.map((c, i) => (
                <li key={c}>
                  <button
                    type="button"
                    aria-pressed={isShown(c)}
                    disabled={isShown(c) && shown === 1}
                    onClick={() => onToggle(c)}
                    className="flex h-8 w-full cursor-default items-center gap-2 px-3 text-left outline-none hover:bg-hover focus-visible:bg-hover disabled:opacity-60 disabled:hover:bg-transparent"
                  >
                    <span className="w-6 text-right text-xs text-muted-foreground tabular-nums">{i + 1}</span>
                    <span className={cn("flex size-4 items-center justify-center rounded border border-border", isShown(c) && "border-accent bg-accent text-accent-foreground")}>
                      {isShown(c) && <Check aria-hidden className="size-3" />}
                    </span>
                    <span className="min-w-0 flex-1 truncate font-mono text-xs">{c}</span>
                    {types[c] && <span className="shrink-0 font-mono text-[11px] text-muted-foreground">{types[c]}</span>}
                  </button>
                </li>
              ))}
            </ol>
          )}
        </section>
      </div>
    </WorkspaceModal>
  );
}
