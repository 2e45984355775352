// A table that lives in a database server, shown page by page as a file table
// is: the server's estimate until the user asks for a count, and why a table
// without a key pages more slowly. Copy and Ctrl+C copy the page or the
// selected cells; Export streams the whole table to a CSV or Parquet file.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ScreenHeader } from "../../ui/ScreenHeader";
import { Button } from "../../ui/Button";
import { Spinner } from "../../ui/Spinner";
import type { UnifiedTable } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import { remoteDatabases, type RemoteTableData, type RemoteTarget } from "../../host/remoteDatabases";
import { Check, Copy } from "lucide-react";
import { CellValuePanel } from "../grid/CellValuePanel";
import { DataTableView, type GridCellSelection } from "../grid/DataTableView";
import type { CellPosition } from "../grid/selection";
import { useCellSelection } from "../grid/useCellSelection";
import { useTableKeys } from "../screen/useTableKeys";
import { toast } from "sonner";
import { saveDialog } from "../../host/dialogs";
import { listen } from "../../host/events";
import { paths } from "../../host/paths";
import { SqlDialog } from "../sql/SqlDialog";
import { connectionRepository, toHostConnection } from "./connectionRecords";
import { splitTableName } from "./remoteTableName";
import { useRemoteCopy } from "./useRemoteCopy";

const PAGE_SIZE = 100;

type ExportFormat = "csv" | "parquet";
const FORMATS: Record<ExportFormat, { label: string; filter: string }> = {
  csv: { label: "CSV", filter: "CSV File" },
  parquet: { label: "Parquet", filter: "Parquet File" },
};


