// The SQL query dialog: words to SQL through the model, SQL to a result
// through the host, the result saved or opened as a new table.
import * as Dialog from "@radix-ui/react-dialog";
import { AlertTriangle, Play, Save, Sparkles, Wand2, X } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { generateSql } from "../../agents";
import { fs } from "../../host/fs";
import { saveDialog } from "../../host/dialogs";
import { paths } from "../../host/paths";
import type { CellValue } from "../../host/tables";
import { remoteDatabases } from "../../host/remoteDatabases";
import { shortcutLabel } from "../../ui/shortcuts";
import { useChatStore } from "../../store/useChatStore";
import { useCurrentTableStore } from "../../store/useCurrentTableStore";
import { useDataStore } from "../../store/useDataStore";
import { DataTableView } from "../grid/DataTableView";
import { Button } from "../../ui/Button";
import { cn } from "../../ui/cn";
import { appOpenResultDeps, appRunQueryDeps } from "./appDeps";
import { defaultSavePath, fixRequest, formatExecutionTime, openFullResult, resultFileCsv, resultsTitle, runQuery, type QueryResult } from "./sqlRun";

export interface SqlTableSchema {
  tableId: string;
  name: string;
  columns: string[];
  sampleRows: CellValue[][];
  /** "postgresql" for a table in a database server, where the query runs. */
  dialect?: "duckdb" | "postgresql";
}

export interface SqlDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  tableSchema: SqlTableSchema;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const isRunShortcut = (e: KeyboardEvent) => e.key === "Enter" && (e.ctrlKey || e.metaKey);

