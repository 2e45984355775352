// Statements over the table catalogue: logical_tables, table_files,
// tables_data, transactions and verification_results.
import type { DbGetter } from "./chatRepositories";
import { newTableId, newTransactionId, newVerificationId, uuidV4 } from "../ids";
import type { Cell, TableDataRow, TableFileRow, TableType, UnifiedTable, VerificationReport } from "../types";

const UNIFIED_SELECT = `SELECT lt.*, tf.filepath, tf.filesize, tf.modified_at
  FROM logical_tables lt LEFT JOIN table_files tf ON tf.table_id = lt.id`;

export interface CatalogueOptions {
  databaseId?: string | null;
  columnNames?: readonly string[] | null;
  numRows?: number | null;
}

export function logicalTablesRepository(db: DbGetter) {
  return {
    async findById(id: string): Promise<UnifiedTable | null> {
      const rows = await db().select<UnifiedTable>(`${UNIFIED_SELECT} WHERE lt.id = $1`, [id]);
      return rows[0] ?? null;
    },

    /** Every entry with its file, most recently updated first. */
    findAllUnified: async () => db().select<UnifiedTable>(`${UNIFIED_SELECT} ORDER BY lt.updated_at DESC`),

    /** An empty column list and a row count of 0 are stored as NULL ("not known"). */
    async create(name: string, tableType: TableType, options: CatalogueOptions = {}, now = Date.now()): Promise<string> {
      const handle = db();
      const id = newTableId(now);
      const columns = options.columnNames && options.columnNames.length > 0 ? JSON.stringify(options.columnNames) : null;
      await handle.execute(
        `INSERT INTO logical_tables (id, name, table_type, database_id, column_names, num_rows, created_at, updated_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
        [id, name, tableType, options.databaseId ?? null, columns, options.numRows || null, now, now],
      );
      return id;
    },

    /** Points an entry at another file of another kind (its converted copy); id, name, counts and records stay. */
    async changeFile(id: string, tableType: TableType, filepath: string, now = Date.now()): Promise<void> {
      const handle = db();
      // The file first: should the second statement fail, the readers still pick by the file's extension.
      await handle.execute("UPDATE table_files SET filepath = $1, updated_at = $2 WHERE table_id = $3", [filepath, now, id]);
      await handle.execute("UPDATE logical_tables SET table_type = $1, updated_at = $2 WHERE id = $3", [tableType, now, id]);
    },

    /** The schema's cascades remove its file record, snapshots, reports and query records; the data file stays. */
    async delete(id: string): Promise<void> {
      await db().execute("DELETE FROM logical_tables WHERE id = $1", [id]);
    },
  };
}

export function tableFilesRepository(db: DbGetter) {
  return {
    async findByTableId(tableId: string): Promise<TableFileRow | null> {
      const rows = await db().select<TableFileRow>("SELECT * FROM table_files WHERE table_id = $1", [tableId]);
      return rows[0] ?? null;
    },

    async create(tableId: string, filepath: string, filesize: number, modifiedAt: number | null = null): Promise<string> {
      const handle = db();
      const id = uuidV4();
      const now = Date.now();
      await handle.execute(
        `INSERT INTO table_files (id, table_id, filepath, filesize, modified_at, created_at, updated_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7)`,
        [id, tableId, filepath, filesize, modifiedAt, now, now],
      );
      return id;
    },
  };
}

export function tablesDataRepository(db: DbGetter) {
  return {
    findByChatId: async (chatId: string) =>
      db().select<TableDataRow>("SELECT * FROM tables_data WHERE chat_id = $1 ORDER BY created_at ASC", [chatId]),

    /** Columns and rows of the snapshot behind a "table_data" catalogue entry; null for other tables. */
    async findByTableId(tableId: string): Promise<{ columns: string[]; rows: Cell[][] } | null> {
      const rows = await db().select<Pick<TableDataRow, "columns_json" | "rows_json">>(
        "SELECT columns_json, rows_json FROM tables_data WHERE table_id = $1",
        [tableId],
      );
      if (rows.length === 0) return null;
      return { columns: JSON.parse(rows[0].columns_json), rows: JSON.parse(rows[0].rows_json) };
    },

    /** The catalogue id behind a snapshot id; any other id (a catalogue id already) comes back unchanged. */
    async getLogicalTableId(id: string): Promise<string> {
      const rows = await db().select<{ table_id: string }>("SELECT table_id FROM tables_data WHERE id = $1", [id]);
      return rows[0]?.table_id ?? id;
    },

    async create(
      snapshot: { id: string; name: string; columns: readonly string[]; rows: readonly (readonly Cell[])[] },
      tableId: string,
      chatId: string,
      now = Date.now(),
    ): Promise<string> {
      await db().execute(
        `INSERT INTO tables_data (id, table_id, chat_id, name, columns_json, rows_json, created_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7)`,
        [snapshot.id, tableId, chatId, snapshot.name, JSON.stringify(snapshot.columns), JSON.stringify(snapshot.rows), now],
      );
      return snapshot.id;
    },
  };
}

export function transactionsRepository(db: DbGetter) {
  return {
    /** One executed query; output path and execution time absent or zero are stored as NULL. */
    async create(
      tableId: string,
      chatId: string,
      tableName: string,
      sqlQuery: string,
      resultColumns: readonly string[],
      resultRows: readonly (readonly Cell[])[],
      rowCount: number,
      outputPath?: string | null,
      executionTime?: number | null,
    ): Promise<string> {
      const handle = db();
      const now = Date.now();
      const id = newTransactionId(tableId, now);
      await handle.execute(
        `INSERT INTO transactions (id, table_id, chat_id, table_name, sql_query, result_columns_json,
           result_rows_json, row_count, created_at, output_path, execution_time)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)`,
        [
          id,
          tableId,
          chatId,
          tableName,
          sqlQuery,
          JSON.stringify(resultColumns),
          JSON.stringify(resultRows),
          rowCount,
          now,
          outputPath || null,
          executionTime || null,
        ],
      );
      return id;
    },
  };
}

export function verificationResultsRepository(db: DbGetter) {
  return {
    /** has_issues is 1 when the name is wrong or any of the four lists is non-empty. */
    async create(report: VerificationReport): Promise<string> {
      const handle = db();
      const now = Date.now();
      const id = newVerificationId(report.tableId, now);
      const hasIssues =
        !report.tableNameCorrect ||
        report.missingColumns.length > 0 ||
        report.extraColumns.length > 0 ||
        report.renamedColumns.length > 0 ||
        report.rowDiscrepancies.length > 0;
      await handle.execute(
        `INSERT INTO verification_results (id, table_id, chat_id, table_name, table_name_correct, table_name_suggestion,
           missing_columns_json, extra_columns_json, renamed_columns_json, row_discrepancies_json, summary, has_issues,
           created_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)`,
        [
          id,
          report.tableId,
          report.chatId,
          report.tableName,
          report.tableNameCorrect ? 1 : 0,
          report.tableNameSuggestion || null,
          JSON.stringify(report.missingColumns),
          JSON.stringify(report.extraColumns),
          JSON.stringify(report.renamedColumns),
          JSON.stringify(report.rowDiscrepancies),
          report.summary,
          hasIssues ? 1 : 0,
          now,
        ],
      );
      return id;
    },
  };
}
