// Where profiles show on the table screen: one column's as a popover-like card
// over the grid's right edge, every column's in a dialog.
import { X } from "lucide-react";
import type { ColumnProfile, TableProfile } from "../../host/tables";
import { Button } from "../../ui/Button";
import { Spinner } from "../../ui/Spinner";
import { WorkspaceModal } from "../../ui/WorkspaceModal";
import { ColumnProfileView } from "../grid/ColumnProfileView";
import { ProfileAllTable } from "../grid/ProfileAllTable";
import type { Loaded } from "./useColumnProfiles";

function Pending({ result, children }: { result: Loaded<unknown>; children: React.ReactNode }) {
  if (result.state === "loading")
    return (
      <p className="flex items-center gap-2 text-xs text-muted-foreground">
        <Spinner /> Profiling...
      </p>
    );
  if (result.state === "failed")
    return (
      <p role="alert" className="font-mono text-xs break-words text-danger">
        {result.error}
      </p>
    );
  return <>{children}</>;
}

export function ColumnProfileCard({ name, result, onClose }: { name: string; result: Loaded<ColumnProfile>; onClose(): void }) {
  return (
    <section
      aria-label={`Profile of ${name}`}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          e.stopPropagation();
          onClose();
        }
      }}
      className="absolute top-10 right-4 z-30 max-h-[calc(100%-3rem)] overflow-y-auto rounded-lg border border-border bg-background p-3 shadow-lg"
    >
      <Button autoFocus size="icon-sm" variant="ghost" aria-label="Close profile" onClick={onClose} className="absolute top-2 right-2">
        <X aria-hidden className="size-3.5" />
      </Button>
      <Pending result={result}>{result.state === "done" && <ColumnProfileView profile={result.value} />}</Pending>
    </section>
  );
}

export function ProfileAllDialog({ result, filtered, onClose }: { result: Loaded<TableProfile> | null; filtered: boolean; onClose(): void }) {
  return (
    <WorkspaceModal
      open={result !== null}
      onOpenChange={(open) => !open && onClose()}
      title="Profile all columns"
      description={filtered ? "Of the filtered rows" : "Of every row of the table"}
      className="w-[min(960px,calc(100vw-32px))]"
    >
      {result && <Pending result={result}>{result.state === "done" && <ProfileAllTable columns={result.value.columns} />}</Pending>}
    </WorkspaceModal>
  );
}
