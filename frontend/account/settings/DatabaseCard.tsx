import { useEffect, useState } from "react";
import * as AlertDialog from "@radix-ui/react-alert-dialog";
import { toast } from "sonner";
import { Button } from "../../ui/Button";
import { deleteLocalDatabase } from "../databaseReset";
import { databaseFile } from "../../host/databaseFile";
import { useDataStore } from "../../store/useDataStore";
import { Card } from "./Card";

export function DatabaseCard() {
  const chats = useDataStore((s) => s.chats.length);
  const tables = useDataStore((s) => s.unifiedTables.length);
  const [path, setPath] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [deleting, setDeleting] = useState(false);

  useEffect(() => {
    databaseFile
      .path()
      .then(setPath)
      .catch((error) => console.error("Failed to get database path:", error));
  }, []);

  const confirm = async () => {
    setDeleting(true);
    try {
      await deleteLocalDatabase();
      toast.success("Database deleted successfully");
      setOpen(false);
    } catch (error) {
      console.error("Failed to delete database:", error);
      toast.error(error instanceof Error && error.message ? error.message : "Failed to delete database");
    } finally {
      setDeleting(false);
    }
  };

  return (
    <Card title="Database Management" description="Manage your local database and stored data" label="Database Management">
      <p className="text-[13px] text-foreground">
        Your chat history and data are stored locally in a SQLite database. Deleting the database will permanently remove all your chats, messages, and tables.
      </p>
      <div className="flex gap-6 text-[13px] text-foreground tabular-nums">
        <span>Total chats: {chats}</span>
        <span>Total tables: {tables}</span>
      </div>
      {path && (
        <p className="text-xs text-muted-foreground">
          Database Path: <span className="font-mono break-all text-foreground select-text">{path}</span>
        </p>
      )}
      <div>
        <Button variant="danger" onClick={() => setOpen(true)}>
          Delete Database
        </Button>
      </div>
      <AlertDialog.Root open={open} onOpenChange={(next) => !deleting && setOpen(next)}>
        <AlertDialog.Portal>
          <AlertDialog.Overlay className="fixed inset-0 z-50 bg-overlay" />
          <AlertDialog.Content className="fixed top-1/2 left-1/2 z-50 w-[min(440px,calc(100vw-32px))] -translate-x-1/2 -translate-y-1/2 rounded-lg border border-border bg-background p-5 shadow-xl">
            <AlertDialog.Title className="text-[15px] font-semibold text-foreground">Delete Database</AlertDialog.Title>
            <AlertDialog.Description className="mt-1.5 text-[13px] text-muted-foreground">
              Are you sure you want to delete the database? This action cannot be undone. All your chats, messages, and tables will be permanently deleted.
            </AlertDialog.Description>
            <div className="mt-5 flex justify-end gap-2">
              <AlertDialog.Cancel asChild>
                <Button disabled={deleting}>Cancel</Button>
              </AlertDialog.Cancel>
              <Button variant="danger" disabled={deleting} onClick={() => void confirm()}>
                {deleting ? "Deleting..." : "Delete Database"}
              </Button>
            </div>
          </AlertDialog.Content>
        </AlertDialog.Portal>
      </AlertDialog.Root>
    </Card>
  );
}
