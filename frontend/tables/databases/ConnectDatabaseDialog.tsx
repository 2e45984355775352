// "Connect to database": the connection form (tested before it is saved),
// then the database's schemas and tables, any of which opens as a table.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { Button } from "../../ui/Button";
import { WorkspaceModal } from "../../ui/WorkspaceModal";
import { remoteDatabases, type RemoteTableEntry } from "../../host/remoteDatabases";
import { useDBStore } from "../../store/useDBStore";
import { useDataStore } from "../../store/useDataStore";
import { connectionRepository, TLS_MODES, toHostConnection, type DatabaseConnection } from "./connectionRecords";
import { addRemoteTable, editConnection, removeConnection, saveConnection, testForm, type ConnectionForm } from "./connectDatabase";

const emptyForm: ConnectionForm = { name: "", host: "localhost", port: 5432, database: "", user: "", password: "", tlsMode: "prefer" };

const inputClass =
  "h-8 w-full rounded-md border border-border bg-background px-2 text-[13px] text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring";

function Field({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-xs text-muted-foreground">
      {label}
      {children}
    </label>
  );
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const database = () => {
  const db = useDBStore.getState().db;
  if (!db) throw new Error("Database not initialized");
  return db;
};

export function ConnectDatabaseDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const navigate = useNavigate();
  const [form, setForm] = useState<ConnectionForm>(emptyForm);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<string | null>(null);
  const [saved, setSaved] = useState<DatabaseConnection | null>(null);
  const [tables, setTables] = useState<RemoteTableEntry[]>([]);
  const [known, setKnown] = useState<DatabaseConnection[]>([]);
  const [editing, setEditing] = useState<DatabaseConnection | null>(null);
  const set = (changes: Partial<ConnectionForm>) => setForm((f) => ({ ...f, ...changes }));

  const reload = async () => {
    if (!useDBStore.getState().isInitialized) await useDataStore.getState().initDb();
    setKnown(await connectionRepository(database).findAll());
  };
  useEffect(() => {
    if (open) reload().catch((e) => setStatus(messageOf(e)));
  }, [open]);

  const close = (next: boolean) => {
    if (!next) {
      setForm(emptyForm);
      setSaved(null);
      setTables([]);
      setStatus(null);
      setEditing(null);
    }
    onOpenChange(next);
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (e) {
      setStatus(messageOf(e));
    } finally {
      setBusy(false);
    }
  };

  const test = () =>
    run(async () => {
      const answer = await testForm(form);
      setStatus(`Connected to PostgreSQL ${answer.serverVersion} as ${answer.user}${answer.tls ? " over TLS" : ""}`);
    });

  const browse = async (connection: DatabaseConnection) => {
    setSaved(connection);
    setStatus(null);
    setTables(await remoteDatabases.listTables(toHostConnection(connection)));
  };

  // A new connection is tested first; an edited one keeps its stored password when the field is left empty.
  const save = () =>
    run(async () => {
      if (!useDBStore.getState().isInitialized) await useDataStore.getState().initDb();
      if (editing) {
        const updated = await editConnection(database, { connection: editing, form });
        setEditing(null);
        await reload();
        await browse(updated);
        return;
      }
      await testForm(form);
      await browse(await saveConnection(database, form));
    });

  const edit = (c: DatabaseConnection) => {
    setEditing(c);
    setStatus(null);
    setForm({ name: c.name, host: c.host, port: c.port, database: c.database, user: c.user, password: "", tlsMode: c.tlsMode });
  };

  const remove = (c: DatabaseConnection) =>
    run(async () => {
      await removeConnection(database, c.id);
      await useDataStore.getState().loadUnifiedTables();
      await reload();
      toast.success(`Removed ${c.name}`);
    });

  const openTable = (entry: RemoteTableEntry) =>
    run(async () => {
      if (!saved) return;
      const id = await addRemoteTable(database, {
        databaseId: saved.id,
        schema: entry.schema,
        table: entry.name,
        estimatedRows: entry.estimated_rows,
      });
      await useDataStore.getState().loadUnifiedTables();
      toast.success(`Opened ${entry.schema}.${entry.name}`);
      close(false);
      navigate(`/tables/${id}`);
    });

  return (
    <WorkspaceModal
      open={open}
      onOpenChange={close}
      title={saved ? saved.name : "Connect to database"}
      description={saved ? "Choose a table to open" : "A PostgreSQL server, or one that speaks its protocol"}
    >
      {saved ? (
        <ul aria-label="Tables" className="flex max-h-80 flex-col gap-1 overflow-y-auto">
          {tables.map((t) => (
            <li key={`${t.schema}.${t.name}`}>
              <button
                type="button"
                disabled={busy}
                onClick={() => openTable(t)}
                className="flex w-full cursor-default items-center justify-between rounded-md px-2 py-1.5 text-left text-[13px] text-foreground hover:bg-hover"
              >
                <span>
                  <span className="text-muted-foreground">{t.schema}.</span>
                  {t.name}
                </span>
                <span className="text-xs text-muted-foreground tabular-nums">
                  {t.estimated_rows === null ? t.kind : `about ${t.estimated_rows.toLocaleString("en-US")} rows`}
                </span>
              </button>
            </li>
          ))}
          {tables.length === 0 && <li className="text-[13px] text-muted-foreground">This user may read no tables here.</li>}
        </ul>
      ) : (
        <>
        {known.length > 0 && !editing && (
          <ul aria-label="Connections" className="mb-3 flex flex-col gap-1 border-b border-border pb-3">
            {known.map((c) => (
              <li key={c.id} className="flex items-center gap-2 text-[13px] text-foreground">
                <span className="mr-auto truncate">
                  {c.name} <span className="text-xs text-muted-foreground">{c.host}:{c.port}</span>
                </span>
                <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(() => browse(c))}>
                  Browse
                </Button>
                <Button size="sm" variant="ghost" disabled={busy} onClick={() => edit(c)}>
                  Edit
                </Button>
                <Button size="sm" variant="ghost" disabled={busy} onClick={() => remove(c)}>
                  Remove
                </Button>
              </li>
            ))}
          </ul>
        )}
        <form
          className="grid grid-cols-2 gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <Field label="Name">
            <input name="db-name" className={inputClass} value={form.name} placeholder="sales@localhost" onChange={(e) => set({ name: e.target.value })} />
          </Field>
          <Field label="Host">
            <input name="db-host" className={inputClass} value={form.host} required onChange={(e) => set({ host: e.target.value })} />
          </Field>
          <Field label="Port">
            <input name="db-port" className={inputClass} type="number" min={1} max={65535} value={form.port} onChange={(e) => set({ port: Number(e.target.value) })} />
          </Field>
          <Field label="Database">
            <input name="db-database" className={inputClass} value={form.database} required onChange={(e) => set({ database: e.target.value })} />
          </Field>
          <Field label="User">
            <input name="db-user" className={inputClass} value={form.user} onChange={(e) => set({ user: e.target.value })} />
          </Field>
          <Field label={editing ? "Password (empty keeps the stored one)" : "Password (empty for none)"}>
            <input name="db-password" className={inputClass} type="password" autoComplete="off" value={form.password} onChange={(e) => set({ password: e.target.value })} />
          </Field>
          <Field label="TLS">
            <select name="db-tls" className={inputClass} value={form.tlsMode} onChange={(e) => set({ tlsMode: e.target.value as ConnectionForm["tlsMode"] })}>
              {TLS_MODES.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
          </Field>
          <div className="col-span-2 flex items-center justify-end gap-2">
            <Button variant="secondary" disabled={busy} onClick={() => void test()}>
              Test connection
            </Button>
            <Button variant="primary" type="submit" disabled={busy}>
              {editing ? "Save changes" : "Save and connect"}
            </Button>
          </div>
        </form>
        </>
      )}
      {status && (
        <p role="status" className="mt-3 text-[13px] text-muted-foreground">
          {status}
        </p>
      )}
    </WorkspaceModal>
  );
}
