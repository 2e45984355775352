// Typed access to the host's SQL facility (sql.load / select / execute / close).
// A handle is the connection string the host answered to load.
import { invoke } from "./invoke";

/** A value bound to a positional parameter ($1, $2, …). Objects and arrays are stored as JSON text. */
export type SqlValue = string | number | boolean | null | undefined | readonly unknown[] | Record<string, unknown>;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number | null;
}

export class Database {
  private constructor(readonly path: string) {}

  /** Opens (creating and migrating when needed) a database such as "sqlite:gridwren_local.db". */
  static async load(path: string): Promise<Database> {
    const handle = await invoke<string>("sql.load", { db: path });
    return new Database(handle);
  }

  /** Rows of one statement, each an object keyed by column name (NULL is null). */
  select<T = Record<string, unknown>>(query: string, values: readonly SqlValue[] = []): Promise<T[]> {
    return invoke<T[]>("sql.select", { db: this.path, query, values: normalise(values) });
  }

  execute(query: string, values: readonly SqlValue[] = []): Promise<ExecuteResult> {
    return invoke<ExecuteResult>("sql.execute", { db: this.path, query, values: normalise(values) });
  }

  /** Closes the handle; false when it was not open. */
  close(): Promise<boolean> {
    return invoke<boolean>("sql.close", { db: this.path });
  }
}

// JSON has no undefined: an absent value is bound as NULL.
function normalise(values: readonly SqlValue[]): unknown[] {
  return values.map((v) => (v === undefined ? null : v));
}