export function SqlDialog({ open, onOpenChange, tableSchema }: SqlDialogProps) {
  const navigate = useNavigate();
  const [context, setContext] = useState("");
  const [sql, setSql] = useState("");
  const [isGenerating, setGenerating] = useState(false);
  const [isExecuting, setExecuting] = useState(false);
  // A query on a database server runs under this id, so Stop can cancel it there.
  const runningQuery = useRef<string | null>(null);
  const [isFixing, setFixing] = useState(false);
  const [isCreatingTable, setCreatingTable] = useState(false);
  const [includeSampleRows, setIncludeSampleRows] = useState(true);
  const [result, setResult] = useState<QueryResult | null>(null);
  const [error, setError] = useState<string | null>(null);

  const sampleCount = Math.min(5, tableSchema.sampleRows.length);
  const sqlField = useRef<HTMLTextAreaElement>(null);
  const executeRow = useRef<HTMLDivElement>(null);

  const close = (next: boolean) => {
    if (!next) {
      setContext("");
      setSql("");
      setResult(null);
      setError(null);
    }
    onOpenChange(next);
  };

  async function generate(request: string): Promise<boolean> {
    if (!request.trim()) {
      toast.error("Please provide context for SQL generation");
      return false;
    }
    setGenerating(true);
    try {
      const answer = await generateSql(
        { tableId: tableSchema.tableId, name: tableSchema.name, columns: tableSchema.columns, sampleRows: includeSampleRows ? tableSchema.sampleRows : undefined },
        request,
        { dialect: tableSchema.dialect },
      );
      if (!answer.query) {
        toast.error("Failed to generate SQL query", { description: answer.error?.message || "Please try rephrasing your request" });
        return false;
      }
      setSql(answer.query);
      return true;
    } catch (e) {
      toast.error("Failed to generate SQL", { description: messageOf(e) });
      return false;
    } finally {
      setGenerating(false);
    }
  }

  async function execute() {
    if (!sql.trim()) {
      toast.error("Please enter a SQL query");
      return;
    }
    setError(null);
    setResult(null);
    setExecuting(true);
    try {
      const queryId = `query-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
      runningQuery.current = tableSchema.dialect === "postgresql" ? queryId : null;
      const answer = await runQuery(appRunQueryDeps, tableSchema.tableId, sql, { queryId });
      setResult(answer);
      const chatId = useChatStore.getState().currentChatId;
      if (chatId) {
        await useDataStore
          .getState()
          .saveTransaction(chatId, tableSchema.tableId, tableSchema.name, sql, answer.columns, answer.rows, answer.totalRows, answer.outputPath, answer.executionTime);
        useChatStore.getState().addTransaction({
          tableId: tableSchema.tableId,
          tableName: tableSchema.name,
          sqlQuery: sql,
          resultColumns: answer.columns,
          resultRows: answer.rows,
          rowCount: answer.totalRows,
        });
      }
      toast.success("Query executed successfully", { description: `${answer.totalRows} row(s) returned` });
    } catch (e) {
      const message = messageOf(e);
      setError(message);
      toast.error("Failed to execute SQL", { description: message });
    } finally {
      setExecuting(false);
    }
  }

  async function fix() {
    if (!error) return;
    const request = fixRequest(context, error);
    setContext(request);
    setFixing(true);
    try {
      await new Promise((r) => setTimeout(r, 100));
      if (await generate(request)) toast.success("SQL query regenerated with error context");
    } finally {
      setFixing(false);
    }
  }

  async function save() {
    if (!result) return;
    try {
      const downloads = await paths.resolveDirectory("download");
      const path = await saveDialog({ defaultPath: defaultSavePath(downloads, tableSchema.name), filters: [{ name: "CSV", extensions: ["csv"] }] });
      if (!path) return;
      await fs.writeTextFile(path, resultFileCsv(result));
      toast.success("Query results saved successfully", { description: path });
    } catch (e) {
      toast.error("Failed to save query results", { description: messageOf(e) });
    }
  }

  async function seeAllRows() {
    if (!result?.outputPath) return;
    setCreatingTable(true);
    try {
      const created = await openFullResult(appOpenResultDeps, result.outputPath);
      toast.success("Table created successfully", { description: `Opened ${created.rows.toLocaleString("en-US")} rows in a new table` });
      close(false);
      setTimeout(() => {
        void useDataStore
          .getState()
          .loadUnifiedTables()
          .then(() => {
            useCurrentTableStore.getState().setCurrentTableId(created.id);
            navigate(`/tables/${created.id}`);
          });
      }, 100);
    } catch (e) {
      toast.error("Failed to create table", { description: messageOf(e) });
    } finally {
      setCreatingTable(false);
    }
  }

  const wide = result !== null;
  const label = "text-[13px] font-medium text-foreground";
  const field =
    "w-full resize-none rounded-md border border-border bg-background px-2.5 py-2 text-[13px] text-foreground outline-none placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring";

  return (
    <Dialog.Root open={open} onOpenChange={close}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-overlay" />
        <Dialog.Content
          aria-describedby="sql-dialog-description"
          onOpenAutoFocus={(e) => {
            // The query is where the work starts; on a short window its Execute button is brought into view with it.
            e.preventDefault();
            sqlField.current?.focus({ preventScroll: true });
            executeRow.current?.scrollIntoView?.({ block: "nearest" });
          }}
          className={cn(
            "fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100vh-32px)] -translate-x-1/2 -translate-y-1/2 flex-col rounded-lg border border-border bg-background shadow-xl",
            wide ? "w-[calc(100vw-32px)] lg:w-[85vw]" : "w-[max(50vw,min(560px,calc(100vw-32px)))]",
          )}
        >
          <div className="flex items-start gap-3 border-b border-border px-5 py-4 [@media(max-height:560px)]:py-2">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="text-[15px] font-semibold text-foreground">SQL Query Builder</Dialog.Title>
              <Dialog.Description id="sql-dialog-description" className="mt-0.5 text-[13px] text-muted-foreground [@media(max-height:560px)]:sr-only">
                Use AI to generate SQL queries or write your own to analyze table data
              </Dialog.Description>
            </div>
            <Dialog.Close asChild>
              <Button variant="ghost" size="icon-sm" aria-label="Close">
                <X aria-hidden className="size-4" />
              </Button>
            </Dialog.Close>
          </div>

          {/* Side by side only where both panes fit; a narrow window stacks them and scrolls the whole body. */}
          <div className={cn("flex min-h-0 flex-1 flex-col gap-5 overflow-y-auto p-5 [@media(max-height:560px)]:gap-3 [@media(max-height:560px)]:p-3", wide && "lg:flex-row lg:overflow-hidden")}>
            <div className={cn("flex flex-col gap-4 [@media(max-height:560px)]:gap-2", wide ? "lg:min-h-0 lg:w-[500px] lg:shrink-0 lg:overflow-y-auto" : "w-full")}>
              <div className="rounded-md border border-border bg-surface px-3 py-2 text-xs text-muted-foreground">
                <p className="font-medium text-foreground">Table Schema:</p>
                <p>
                  <span className="font-medium">Name:</span> {tableSchema.name}
                </p>
                <p className="break-words [@media(max-height:560px)]:truncate">
                  <span className="font-medium">Columns:</span> <span className="font-mono">{tableSchema.columns.join(", ")}</span>
                </p>
                <p className="mt-1">Note: Use "data" as the table name in your queries</p>
              </div>

              <label className="flex flex-col gap-1.5">
                <span className={label}>AI Assistant - Describe what you want to query</span>
                <textarea
                  name="sql-context"
                  rows={3}
                  className={cn(field, "[@media(max-height:560px)]:h-14")}
                  value={context}
                  placeholder="e.g., Show me the top 5 products by price, or Count items by category..."
                  onChange={(e) => setContext(e.target.value)}
                  onKeyDown={(e) => {
                    if (!isRunShortcut(e)) return;
                    e.preventDefault();
                    if (!isGenerating) void generate(context);
                  }}
                />
              </label>
              <div className="flex items-center justify-between gap-3">
                <label className="flex items-center gap-2 text-xs text-muted-foreground">
                  <input type="checkbox" checked={includeSampleRows} onChange={(e) => setIncludeSampleRows(e.target.checked)} className="accent-[var(--gw-accent)]" />
                  Include sample data for better accuracy (first {sampleCount} rows)
                </label>
                <Button variant="secondary" size="sm" disabled={isGenerating} onClick={() => void generate(context)} title={`Generate SQL (${shortcutLabel("Enter")})`}>
                  <Sparkles aria-hidden className="size-3.5" />
                  {isGenerating ? "Generating..." : "Generate SQL"}
                </Button>
              </div>

              <label className="flex flex-col gap-1.5">
                <span className={label}>SQL Query</span>
                <textarea
                  name="sql-query"
                  ref={sqlField}
                  rows={6}
                  spellCheck={false}
                  className={cn(field, "font-mono text-xs [@media(max-height:560px)]:h-20")}
                  value={sql}
                  placeholder="SELECT * FROM data WHERE..."
                  onChange={(e) => setSql(e.target.value)}
                  onKeyDown={(e) => {
                    if (!isRunShortcut(e)) return;
                    e.preventDefault();
                    if (!isExecuting) void execute();
                  }}
                />
              </label>
              <div ref={executeRow} className="flex justify-end">
                <Button variant="primary" disabled={isExecuting} onClick={() => void execute()} title={`Execute (${shortcutLabel("Enter")})`}>
                  <Play aria-hidden className="size-3.5" />
                  {isExecuting ? "Running..." : "Execute"}
                </Button>
                {isExecuting && runningQuery.current && (
                  <Button variant="secondary" className="ml-2" onClick={() => void remoteDatabases.cancelQuery(runningQuery.current ?? "")}>
                    Stop
                  </Button>
                )}
              </div>

              {error && (
                <div role="alert" className="rounded-md border border-danger/40 bg-danger/10 px-3 py-2 text-[13px] text-foreground">
                  <p className="font-semibold text-danger">Error:</p>
                  <p className="mt-0.5 font-mono text-xs break-words whitespace-pre-wrap">{error}</p>
                  <Button variant="secondary" size="sm" className="mt-2" disabled={isFixing || isGenerating} onClick={() => void fix()}>
                    <Wand2 aria-hidden className="size-3.5" />
                    {isFixing ? "Fixing..." : "Fix with AI"}
                  </Button>
                </div>
              )}
            </div>

            {result && (
              <section aria-label="Results" className="flex min-h-[320px] min-w-0 flex-1 flex-col gap-2">
                <div className="flex items-center gap-2">
                  <h3 className="min-w-0 flex-1 truncate text-[13px] font-semibold text-foreground tabular-nums" data-testid="sql-results-title">
                    {resultsTitle(result.totalRows, !!result.outputPath)}
                    <span className="ml-1.5 font-normal text-muted-foreground">• {formatExecutionTime(result.executionTime)}</span>
                  </h3>
                  <Button size="sm" onClick={() => void save()}>
                    <Save aria-hidden className="size-3.5" />
                    Save
                  </Button>
                </div>
                {result.outputPath && (
                  <div className="flex items-start gap-3 rounded-md border border-border bg-surface px-3 py-2">
                    <AlertTriangle aria-hidden className="mt-0.5 size-4 shrink-0 text-accent" />
                    <div className="min-w-0 flex-1 text-xs text-muted-foreground">
                      <p className="text-[13px] font-medium text-foreground">Large Result Set Detected</p>
                      <p>
                        This query returned more than 100 rows. Full results have been saved to a file. Click "See all rows" to open the complete dataset in a new
                        table.
                      </p>
                    </div>
                    <Button size="sm" variant="primary" disabled={isCreatingTable} onClick={() => void seeAllRows()}>
                      {isCreatingTable ? "Loading..." : "See all rows"}
                    </Button>
                  </div>
                )}
                <DataTableView ariaLabel="Query results" columns={result.columns} rows={result.rows} className="flex-1 rounded-md border border-border" />
              </section>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
