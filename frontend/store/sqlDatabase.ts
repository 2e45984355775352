// What the repositories need from a database: the host's SQL facility in the
// app, a real SQLite file in tests.
import type { ExecuteResult, SqlValue } from "../host/sql";

export type { ExecuteResult, SqlValue };

export interface SqlDatabase {
  select<T = Record<string, unknown>>(query: string, values?: readonly SqlValue[]): Promise<T[]>;
  execute(query: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
  close(): Promise<boolean>;
}

/** The app's database connection string. */
export const DATABASE_URL = "sqlite:gridwren_local.db";

export const NOT_INITIALIZED = "Database not initialized";

/** "$1, $2, …, $n" for an IN list, numbered from `first`. */
export function placeholders(count: number, first = 1): string {
  return Array.from({ length: count }, (_, i) => `$${first + i}`).join(", ");
}
