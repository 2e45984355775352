// Starting a file import. The tables workspace installs the handler; until it
// has, asking for an import says so instead of failing silently.
import { toast } from "sonner";

export type ImportHandler = (paths?: string[]) => Promise<void>;

let handler: ImportHandler | null = null;

export function setImportHandler(next: ImportHandler | null): void {
  handler = next;
}

export async function startImport(paths?: string[]): Promise<void> {
  if (!handler) {
    toast.info("Opening files is not available in this version yet.");
    return;
  }
  await handler(paths);
}
