// The landing screen's splitter: one CSV file into 2 to 100 files in a chosen folder.
import { FileText } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { Button } from "../../ui/Button";
import { openDialog } from "../../host/dialogs";
import { tables } from "../../host/tables";
import { fileName } from "../workspace/importFiles";
import { landingSplitError } from "../workspace/tableActions";
import { WorkspaceModal } from "../../ui/WorkspaceModal";

export function SplitFileDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const [file, setFile] = useState<string | null>(null);
  const [count, setCount] = useState("2");
  const [splitting, setSplitting] = useState(false);

  const choose = async () => {
    const picked = await openDialog({ title: "Select File to Split", filters: [{ name: "CSV Files", extensions: ["csv", "tsv", "tab"] }] }).catch((e) => {
      console.error("Failed to open file dialog:", e);
      return null;
    });
    if (picked) setFile(picked);
  };

  const split = async () => {
    if (!file) return void toast.error("Please select a file first");
    const invalid = landingSplitError(count);
    if (invalid) return void toast.error(invalid);
    setSplitting(true);
    try {
      const outputDir = await openDialog({ directory: true, title: "Select Output Directory for Split Files" });
      if (!outputDir) return;
      const n = Number(count);
      await tables.splitTable({ csvData: null, inputPath: file, outputDir, numSplits: n });
      toast.success(`Successfully split ${fileName(file)} into ${n} files`);
      setFile(null);
      setCount("2");
    } catch (e) {
      toast.error(`Failed to split file: ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setSplitting(false);
    }
  };

  return (
    <WorkspaceModal
      open={open}
      onOpenChange={onOpenChange}
      title="Split File"
      description="Split large CSV files into smaller chunks"
      footer={
        <Button variant="primary" disabled={!file || splitting} onClick={() => void split()}>
          {splitting ? "Splitting..." : "Split File"}
        </Button>
      }
    >
      <div className="flex flex-col gap-4">
        <div className="flex flex-col gap-1.5">
          <span className="text-[13px] font-medium text-foreground">Select File</span>
          <Button variant="secondary" className="justify-start font-normal" onClick={() => void choose()}>
            <FileText aria-hidden className="size-4 text-muted-foreground" />
            <span className="truncate">{file ? fileName(file) : "Choose file..."}</span>
          </Button>
        </div>
        <label className="flex flex-col gap-1.5">
          <span className="text-[13px] font-medium text-foreground">Number of Files</span>
          <input
            type="number"
            min={2}
            max={100}
            value={count}
            placeholder="Enter number of splits"
            onChange={(e) => setCount(e.target.value)}
            className="h-8 rounded-md border border-border bg-background px-2.5 text-[13px] text-foreground tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-ring"
          />
          <span className="text-xs text-muted-foreground">Enter a number between 2 and 100</span>
        </label>
      </div>
    </WorkspaceModal>
  );
}
