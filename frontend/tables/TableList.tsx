import { FolderOpen, Table2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { startImport } from "../store/imports";
import { deleteTable, tableSummary } from "./sidebarTableActions";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { useDataStore } from "../store/useDataStore";
import { useSidebarStore } from "../store/useSidebarStore";
import { Button } from "../ui/Button";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { EmptyState } from "../ui/EmptyState";
import { ListLoading } from "../ui/ListLoading";
import { ListRow } from "../ui/ListRow";

export function TableList() {
  const navigate = useNavigate();
  const tables = useDataStore((s) => s.unifiedTables);
  const loading = useDataStore((s) => s.isLoadingUnifiedTables);
  const listsLoaded = useSidebarStore((s) => s.listsLoaded);
  const currentTableId = useCurrentTableStore((s) => s.currentTableId);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);
  const newestFirst = useMemo(() => [...tables].sort((a, b) => b.created_at - a.created_at), [tables]);

  if (tables.length === 0 && (loading || !listsLoaded)) return <ListLoading text="Loading tables..." />;
  if (tables.length === 0) {
    return (
      <EmptyState icon={Table2} title="No tables yet" description="Tables will appear here once you chat with AI and generate data or open files.">
        <p className="text-xs text-muted-foreground">Drag and drop files here to open</p>
        <Button size="sm" variant="primary" className="mt-2" onClick={() => void startImport()}>
          <FolderOpen aria-hidden className="size-3.5" />
          Open File
        </Button>
      </EmptyState>
    );
  }

  return (
    <>
      <ul aria-label="Tables" className="flex flex-col gap-0.5 px-2 pb-2">
        {newestFirst.map((table) => (
          <ListRow
            key={table.id}
            selected={table.id === currentTableId}
            deleteLabel={`Delete table ${table.name}`}
            onOpen={() => {
              useCurrentTableStore.getState().setCurrentTableId(table.id);
              navigate(`/tables/${table.id}`);
            }}
            onDelete={() => setPendingDelete(table.id)}
          >
            <span className="flex min-w-0 flex-col">
              <span className="truncate" data-selectable>
                {table.name}
              </span>
              <span className="truncate text-[11px] text-muted-foreground tabular">{tableSummary(table.num_rows, table.column_names)}</span>
            </span>
          </ListRow>
        ))}
      </ul>
      <ConfirmDialog
        open={pendingDelete !== null}
        title="Delete Table"
        description="Are you sure you want to delete this table? This action cannot be undone."
        confirmLabel="Delete"
        onOpenChange={(open) => !open && setPendingDelete(null)}
        onConfirm={() => pendingDelete && void deleteTable(pendingDelete)}
      />
    </>
  );
}
