import { Table2 } from "lucide-react";
import { tablesNewestFirst } from "./autoPreview";
import type { TableSnapshot } from "../../store/types";
import { cn } from "../../ui/cn";
import { EmptyState } from "../../ui/EmptyState";
import { Spinner } from "../../ui/Spinner";
import { TableView } from "./TableView";

export function TableTab(props: { tables: readonly TableSnapshot[]; selectedId: string | null; extracting: boolean; onSelect(id: string): void }) {
  if (props.extracting) {
    return (
      <div className="flex h-full items-center justify-center p-4">
        <div className="flex flex-col items-center gap-2 rounded-lg border border-border bg-surface p-5 text-center">
          <Spinner className="size-5" />
          <p className="text-[13px] font-medium text-foreground">Generating Table</p>
          <p className="text-xs text-muted-foreground">Extracting structured data from the message...</p>
        </div>
      </div>
    );
  }
  if (props.tables.length === 0) {
    return (
      <div className="flex h-full items-center justify-center">
        <EmptyState icon={Table2} title="No Tables Available" description="Tables will appear here when structured data is extracted from messages." />
      </div>
    );
  }
  const ordered = tablesNewestFirst(props.tables);
  const selected = ordered.find((t) => t.id === props.selectedId) ?? ordered[0];
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="table-tab">
      {/* One sub-tab per table, a single one too: the tab names the table shown. */}
      <div role="tablist" className="flex shrink-0 gap-1 overflow-x-auto border-b border-border px-2 py-1.5">
        {ordered.map((t) => (
          <button
            key={t.id}
            role="tab"
            aria-selected={t.id === selected.id}
            onClick={() => props.onSelect(t.id)}
            className={cn("h-7 shrink-0 rounded-md px-2.5 text-xs outline-none focus-visible:ring-2 focus-visible:ring-ring", t.id === selected.id ? "bg-accent/15 font-medium text-foreground" : "text-muted-foreground hover:bg-hover")}
          >
            {t.name}
          </button>
        ))}
      </div>
      <TableView key={selected.id} table={selected} selected />
    </div>
  );
}
