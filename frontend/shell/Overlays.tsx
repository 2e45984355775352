import { FileUp, LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { useDragStore } from "../store/useDragStore";
import { useUploadStore } from "../store/useUploadStore";
import { SheetProgressLine } from "../tables";

function FullWindowOverlay({ icon, title, description, children }: { icon: ReactNode; title: string; description: string; children?: ReactNode }) {
  return (
    <div role="status" className="fixed inset-0 z-40 flex items-center justify-center bg-overlay backdrop-blur-[2px]">
      <div className="flex flex-col items-center gap-3 rounded-xl border border-border bg-background px-10 py-8 text-center shadow-xl">
        {icon}
        <p className="text-[15px] font-semibold text-foreground">{title}</p>
        <p className="text-[13px] text-muted-foreground">{description}</p>
        {children}
      </div>
    </div>
  );
}

/** Shown while files are dragged over the window. */
export function DragOverlay() {
  const active = useDragStore((s) => s.isDraggingOver);
  if (!active) return null;
  return (
    <FullWindowOverlay
      icon={<FileUp aria-hidden className="size-10 text-accent" strokeWidth={1.5} />}
      title="Drop CSV, JSON, JSONL, or Parquet files to import"
      description="Release to import your files into Tables"
    />
  );
}

/** Shown while an import runs. */
export function ImportOverlay() {
  const active = useUploadStore((s) => s.isUploading);
  const workbook = useUploadStore((s) => s.readingWorkbook);
  if (!active) return null;
  return (
    <FullWindowOverlay
      icon={<LoaderCircle aria-hidden className="size-10 animate-spin text-accent" strokeWidth={1.5} />}
      title="Importing files..."
      description="Please wait while your files are being processed"
    >
      {/* A workbook's first sheet is converted during the import: a big one shows how far it is, and can be stopped. */}
      {workbook && <SheetProgressLine key={workbook} filePath={workbook} />}
    </FullWindowOverlay>
  );
}
