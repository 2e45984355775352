import { FileX } from "lucide-react";
import { useNavigate } from "react-router";
import { Button } from "../../ui/Button";
import { WorkspaceModal } from "../../ui/WorkspaceModal";

/** The catalogue entry's file is gone from where it was imported. */
export function FileNotFoundDialog({ open, onOpenChange, path }: { open: boolean; onOpenChange(open: boolean): void; path: string }) {
  const navigate = useNavigate();
  return (
    <WorkspaceModal
      open={open}
      onOpenChange={onOpenChange}
      title="File Not Found"
      description="The file for this table could not be found at the expected location:"
      footer={
        <Button variant="primary" onClick={() => navigate("/tables")}>
          Back to Tables
        </Button>
      }
    >
      <div className="flex flex-col gap-3 text-[13px] text-foreground">
        <p className="flex items-start gap-2 rounded-md border border-border bg-surface px-3 py-2 font-mono text-xs break-all">
          <FileX aria-hidden className="mt-0.5 size-4 shrink-0 text-danger" />
          {path}
        </p>
        <div>
          <p className="font-medium">This can happen if:</p>
          <ul className="mt-1 list-disc pl-5 text-muted-foreground">
            <li>The file was moved to a different location</li>
            <li>The file was deleted</li>
            <li>The file path has changed</li>
            <li>The external drive or network location is unavailable</li>
          </ul>
        </div>
        <p className="text-muted-foreground">Please check the file path and ensure the file exists before trying again.</p>
      </div>
    </WorkspaceModal>
  );
}
