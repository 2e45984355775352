// "/tables/:id": one table, a page of 100 rows at a time.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { toast } from "sonner";
import { ScreenHeader } from "../../ui/ScreenHeader";
import { Spinner } from "../../ui/Spinner";
import type { UnifiedTable } from "../../store/types";
import { useCurrentTableStore } from "../../store/useCurrentTableStore";
import { SheetProgressLine } from "../excel/SheetProgressLine";
import { EXCEL_KIND, sheetArgument } from "../excel/sheets";
import { RemoteTableView } from "../databases/RemoteTableView";
import { CellValuePanel } from "../grid/CellValuePanel";
import { DataTableView, type GridCellSelection } from "../grid/DataTableView";
import { FilterBar } from "../grid/FilterBar";
import { SearchBox } from "../grid/SearchBox";
import { selectCell, type CellPosition } from "../grid/selection";
import { statusText } from "../grid/statusText";
import { useCellSelection } from "../grid/useCellSelection";
import { viewForEngine } from "../grid/viewTypes";
import { SqlDialog } from "../sql/SqlDialog";
import { pageRows } from "../workspace/csvText";
import { PAGE_SIZE, pageCount } from "../workspace/pageKey";
import { columnTypes, formatLoadTime, parseColumnNames, sampleRowsOf } from "../workspace/tableActions";
import { ExportChoiceDialog } from "./ExportChoiceDialog";
import { ColumnProfileCard, ProfileAllDialog } from "./ProfilePanels";
import { useColumnProfiles } from "./useColumnProfiles";
import { useColumnTypes } from "./useColumnTypes";
import { useFindInTable } from "./useFindInTable";
import { useViewControls } from "./useViewControls";
import { isMissingFileError, type ViewedTable } from "../workspace/tableView";
import { tableViewStore, useTableView } from "../workspace/useTableView";
import { FileNotFoundDialog } from "./FileNotFoundDialog";
import { GoToPageDialog } from "./GoToPageDialog";
import { TableInfoDialog } from "./TableInfoDialog";
import { TablePager } from "./TablePager";
import { TableScreenHeader } from "./TableScreenHeader";
import { TableToolbar } from "./TableToolbar";
import { useCatalogueEntry } from "./useCatalogueEntry";
import { useShowPage } from "./useShowPage";
import { useTableActions } from "./useTableActions";
import { useTableDialogs } from "./useTableDialogs";
import { useTableKeys } from "./useTableKeys";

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
  // A table in a database server is read there, page by page.
  if (table.table_type === "remote_database") return <RemoteTableView key={table.id} table={table} />;
  return <TableView key={table.id} table={table} />;
}