export function RemoteTableView({ table }: { table: UnifiedTable }) {
  const [target, setTarget] = useState<RemoteTarget | null>(null);
  const [data, setData] = useState<RemoteTableData | null>(null);
  const [page, setPage] = useState(0);
  // Once counted, every later page is counted too (the count is what the pager shows).
  const exact = useRef(false);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [sqlOpen, setSqlOpen] = useState(false);
  // Columns the user hid from the grid; the page still carries them (the server sends whole rows).
  const [hidden, setHidden] = useState<string[]>([]);
  const [exporting, setExporting] = useState<{ id: string; rows: number } | null>(null);

  useEffect(() => {
    let live = true;
    (async () => {
      const db = useDBStore.getState().db;
      const connections = db ? await connectionRepository(() => db).findAll() : [];
      const connection = connections.find((c) => c.id === table.database_id);
      if (!live) return;
      if (!connection) {
        setError("The connection of this table was removed");
        setLoading(false);
        return;
      }
      setTarget({ connection: toHostConnection(connection), ...splitTableName(table.name) });
    })();
    return () => {
      live = false;
    };
  }, [table.database_id, table.name]);

  const show = useCallback(
    async (next: number) => {
      if (!target) return;
      setLoading(true);
      try {
        let answer = await remoteDatabases.getTableData({ ...target, page: next, pageSize: PAGE_SIZE, exactCount: exact.current });
        // Past the end the server's estimate promised: the host counted the table; show its real last page.
        const last = Math.max(0, Math.ceil(answer.total_rows / PAGE_SIZE) - 1);
        if (answer.total_is_exact && next > last) {
          next = last;
          answer = await remoteDatabases.getTableData({ ...target, page: last, pageSize: PAGE_SIZE, exactCount: exact.current });
        }
        setData(answer);
        setPage(next);
        setError(null);
      } catch (e) {
        setError(e instanceof Error ? e.message : String(e));
      } finally {
        setLoading(false);
      }
    },
    [target],
  );

  useEffect(() => {
    void show(0);
  }, [show]);

  const shownColumns = useMemo(() => (data ? data.columns.filter((c) => !hidden.includes(c)) : []), [data, hidden]);
  const rows = useMemo(() => {
    if (!data) return [];
    const count = data.columns.length > 0 ? (data.data[data.columns[0]]?.length ?? 0) : 0;
    return Array.from({ length: count }, (_, r) => shownColumns.map((c) => data.data[c][r]));
  }, [data, shownColumns]);
  // Cells are selected across pages as on a file table; a new set of columns starts over.
  const cells = useCellSelection({
    bounds: { rows: data?.total_rows ?? 0, columns: shownColumns.length, pageSize: PAGE_SIZE },
    page,
    goToPage: (p) => void show(p),
    resetKey: shownColumns.join("\u0000"),
  });
  const [openCell, setOpenCell] = useState<CellPosition | null>(null);
  const { selection: picked, onPointer, onKey } = cells;
  const cellSelection = useMemo<GridCellSelection>(() => ({ selection: picked, onPointer, onKey, onOpenCell: setOpenCell }), [picked, onPointer, onKey]);
  const openValue = openCell && openCell.row >= page * PAGE_SIZE && openCell.row < page * PAGE_SIZE + rows.length ? rows[openCell.row - page * PAGE_SIZE]?.[openCell.column] : undefined;
  const { copied, copy } = useRemoteCopy({
    data,
    columns: shownColumns,
    selection: cells.selection,
    pageSize: PAGE_SIZE,
    readPage: (p) => {
      if (!target) return Promise.reject(new Error("No data available to copy"));
      return remoteDatabases.getTableData({ ...target, page: p, pageSize: PAGE_SIZE, exactCount: exact.current });
    },
  });
  useTableKeys({ c: () => void copy() }, { loading, anyDialog: sqlOpen });

  // Streamed by the server's COPY into the chosen file, with the rows written so far; Stop cancels it on the server.
  const exportAs = async (format: ExportFormat) => {
    if (!target) return;
    const { label, filter } = FORMATS[format];
    const name = `${table.name.replace(/[^\w.-]+/g, "_")}.${format}`;
    const defaultPath = await paths.resolveDirectory("download", name).catch(() => name);
    const path = await saveDialog({ defaultPath, filters: [{ name: filter, extensions: [format] }] });
    if (typeof path !== "string" || path === "") return;
    const id = `export-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
    setExporting({ id, rows: 0 });
    const unlisten = listen<{ exportId: string; rows: number }>("remote-export-progress", (p) => {
      if (p.exportId === id) setExporting({ id, rows: p.rows });
    });
    try {
      const done = await remoteDatabases.exportTable({ ...target, outputPath: path, exportId: id, format });
      toast.success(`${label} exported successfully`, { description: `${done.rows.toLocaleString("en-US")} rows` });
    } catch (e) {
      toast.error(`Failed to export ${label}: ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      unlisten();
      setExporting(null);
    }
  };

  // The model sees every column, hidden or not: the query runs over the whole table.
  const sampleRows = useMemo(() => (data ? Array.from({ length: Math.min(5, data.data[data.columns[0]]?.length ?? 0) }, (_, r) => data.columns.map((c) => data.data[c][r])) : []), [data]);
  const pages = data ? Math.max(1, Math.ceil(data.total_rows / PAGE_SIZE)) : 1;

  return (
    <>
      <ScreenHeader title={table.name} />
      <div className="flex min-h-0 flex-1 flex-col">
        <div className="flex items-center gap-3 border-b border-border px-3 py-2 text-xs text-muted-foreground">
          <span data-testid="remote-summary">{data?.summary ?? ""}</span>
          {data && !data.total_is_exact && (
            <Button
              size="sm"
              variant="ghost"
              disabled={loading}
              onClick={() => {
                exact.current = true;
                void show(page);
              }}
            >
              Count rows
            </Button>
          )}
          {data?.paging_details && <span title={data.paging_details}>Paged by OFFSET</span>}
          {hidden.length > 0 && (
            <Button size="sm" variant="ghost" onClick={() => setHidden([])}>
              Show all columns
            </Button>
          )}
          <Button size="sm" variant="ghost" className="ml-auto" aria-label="Copy" title={cells.selection ? "Copy the selected cells" : "Copy rows"} disabled={!data || loading} onClick={() => void copy()}>
            {copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />}
            Copy
          </Button>
          {exporting ? (
            <span className="flex items-center gap-2" data-testid="remote-export">
              Exporting… {exporting.rows.toLocaleString("en-US")} rows
              <Button size="sm" variant="ghost" onClick={() => void remoteDatabases.cancelQuery(exporting.id)}>
                Stop
              </Button>
            </span>
          ) : (
            <>
              <Button size="sm" variant="secondary" disabled={!data} onClick={() => void exportAs("csv")}>
                Export CSV
              </Button>
              <Button size="sm" variant="secondary" disabled={!data} onClick={() => void exportAs("parquet")}>
                Export Parquet
              </Button>
            </>
          )}
          <Button size="sm" variant="secondary" disabled={!data} onClick={() => setSqlOpen(true)}>
            SQL
          </Button>
          {loading && <Spinner />}
        </div>
        {error ? (
          <p role="alert" className="p-4 text-[13px] text-danger">
            {error}
          </p>
        ) : (
          <DataTableView
            columns={shownColumns}
            rows={rows}
            onHideColumn={shownColumns.length > 1 ? (c) => setHidden((h) => [...h, c]) : undefined}
            firstRowNumber={page * PAGE_SIZE + 1}
            cellSelection={cellSelection}
            ariaLabel={table.name}
            className="min-h-0 flex-1"
          />
        )}
        <nav aria-label="Pagination" className="flex h-11 shrink-0 items-center gap-2 border-t border-border px-3 text-xs text-muted-foreground tabular-nums">
          <span className="mr-auto" data-testid="page-count">
            Page {(page + 1).toLocaleString("en-US")} of {pages.toLocaleString("en-US")}
          </span>
          <Button size="sm" variant="secondary" disabled={loading || page === 0} onClick={() => void show(0)}>
            First
          </Button>
          <Button size="sm" variant="secondary" disabled={loading || page === 0} onClick={() => void show(page - 1)}>
            Previous
          </Button>
          <Button size="sm" variant="secondary" disabled={loading || page + 1 >= pages} onClick={() => void show(page + 1)}>
            Next
          </Button>
          <Button size="sm" variant="secondary" disabled={loading || page + 1 >= pages} onClick={() => void show(pages - 1)}>
            Last
          </Button>
        </nav>
      </div>
      {openCell && openValue !== undefined && (
        <CellValuePanel column={shownColumns[openCell.column] ?? ""} row={openCell.row} value={openValue} onClose={() => setOpenCell(null)} />
      )}
      {data && (
        <SqlDialog
          open={sqlOpen}
          onOpenChange={setSqlOpen}
          tableSchema={{ tableId: table.id, name: table.name, columns: data.columns, sampleRows: sampleRows, dialect: "postgresql" }}
        />
      )}
    </>
  );
}
