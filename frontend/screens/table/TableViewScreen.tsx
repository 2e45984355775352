// "/tables/:id": one table, a page of 100 rows at a time.
import { Check, ChevronLeft, ChevronRight, CircleHelp, Copy, Database, Download, Info, RefreshCw, Scissors } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Link, useNavigate, useParams } from "react-router";
import { toast } from "sonner";
import { ScreenHeader } from "../../components/layout/ScreenHeader";
import { DataTableView } from "../../components/grid/DataTableView";
import { SqlDialog } from "../../components/sql-dialog/SqlDialog";
import { Button } from "../../components/ui/Button";
import { Spinner } from "../../components/ui/Spinner";
import { Tooltip } from "../../components/ui/Tooltip";
import { clipboard } from "../../host/clipboard";
import { openDialog, saveDialog } from "../../host/dialogs";
import { fs } from "../../host/fs";
import { paths } from "../../host/paths";
import { tables } from "../../host/tables";
import { shortcutLabel } from "../../shell/shortcuts";
import { NOT_INITIALIZED } from "../../store/sqlDatabase";
import type { UnifiedTable } from "../../store/types";
import { useCurrentTableStore } from "../../store/useCurrentTableStore";
import { useDataStore } from "../../store/useDataStore";
import { useDBStore } from "../../store/useDBStore";
import { pageRows, toCsv } from "../../workspace/csvText";
import { PAGE_SIZE, pageCount } from "../../workspace/pageKey";
import { columnTypes, exportFileName, formatLoadTime, pageAsCsv, parseColumnNames, sampleRowsOf } from "../../workspace/tableActions";
import { isMissingFileError, messageOf, type ViewedTable } from "../../workspace/tableView";
import { pageCache, TABLE_DATA_NOT_FOUND, tableViewStore, useTableView } from "../../workspace/useTableView";
import { FileNotFoundDialog } from "./FileNotFoundDialog";
import { GoToPageDialog } from "./GoToPageDialog";
import { SplitPopover } from "./SplitPopover";
import { TableInfoDialog } from "./TableInfoDialog";

const grouped = (n: number) => n.toLocaleString("en-US");

/** Finds the catalogue entry: from the loaded list, else once from the database. */
function useCatalogueEntry(id: string | undefined): { table: UnifiedTable | null; missing: boolean } {
  const listed = useDataStore((s) => s.unifiedTables.find((t) => t.id === id) ?? null);
  const [looked, setLooked] = useState<{ id: string; table: UnifiedTable | null } | null>(null);
  useEffect(() => {
    if (!id || listed || looked?.id === id) return;
    let live = true;
    (async () => {
      if (!useDBStore.getState().isInitialized) await useDataStore.getState().initDb();
      const table = await useDataStore.getState().loadTableById(id);
      if (live) setLooked({ id, table });
    })();
    return () => {
      live = false;
    };
  }, [id, listed, looked?.id]);
  const found = looked && looked.id === id ? looked : null;
  return { table: listed ?? found?.table ?? null, missing: !listed && found !== null && found.table === null };
}

export function TableViewScreen() {
  const { id } = useParams();
  const navigate = useNavigate();
  const { table, missing } = useCatalogueEntry(id);

  useEffect(() => {
    if (id) useCurrentTableStore.getState().setCurrentTableId(id);
  }, [id]);

  useEffect(() => {
    if (!missing) return;
    toast.error("Table not found");
    navigate("/tables");
  }, [missing, navigate]);

  if (!table) {
    return (
      <>
        <ScreenHeader title="Tables" />
        <div className="flex flex-1 items-center justify-center gap-2 text-[13px] text-muted-foreground">
          <Spinner />
          {missing ? "Table not found" : "Loading table..."}
        </div>
      </>
    );
  }
  return <TableView key={table.id} table={table} />;
}

