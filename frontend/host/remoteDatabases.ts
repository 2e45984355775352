// Typed wrappers of the host's remote_* commands: tables in PostgreSQL
// databases, read in place. A saved connection's password never passes here
// after it was saved: the host reads it from the keyring itself.
import { invoke } from "./bridge";
import type { CellValue } from "./tables";

export type TlsMode = "disable" | "prefer" | "require" | "verify-full";

/** Where a database is; `id` is its `databases` record ("" for a form not saved yet). */
export interface RemoteConnection {
  id: string;
  host: string;
  port: number;
  database: string;
  user: string;
  tlsMode: TlsMode;
}

export interface RemoteTableEntry {
  schema: string;
  name: string;
  kind: string;
  /** The server's estimate; null before the table was ever analysed. */
  estimated_rows: number | null;
}

export interface RemoteTableData {
  columns: string[];
  column_types: { name: string; type: string; kind: string }[];
  data: Record<string, CellValue[]>;
  total_rows: number;
  total_is_exact: boolean;
  page: number;
  page_size: number;
  paging: "keyset" | "offset";
  paging_details: string | null;
  /** "Showing 1-100 of about 12,345,678 rows". */
  summary: string;
}

export interface RemoteTarget {
  connection: RemoteConnection;
  schema: string;
  table: string;
}

export const remoteDatabases = {
  testConnection: (connection: RemoteConnection, password?: string) =>
    invoke<{ serverVersion: string; tls: boolean; user: string }>("remote_test_connection", { connection, password }),

  listTables: (connection: RemoteConnection) => invoke<RemoteTableEntry[]>("remote_list_tables", { connection }),

  getTableData: (target: RemoteTarget & { page: number; pageSize: number; exactCount?: boolean }) =>
    invoke<RemoteTableData>("remote_get_table_data", { ...target }),

  executeSql: (target: RemoteTarget & { sql: string; maxRows?: number; queryId?: string }) =>
    invoke<{ csvData: string; outputPath: string | null; executionTime: number }>("remote_execute_sql", { ...target }),

  /** CSV as the server writes it, or Parquet with every column in its server type. */
  exportTable: (target: RemoteTarget & { outputPath: string; exportId?: string; format?: "csv" | "parquet" }) =>
    invoke<{ outputPath: string; rows: number; bytes: number }>("remote_export_table", { ...target }),

  cancelQuery: (queryId: string) => invoke<boolean>("remote_cancel_query", { queryId }),

  /** Keeps the record's password in the keyring; an empty one removes it. */
  savePassword: (databaseId: string, password: string) => invoke<null>("remote_save_password", { databaseId, password }),

  /** Removes the record's password from the keyring and closes its sessions. */
  removeConnection: (databaseId: string) => invoke<null>("remote_remove_connection", { databaseId }),
};
