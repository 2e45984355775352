// Copy on a remote table, with the file table's texts: the page on screen as
// CSV, or the selected cells as tab-separated text, their pages read from the
// server as the file table reads them from its file.
import { useState } from "react";
import { toast } from "sonner";
import { clipboard } from "../../host/clipboard";
import type { RemoteTableData } from "../../host/remoteDatabases";
import { rangeOf, type Selection } from "../grid/selection";
import { copyRange, TOO_MANY_ROWS } from "../grid/tsvCopy";
import { pageRows, toCsv } from "../workspace/csvText";

export interface RemoteCopyInput {
  /** The page on screen, if one has loaded. */
  data: RemoteTableData | null;
  /** The columns the grid shows, in order. */
  columns: readonly string[];
  selection: Selection | null;
  pageSize: number;
  readPage(page: number): Promise<RemoteTableData>;
}

export function useRemoteCopy({ data, columns, selection, pageSize, readPage }: RemoteCopyInput) {
  const [copied, setCopied] = useState(false);

  const copy = async () => {
    if (!data) return void toast.error("No data available to copy");
    try {
      const { text, rows } = selection
        ? await copyRange({
            range: rangeOf(selection),
            pageSize,
            readPage: async (page) => pageRows(columns, (page === data.page ? data : await readPage(page)).data),
          })
        : pageAsCsv(data, columns);
      await clipboard.writeText(text);
      toast.success(selection && rows === 1 && isOneCell(selection) ? "Copied 1 cell to clipboard" : `Copied ${rows} rows to clipboard`);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      if ((e instanceof Error ? e.message : String(e)) === TOO_MANY_ROWS) return void toast.error(TOO_MANY_ROWS);
      console.error("Failed to copy to clipboard:", e);
      toast.error("Failed to copy to clipboard");
    }
  };

  return { copied, copy };
}

function pageAsCsv(data: RemoteTableData, columns: readonly string[]) {
  const rows = pageRows(columns, data.data);
  return { text: toCsv(columns, rows), rows: rows.length };
}

const isOneCell = (s: Selection) => s.anchor.row === s.focus.row && s.anchor.column === s.focus.column;