function TableView({ table }: { table: UnifiedTable }) {
  const catalogueColumns = useMemo(() => parseColumnNames(table.column_names), [table.column_names]);
  const sheet = useMemo(() => sheetArgument({ id: table.id, table_type: table.table_type }).sheet, [table.id, table.table_type]);
  const viewed: ViewedTable = useMemo(
    () => ({
      id: table.id,
      isSnapshot: table.table_type === "table_data",
      filepath: table.filepath,
      columns: catalogueColumns,
      numRows: table.num_rows ?? 0,
      ...(sheet === undefined ? {} : { sheet }),
    }),
    [table.id, table.table_type, table.filepath, catalogueColumns, table.num_rows, sheet],
  );

  const data = useTableView((s) => s.tableDataByTable[table.id]);
  const view = useTableView((s) => s.viewByTable[table.id]);
  const page = useTableView((s) => s.currentPageByTable[table.id] ?? 0);
  const selected = useTableView((s) => s.selectedColumnsByTable[table.id]);
  const dialogs = useTableDialogs();

  const loading = view?.loading ?? !data;
  const error = view?.error ?? null;
  const total = data?.total_rows ?? viewed.numRows;
  const pages = pageCount(total);
  const shownData = data; // the view only ever stores the page asked for
  const visible = useMemo(() => (selected && selected.length > 0 ? selected : catalogueColumns.length > 0 ? catalogueColumns : (shownData?.columns ?? [])), [selected, catalogueColumns, shownData]);
  const gridColumns = useMemo(() => (shownData ? visible.filter((c) => c in shownData.data) : []), [shownData, visible]);
  const gridRows = useMemo(() => (shownData ? pageRows(gridColumns, shownData.data) : []), [shownData, gridColumns]);
  const shownTypes = useMemo(() => (shownData ? columnTypes(shownData) : {}), [shownData]);

  const show = useShowPage(viewed, shownData, loading);
  useEffect(() => {
    void show();
  }, [show]);

  // A filter's error ('Referenced column "x" not found') is the filter's, said in the filter bar: only a plain read
  // that fails may mean the file is gone.
  const inView = useTableView((s) => viewForEngine(s.tableViewById[table.id]) !== undefined);
  const { setNotFoundOpen } = dialogs;
  useEffect(() => {
    if (error && !inView && viewed.filepath && !viewed.isSnapshot && isMissingFileError(error)) setNotFoundOpen(true);
  }, [error, inView, viewed.filepath, viewed.isSnapshot, setNotFoundOpen]);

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

  // The data tools: sort and filters (the view), column types, profiles, cell selection, search.
  const types = useColumnTypes(viewed.isSnapshot ? null : viewed.filepath, shownData);
  const profiles = useColumnProfiles(viewed, useTableView((s) => s.tableViewById[table.id]));
  const controls = useViewControls({ tableId: table.id, types, showFirstPage: () => void show(0), onProfile: (c) => void profiles.profileColumn(c) });
  const [exportChoiceOpen, setExportChoiceOpen] = useState(false);
  const cells = useCellSelection({
    bounds: { rows: total, columns: gridColumns.length, pageSize: PAGE_SIZE },
    page,
    goToPage: (p) => void show(p),
    resetKey: `${JSON.stringify(controls.view)}|${gridColumns.join("\u0000")}`,
  });
  const [openCell, setOpenCell] = useState<CellPosition | null>(null);
  const find = useFindInTable({
    viewed,
    view: controls.view,
    firstShownRow: page * PAGE_SIZE,
    showRow: (row) => {
      const target = Math.floor(row / PAGE_SIZE);
      if (target !== page) void show(target);
      cells.setSelection(selectCell({ row, column: cells.selection?.focus.column ?? 0 }, { rows: total, columns: gridColumns.length, pageSize: PAGE_SIZE }));
    },
  });
  const { selection: picked, onPointer, onKey } = cells;
  const cellSelection = useMemo<GridCellSelection>(() => ({ selection: picked, onPointer, onKey, onOpenCell: setOpenCell }), [picked, onPointer, onKey]);
  const openValue = openCell && openCell.row >= page * PAGE_SIZE && openCell.row < page * PAGE_SIZE + gridRows.length ? gridRows[openCell.row - page * PAGE_SIZE]?.[openCell.column] : undefined;

  const actions = useTableActions({
    table,
    viewed,
    shownData,
    gridColumns,
    show,
    openSqlDialog: () => dialogs.setSqlOpen(true),
    selection: cells.selection,
    view: controls.view,
    askExportChoice: () => setExportChoiceOpen(true),
  });
  const canSplit = table.table_type === "local_csv" || table.table_type === "table_data";

  // Keyboard: the page, the toolbar, search and the info dialog.
  useTableKeys(
    {
      "[": () => goTo(page - 1),
      "]": () => goTo(page + 1),
      d: () => canSplit && dialogs.setSplitOpen(true),
      k: actions.openSql,
      s: () => void actions.exportCsv(),
      r: () => void actions.refresh(),
      i: () => dialogs.setInfoOpen(true),
      c: () => void actions.copy(),
      f: find.openBox,
    },
    { loading, anyDialog: dialogs.anyDialog || exportChoiceOpen || profiles.all !== null },
  );

  const first = page * PAGE_SIZE + 1;
  const status = statusText({
    loading,
    error: error !== null,
    page,
    pageSize: PAGE_SIZE,
    shownRows: gridRows.length,
    totalRows: total,
    unfilteredRows: controls.filtered ? shownData?.unfiltered_rows : undefined,
    loadTime: formatLoadTime(view?.loadTimeMs ?? 0),
  });

  return (
    <>
      <TableScreenHeader
        name={table.name}
        rows={table.num_rows ?? total}
        columns={catalogueColumns.length || gridColumns.length}
        active={selected && selected.length > 0 && selected.length < catalogueColumns.length ? selected.length : null}
        onInfo={() => dialogs.setInfoOpen(true)}
      />
      <TableToolbar
        status={status}
        loading={loading}
        actions={actions}
        splitting={canSplit ? { rows: table.num_rows ?? 0, open: dialogs.splitOpen, onOpenChange: dialogs.setSplitOpen } : null}
        tools={{
          filterOpen: controls.filterBar.open,
          toggleFilter: controls.filterBar.toggle,
          find: find.openBox,
          profileAll: () => void profiles.profileAll(),
          selected: cells.selection !== null,
          inView: controls.view.sort !== undefined && controls.view.sort.length > 0 || controls.filtered,
        }}
      />
      {controls.filterBar.open && (
        <FilterBar
          columns={gridColumns.length > 0 ? gridColumns : catalogueColumns}
          types={types}
          filters={controls.view.filters ?? []}
          condition={controls.view.condition ?? ""}
          error={controls.filtered ? error : null}
          onChange={controls.filterBar.setFilters}
          addFor={controls.filterBar.addFor}
          onAddForHandled={controls.filterBar.onAddForHandled}
          disabled={loading}
        />
      )}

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
            columnTools={controls.columnTools}
            cellSelection={cellSelection}
            highlight={find.open ? find.state.text : undefined}
            className={loading ? "flex-1 opacity-60" : "flex-1"}
          />
        ) : (
          <div className="flex flex-1 flex-col items-center justify-center gap-3 text-[13px] text-muted-foreground">
            <div className="flex items-center gap-2">
              <Spinner />
              Loading...
            </div>
            {/* A workbook's sheet is converted before its first page: a big one takes a while. */}
            {table.table_type === EXCEL_KIND && table.filepath && <SheetProgressLine filePath={table.filepath} sheet={sheet} />}
          </div>
        )}
        {find.open && <SearchBox state={find.state} onText={find.setText} onGo={find.go} onClose={find.close} />}
        {profiles.column && <ColumnProfileCard name={profiles.column.name} result={profiles.column.result} onClose={profiles.closeColumn} />}
      </div>
      {openCell && openValue !== undefined && (
        <CellValuePanel column={gridColumns[openCell.column] ?? ""} row={openCell.row} value={openValue} onClose={() => setOpenCell(null)} />
      )}

      {pages > 1 && !error && <TablePager page={page} pages={pages} loading={loading} onGo={goTo} onAskPage={() => dialogs.setGoOpen(true)} />}

      <GoToPageDialog open={dialogs.goOpen} onOpenChange={dialogs.setGoOpen} pages={pages} onGo={(p) => goTo(p)} />
      <TableInfoDialog
        open={dialogs.infoOpen}
        onOpenChange={dialogs.setInfoOpen}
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
      <ExportChoiceDialog open={exportChoiceOpen} filtered={controls.filtered} onOpenChange={setExportChoiceOpen} onChoose={(c) => void actions.exportAs(c)} />
      <ProfileAllDialog result={profiles.all} filtered={controls.filtered} onClose={profiles.closeAll} />
      <FileNotFoundDialog open={dialogs.notFoundOpen} onOpenChange={dialogs.setNotFoundOpen} path={viewed.filepath ?? ""} />
      {shownData && (
        <SqlDialog
          open={dialogs.sqlOpen}
          onOpenChange={dialogs.setSqlOpen}
          tableSchema={{ tableId: table.id, name: table.name, columns: gridColumns, sampleRows: sampleRowsOf(shownData, gridColumns) }}
        />
      )}
    </>
  );
}
