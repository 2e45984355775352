// One chat table: name, size, Copy / SQL / Save, and the grid.
import { Check, Copy, Database, Download, Table2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { toast } from "sonner";
import { tableSize } from "./tableSize";
import { catalogueIdOf, copyTable, saveTable } from "./previewTableActions";
import { CellValuePanel, DataTableView, navigateTo, rangeOf, toTsv, useCellSelection, type CellPosition, type GridCellSelection } from "../../tables/lazy";
import { clipboard } from "../../host/clipboard";
import { SqlDialog, type SqlTableSchema } from "../../tables/lazy";
import type { TableSnapshot } from "../../store/types";
import { usePreviewStore } from "../../store/usePreviewStore";
import { Button } from "../../ui/Button";
import { Tooltip } from "../../ui/Tooltip";

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function TableView({ table, selected }: { table: TableSnapshot; selected: boolean }) {
  const [copied, setCopied] = useState(false);
  const [sqlSchema, setSqlSchema] = useState<SqlTableSchema | null>(null);
  const trigger = usePreviewStore((s) => s.sqlDialogTrigger);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);

  // The full table tools (sort, filter, search, profiles) are on the table screen, which the engine serves from these rows.
  const openAsTable = () => void catalogueIdOf(table).then((tableId) => navigateTo(`/tables/${tableId}`));

  // Cells are selected as on the table screen; every row is here, so the grid is one page.
  const cells = useCellSelection({
    bounds: { rows: table.rows.length, columns: table.columns.length, pageSize: Math.max(1, table.rows.length) },
    page: 0,
    goToPage: () => {},
    resetKey: table.id,
  });
  const [openCell, setOpenCell] = useState<CellPosition | null>(null);
  const { selection, onPointer, onKey } = cells;
  const cellSelection = useMemo<GridCellSelection>(
    () => ({
      selection,
      onPointer,
      onOpenCell: setOpenCell,
      onKey: (e) => {
        if (!(e.ctrlKey || e.metaKey) || e.key.toLowerCase() !== "c" || !selection) return onKey(e);
        const r = rangeOf(selection);
        const text = toTsv(table.rows.slice(r.top, r.bottom + 1).map((row) => row.slice(r.left, r.right + 1)));
        clipboard.writeText(text).then(
          () => toast.success(`Copied ${r.bottom - r.top + 1} rows to clipboard`),
          () => toast.error("Failed to copy to clipboard"),
        );
        return true;
      },
    }),
    [selection, onPointer, onKey, table.rows],
  );

  const openSql = () =>
    void catalogueIdOf(table).then((tableId) => setSqlSchema({ tableId, name: table.name, columns: table.columns, sampleRows: table.rows }));

  // "Analyze with SQL" asks the selected table to open its dialog.
  useEffect(() => {
    if (trigger === 0 || !selected) return;
    usePreviewStore.getState().resetSQLDialogTrigger();
    openSql();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [trigger, selected]);

  const copy = () =>
    copyTable(table)
      .then(() => setCopied(true))
      .catch(() => toast.error("Failed to copy to clipboard"));
  const save = () =>
    saveTable(table)
      .then((path) => {
        if (path) toast.success("CSV file saved successfully", { description: path });
      })
      .catch((error) => toast.error("Failed to save CSV file", { description: messageOf(error) }));

  return (
    <div className="flex min-h-0 flex-1 flex-col" data-testid="table-view">
      <div className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-2">
        <div className="min-w-0 flex-1">
          <h3 className="truncate text-[13px] font-semibold text-foreground">{table.name}</h3>
          <p className="text-xs text-muted-foreground tabular-nums">{tableSize(table.rows.length, table.columns.length)}</p>
        </div>
        <Tooltip label="Copy table as CSV to clipboard" side="bottom">
          <Button size="sm" onClick={copy}>
            {copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />}
            {copied ? "Copied!" : "Copy"}
          </Button>
        </Tooltip>
        <Tooltip label="Open in the table view: sort, filter, find and profile" side="bottom">
          <Button size="sm" onClick={openAsTable}>
            <Table2 aria-hidden className="size-3.5" />
            Open
          </Button>
        </Tooltip>
        <Tooltip label="Query table data with SQL" side="bottom">
          <Button size="sm" onClick={openSql}>
            <Database aria-hidden className="size-3.5" />
            SQL
          </Button>
        </Tooltip>
        <Tooltip label="Export table as CSV file" side="bottom">
          <Button size="sm" onClick={save}>
            <Download aria-hidden className="size-3.5" />
            Save
          </Button>
        </Tooltip>
      </div>
      <DataTableView columns={table.columns} rows={table.rows} cellSelection={cellSelection} emptyText="No data available" ariaLabel={table.name} className="min-h-0 flex-1" />
      {openCell && table.rows[openCell.row] && (
        <CellValuePanel column={table.columns[openCell.column] ?? ""} row={openCell.row} value={table.rows[openCell.row][openCell.column]} onClose={() => setOpenCell(null)} />
      )}
      {sqlSchema && <SqlDialog open onOpenChange={(open) => !open && setSqlSchema(null)} tableSchema={sqlSchema} />}
    </div>
  );
}
