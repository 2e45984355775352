// "/tables": the import area and the three ways in.
import { Database, FolderOpen, Globe, Scissors, Server, Upload, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { ScreenHeader } from "../../ui/ScreenHeader";
import { Button } from "../../ui/Button";
import { startImport } from "../../store/imports";
import { useUploadStore } from "../../store/useUploadStore";
import { WorkspaceModal } from "../../ui/WorkspaceModal";
import { SplitFileDialog } from "./SplitFileDialog";
import { ConnectDatabaseDialog } from "../databases/ConnectDatabaseDialog";

function ActionCard({ icon: Icon, title, onClick }: { icon: LucideIcon; title: string; onClick(): void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex cursor-default items-center gap-3 rounded-lg border border-border bg-background px-4 py-3 text-left text-[13px] font-medium text-foreground transition-colors outline-none hover:bg-hover focus-visible:ring-2 focus-visible:ring-ring"
    >
      <span className="flex size-8 shrink-0 items-center justify-center rounded-md bg-accent/10 text-accent">
        <Icon aria-hidden className="size-4" />
      </span>
      {title}
    </button>
  );
}

export function TablesLandingScreen() {
  const navigate = useNavigate();
  const importing = useUploadStore((s) => s.isUploading);
  const [splitOpen, setSplitOpen] = useState(false);
  const [chooseOpen, setChooseOpen] = useState(false);
  const [connectOpen, setConnectOpen] = useState(false);
  const browse = () => void startImport();

  return (
    <>
      <ScreenHeader title="Tables" withFeedbackAndHelp />
      <div className="flex min-h-0 flex-1 flex-col overflow-y-auto px-6 py-8">
        <div className="mx-auto flex w-full max-w-2xl flex-col gap-6">
          <div className="text-center">
            <h2 className="text-2xl font-semibold tracking-tight text-foreground">
              Work with your <span className="text-accent">LOCAL</span> tables
            </h2>
            <p className="mt-1.5 text-[13px] text-muted-foreground">Upload, split, and join CSV, JSON, JSONL, and Parquet files with ease</p>
          </div>

          <section
            aria-label="Open Files"
            onClick={browse}
            className="flex cursor-default flex-col items-center gap-2 rounded-lg border border-dashed border-border bg-surface px-6 py-10 text-center transition-colors hover:border-accent/60"
          >
            <Upload aria-hidden className="size-8 text-muted-foreground" strokeWidth={1.5} />
            <h3 className="text-[15px] font-semibold text-foreground">Open Files</h3>
            <p className="text-[13px] text-muted-foreground">Drop files here or click to browse</p>
            <p className="text-xs text-muted-foreground">Supports CSV, JSON, JSONL, and Parquet files</p>
            <Button
              variant="primary"
              className="mt-3"
              disabled={importing}
              onClick={(e) => {
                e.stopPropagation();
                browse();
              }}
            >
              <FolderOpen aria-hidden className="size-4" />
              {importing ? "Opening..." : "Browse Files"}
            </Button>
          </section>

          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            <ActionCard icon={Globe} title="Crawl web data with browser agent" onClick={() => navigate("/chats")} />
            <ActionCard icon={Scissors} title="Split files into chunks" onClick={() => setSplitOpen(true)} />
            <ActionCard icon={Database} title="Analyze tables with SQL agent" onClick={() => setChooseOpen(true)} />
            <ActionCard icon={Server} title="Connect to database" onClick={() => setConnectOpen(true)} />
          </div>
        </div>
      </div>

      <SplitFileDialog open={splitOpen} onOpenChange={setSplitOpen} />
      <ConnectDatabaseDialog open={connectOpen} onOpenChange={setConnectOpen} />
      <WorkspaceModal open={chooseOpen} onOpenChange={setChooseOpen} title="Choose an option" description="How would you like to start?">
        <div className="flex flex-col gap-2">
          <Button
            variant="primary"
            onClick={() => {
              setChooseOpen(false);
              browse();
            }}
          >
            <Upload aria-hidden className="size-4" />
            Upload new files
          </Button>
          <Button variant="secondary" onClick={() => setChooseOpen(false)}>
            <Database aria-hidden className="size-4" />
            Select from existing tables
          </Button>
        </div>
      </WorkspaceModal>
    </>
  );
}