function TableView({ table }: { table: UnifiedTable }) {
  const navigate = useNavigate();
  const catalogueColumns = useMemo(() => parseColumnNames(table.column_names), [table.column_names]);
  const viewed: ViewedTable = useMemo(
    () => ({ id: table.id, isSnapshot: table.table_type === "table_data", filepath: table.filepath, columns: catalogueColumns, numRows: table.num_rows ?? 0 }),
    [table.id, table.table_type, table.filepath, catalogueColumns, table.num_rows],
  );

  const data = useTableView((s) => s.tableDataByTable[table.id]);
  const view = useTableView((s) => s.viewByTable[table.id]);
  const page = useTableView((s) => s.currentPageByTable[table.id] ?? 0);
  const selected = useTableView((s) => s.selectedColumnsByTable[table.id]);

  const [copied, setCopied] = useState(false);
  const [splitOpen, setSplitOpen] = useState(false);
  const [sqlOpen, setSqlOpen] = useState(false);
  const [infoOpen, setInfoOpen] = useState(false);
  const [goOpen, setGoOpen] = useState(false);
  const [notFoundOpen, setNotFoundOpen] = useState(false);

  const loading = view?.loading ?? !data;
  const error = view?.error ?? null;
  const total = data?.total_rows ?? viewed.numRows;
  const pages = pageCount(total);
  const shownData = data; // the view only ever stores the page asked for
  const visible = useMemo(() => (selected && selected.length > 0 ? selected : catalogueColumns.length > 0 ? catalogueColumns : (shownData?.columns ?? [])), [selected, catalogueColumns, shownData]);
  const gridColumns = useMemo(() => (shownData ? visible.filter((c) => c in shownData.data) : []), [shownData, visible]);
  const gridRows = useMemo(() => (shownData ? pageRows(gridColumns, shownData.data) : []), [shownData, gridColumns]);
  const shownTypes = useMemo(() => (shownData ? columnTypes(shownData) : {}), [shownData]);

  // Time from asking for a page to the frame that shows it, for the benchmark.
  const asked = useRef<{ page: number; at: number } | null>(null);
  const show = useCallback(
    (target?: number, options?: { refresh?: boolean }) => {
      asked.current = { page: target ?? tableViewStore.getState().currentPageByTable[table.id] ?? 0, at: performance.now() };
      return tableViewStore.getState().showPage(viewed, target, options);
    },
    [viewed, table.id],
  );
  useLayoutEffect(() => {
    const request = asked.current;
    if (!request || !shownData || loading || shownData.page !== request.page) return;
    asked.current = null;
    const detail = { page: request.page, hits: pageCache.hits, misses: pageCache.misses };
    // The page is in the document now; the frame that paints it comes next.
    performance.measure("gw-page-committed", { start: request.at, end: performance.now(), detail });
    requestAnimationFrame(() => {
      performance.measure("gw-page-shown", { start: request.at, end: performance.now(), detail });
    });
  }, [shownData, loading]);

  useEffect(() => {
    void show();
  }, [show]);

  useEffect(() => {
    if (error && viewed.filepath && !viewed.isSnapshot && isMissingFileError(error)) setNotFoundOpen(true);
  }, [error, viewed.filepath, viewed.isSnapshot]);

  const goTo = (target: number) => {
    if (loading || target < 0 || (pages > 0 && target >= pages) || target === page) return;
    void show(target);
  };

  const setColumnShown = (column: string, shown: boolean) => {
    const current = tableViewStore.getState().visibleColumns(viewed);
    const next = shown ? [...current.filter((c) => c !== column), column] : current.filter((c) => c !== column);
    // An empty choice means "every column", so the last visible column stays.
    if (next.length === 0) return;
    tableViewStore.getState().setSelectedColumns(table.id, next);
    toast.success(shown ? `Column "${column}" is now visible` : `Column "${column}" is now hidden`);
    void show();
  };
  // One function for the grid's whole life, so a re-render of the screen (status, loading) leaves the memoised grid alone.
  const setColumnShownRef = useRef(setColumnShown);
  setColumnShownRef.current = setColumnShown;
  const hideColumn = useCallback((column: string) => setColumnShownRef.current(column, false), []);
  const isShown = (column: string) => !selected || selected.length === 0 || selected.includes(column);

  const copy = async () => {
    if (!shownData) return void toast.error("No data available to copy");
    try {
      const { text, rows } = pageAsCsv(shownData, gridColumns);
      await clipboard.writeText(text);
      toast.success(`Copied ${rows} rows to clipboard`);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      console.error("Failed to copy to clipboard:", e);
      toast.error("Failed to copy to clipboard");
    }
  };

  const split = async (count: number) => {
    try {
      const outputDir = await openDialog({ directory: true, title: "Select Output Directory for Split Files" });
      if (!outputDir) return;
      const toastId = toast.loading(`Splitting CSV into ${count} files...`);
      try {
        if (viewed.isSnapshot) {
          const snapshot = await readSnapshot(table.id);
          await tables.splitTable({ csvData: toCsv(snapshot.columns, snapshot.rows, { lineEnd: "\r\n" }), inputPath: null, outputDir, numSplits: count });
        } else {
          if (!viewed.filepath) throw new Error("No file path available");
          await tables.splitTable({ csvData: null, inputPath: viewed.filepath, outputDir, numSplits: count });
        }
        toast.success(`Successfully split CSV into ${count} files`, { id: toastId });
      } catch (e) {
        toast.error(`Failed to split CSV: ${messageOf(e)}`, { id: toastId });
      }
    } catch (e) {
      toast.error(`Failed to split CSV: ${messageOf(e)}`);
    }
  };

  const exportCsv = async () => {
    let toastId: string | number | undefined;
    try {
      const name = exportFileName(table.name ?? "");
      const defaultPath = await paths.resolveDirectory("download", name).catch(() => name);
      const path = await saveDialog({ defaultPath, filters: [{ name: "CSV File", extensions: ["csv"] }] });
      if (typeof path !== "string" || path === "") return; // cancelled
      toastId = toast.loading("Exporting CSV...");
      if (viewed.isSnapshot) {
        const snapshot = await readSnapshot(table.id);
        await fs.writeTextFile(path, toCsv(snapshot.columns, snapshot.rows));
      } else {
        if (!viewed.filepath) throw new Error("No file path available");
        await tables.saveTable({ inputPath: viewed.filepath, outputPath: path });
      }
      toast.success("CSV exported successfully", { id: toastId });
    } catch (e) {
      const message = messageOf(e);
      const known = [NOT_INITIALIZED, TABLE_DATA_NOT_FOUND, "No file path available"].includes(message);
      toast.error(known ? message : `Failed to export CSV: ${message}`, { id: toastId });
    }
  };

  const refresh = async () => {
    try {
      await show(undefined, { refresh: true });
      toast.success("Table data refreshed");
    } catch (e) {
      toast.error(`Failed to refresh: ${messageOf(e)}`);
    }
  };

  const openSql = () => {
    if (!shownData) return void toast.error("Please wait for table data to load before using SQL");
    setSqlOpen(true);
  };

  const canSplit = table.table_type === "local_csv" || table.table_type === "table_data";
  const anyDialog = sqlOpen || infoOpen || goOpen || notFoundOpen || splitOpen;

  // Keyboard: the page, the toolbar and the info dialog; none acts while a page loads.
  const keys = useRef<Record<string, () => void>>({});
  keys.current = {
    "[": () => goTo(page - 1),
    "]": () => goTo(page + 1),
    d: () => canSplit && setSplitOpen(true),
    k: openSql,
    s: () => void exportCsv(),
    r: () => void refresh(),
    i: () => setInfoOpen(true),
    c: () => void copy(),
  };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return;
      const key = e.key.toLowerCase();
      // Ctrl+C copies the page only when it would copy nothing else: no selected text, no field in use.
      if (key === "c" && (isEditable(e.target) || (window.getSelection()?.toString() ?? "") !== "")) return;
      const action = keys.current[key];
      if (!action) return;
      e.preventDefault();
      if (loading || anyDialog) return;
      action();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [loading, anyDialog]);

  const first = page * PAGE_SIZE + 1;
  const last = page * PAGE_SIZE + gridRows.length;
  const status = loading
    ? "Loading..."
    : error
      ? "Error loading data"
      : `Showing ${grouped(gridRows.length ? first : 0)}-${grouped(last)} of ${grouped(total)} rows (${formatLoadTime(view?.loadTimeMs ?? 0)})`;

  const tool = (label: string, tooltip: string, key: string | null, icon: React.ReactNode, onClick: () => void, extra: { disabled?: boolean } = {}) => (
    <Tooltip label={tooltip} shortcut={key ? shortcutLabel(key) : undefined} side="bottom">
      <Button size="sm" variant="ghost" aria-label={label} disabled={loading || extra.disabled} onClick={onClick}>
        {icon}
        <span className="hidden md:inline">{label}</span>
      </Button>
    </Tooltip>
  );

  return (
    <>
      <ScreenHeader
        title={
          <span className="flex min-w-0 items-center gap-1.5">
            <Link to="/tables" className="shrink-0 text-muted-foreground hover:text-foreground">
              All Tables
            </Link>
            <ChevronRight aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
            <span className="truncate" data-testid="table-name">
              {table.name}
            </span>
          </span>
        }
      >
        <span className="hidden shrink-0 items-center gap-1.5 text-xs text-muted-foreground tabular-nums sm:flex">
          <span className="rounded bg-surface px-1.5 py-0.5">{grouped(table.num_rows ?? total)} rows</span>
          <span className="rounded bg-surface px-1.5 py-0.5">{catalogueColumns.length || gridColumns.length} cols</span>
          {selected && selected.length > 0 && selected.length < catalogueColumns.length && (
            <span className="rounded bg-accent/10 px-1.5 py-0.5 text-accent">{selected.length} active</span>
          )}
        </span>
        <Tooltip label="Table info" shortcut={shortcutLabel("I")} side="bottom">
          <Button size="icon-sm" variant="ghost" aria-label="Table info" onClick={() => setInfoOpen(true)}>
            <Info aria-hidden className="size-4" />
          </Button>
        </Tooltip>
        <Tooltip label="View help and documentation" shortcut={shortcutLabel("0")} side="bottom">
          <Button size="sm" variant="ghost" onClick={() => navigate("/help")}>
            <CircleHelp aria-hidden className="size-4" />
            <span className="hidden md:inline">Help</span>
          </Button>
        </Tooltip>
      </ScreenHeader>

      <div className="flex h-10 shrink-0 items-center gap-1 overflow-x-auto border-b border-border px-3">
        <p role="status" data-testid="table-status" className="mr-auto shrink-0 pr-2 text-xs text-muted-foreground tabular-nums">
          {status}
        </p>
        {tool("Copy", "Copy rows", null, copied ? <Check aria-hidden className="size-3.5" /> : <Copy aria-hidden className="size-3.5" />, () => void copy())}
        {canSplit && (
          <SplitPopover rows={table.num_rows ?? 0} disabled={loading} open={splitOpen} onOpenChange={setSplitOpen} onSplit={(n) => void split(n)}>
            <span>{tool("Split", "Split CSV", "D", <Scissors aria-hidden className="size-3.5" />, () => setSplitOpen(true))}</span>
          </SplitPopover>
        )}
        {tool("SQL", "SQL with AI", "K", <Database aria-hidden className="size-3.5" />, openSql)}
        {tool("Export", "Export CSV", "S", <Download aria-hidden className="size-3.5" />, () => void exportCsv())}
        {tool("Refresh", "Refresh", "R", <RefreshCw aria-hidden className="size-3.5" />, () => void refresh())}
      </div>

      <div className="relative flex min-h-0 flex-1 flex-col">
        {error ? (
          <div role="alert" className="m-4 rounded-md border border-danger/40 bg-danger/10 px-4 py-3 text-[13px]">
            <p className="font-semibold text-danger">Failed to load table data</p>
            <p className="mt-1 font-mono text-xs break-words text-foreground">{error}</p>
          </div>
        ) : shownData ? (
          <DataTableView
            ariaLabel={table.name}
            columns={gridColumns}
            rows={gridRows}
            firstRowNumber={first}
            onHideColumn={gridColumns.length > 1 ? hideColumn : undefined}
            className={loading ? "flex-1 opacity-60" : "flex-1"}
          />
        ) : (
          <div className="flex flex-1 items-center justify-center gap-2 text-[13px] text-muted-foreground">
            <Spinner />
            Loading...
          </div>
        )}
      </div>

      {pages > 1 && !error && (
        <nav aria-label="Pagination" className="flex h-11 shrink-0 items-center gap-2 border-t border-border px-3 text-xs text-muted-foreground tabular-nums">
          <span className="mr-auto" data-testid="page-count">
            Page {grouped(page + 1)} of {grouped(pages)}
          </span>
          <Tooltip label="Previous" shortcut={shortcutLabel("[")} side="top">
            <Button size="sm" variant="secondary" disabled={loading || page === 0} onClick={() => goTo(page - 1)}>
              <ChevronLeft aria-hidden className="size-3.5" />
              Previous
            </Button>
          </Tooltip>
          <Tooltip label="Click to navigate to page" side="top">
            <Button size="sm" variant="ghost" data-testid="go-to-page" onClick={() => setGoOpen(true)}>
              Page {grouped(page + 1)}
            </Button>
          </Tooltip>
          <Tooltip label="Next" shortcut={shortcutLabel("]")} side="top">
            <Button size="sm" variant="secondary" disabled={loading || page >= pages - 1} onClick={() => goTo(page + 1)}>
              Next
              <ChevronRight aria-hidden className="size-3.5" />
            </Button>
          </Tooltip>
        </nav>
      )}

      <GoToPageDialog open={goOpen} onOpenChange={setGoOpen} pages={pages} onGo={(p) => goTo(p)} />
      <TableInfoDialog
        open={infoOpen}
        onOpenChange={setInfoOpen}
        table={table}
        columns={catalogueColumns}
        selected={selected}
        types={shownTypes}
        onToggle={(c) => setColumnShown(c, !isShown(c))}
        onSelectAll={(all) => {
          // Deselect All keeps the first column: an empty choice would mean "every column".
          tableViewStore.getState().setSelectedColumns(table.id, all ? catalogueColumns : catalogueColumns.slice(0, 1));
          void show();
        }}
      />
      <FileNotFoundDialog open={notFoundOpen} onOpenChange={setNotFoundOpen} path={viewed.filepath ?? ""} />
      {shownData && (
        <SqlDialog
          open={sqlOpen}
          onOpenChange={setSqlOpen}
          tableSchema={{ tableId: table.id, name: table.name, columns: gridColumns, sampleRows: sampleRowsOf(shownData, gridColumns) }}
        />
      )}
    </>
  );
}

function isEditable(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
}

async function readSnapshot(tableId: string) {
  if (!useDBStore.getState().isInitialized) throw new Error(NOT_INITIALIZED);
  const snapshot = await useDBStore.getState().tablesData.findByTableId(tableId);
  if (!snapshot) throw new Error(TABLE_DATA_NOT_FOUND);
  return snapshot;
}
