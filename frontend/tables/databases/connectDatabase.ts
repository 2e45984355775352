// Saving, removing and opening database connections: the record in the local
// store, the password in the keyring (through the host), the catalogue entry
// of an opened table.
import type { SqlDatabase } from "../../store/sqlDatabase";
import { remoteDatabases } from "../../host/remoteDatabases";
import { connectionRepository, toHostConnection, type DatabaseConnection } from "./connectionRecords";
import { newTableId } from "../../store/ids";

export interface ConnectionForm {
  name: string;
  host: string;
  port: number;
  database: string;
  user: string;
  /** Empty: none (peer or trust login). */
  password: string;
  tlsMode: DatabaseConnection["tlsMode"];
}

export type Host = Pick<typeof remoteDatabases, "testConnection" | "savePassword" | "removeConnection">;

function fieldsOf(form: ConnectionForm): Omit<DatabaseConnection, "id"> {
  const host = form.host.trim();
  const database = form.database.trim();
  return {
    name: form.name.trim() || `${database}@${host}`,
    host,
    port: form.port,
    database,
    user: form.user.trim(),
    tlsMode: form.tlsMode,
  };
}

/** Tests the form as it stands; the password is sent for this one test only. */
export async function testForm(form: ConnectionForm, host: Host = remoteDatabases) {
  return host.testConnection(toHostConnection({ id: "", ...fieldsOf(form) }), form.password || undefined);
}

/** A new record and its password; should the keyring refuse it, the record is taken back. */
export async function saveConnection(db: () => SqlDatabase, form: ConnectionForm, host: Host = remoteDatabases) {
  const repo = connectionRepository(db);
  const created = await repo.create(fieldsOf(form));
  try {
    await host.savePassword(created.id, form.password);
  } catch (error) {
    await repo.delete(created.id);
    throw error;
  }
  return created;
}

/** An edited record; an empty password field keeps the stored one unless `clearPassword`. */
export async function editConnection(
  db: () => SqlDatabase,
  edit: { connection: DatabaseConnection; form: ConnectionForm; clearPassword?: boolean },
  host: Host = remoteDatabases,
) {
  const updated = { ...edit.connection, ...fieldsOf(edit.form) };
  await connectionRepository(db).update(updated);
  if (edit.form.password || edit.clearPassword) await host.savePassword(updated.id, edit.form.password);
  return updated;
}

/** The record, its catalogue entries and its password. */
export async function removeConnection(db: () => SqlDatabase, id: string, host: Host = remoteDatabases) {
  await host.removeConnection(id);
  await connectionRepository(db).delete(id);
}

/** A catalogue entry of kind "remote_database" for one table, named "schema.table". */
export async function addRemoteTable(
  db: () => SqlDatabase,
  entry: { databaseId: string; schema: string; table: string; estimatedRows: number | null },
  now = Date.now(),
) {
  const id = newTableId(now);
  await db().execute(
    `INSERT INTO logical_tables (id, name, table_type, database_id, column_names, num_rows, created_at, updated_at)
     VALUES ($1, $2, 'remote_database', $3, NULL, $4, $5, $6)`,
    [id, `${entry.schema}.${entry.table}`, entry.databaseId, entry.estimatedRows || null, now, now],
  );
  return id;
}
