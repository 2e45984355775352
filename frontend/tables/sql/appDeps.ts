// The SQL dialog's work bound to the host and the local store.
import { tables } from "../../host/tables";
import { remoteDatabases } from "../../host/remoteDatabases";
import { connectionRepository, toHostConnection } from "../databases/connectionRecords";
import { splitTableName } from "../databases/remoteTableName";
import { useDBStore } from "../../store/useDBStore";
import type { OpenResultDeps, RunQueryDeps } from "./sqlRun";

const db = () => useDBStore.getState();

export const appRunQueryDeps: RunQueryDeps = {
  isDatabaseReady: () => db().isInitialized,
  findTable: (id) => db().logicalTables.findById(id),
  findSnapshot: (id) => db().tablesData.findByTableId(id),
  executeSql: tables.executeSql,
  async executeRemoteSql(table, sql, queryId) {
    const handle = db().db;
    const connections = handle ? await connectionRepository(() => handle).findAll() : [];
    const connection = connections.find((c) => c.id === table.database_id);
    if (!connection) throw new Error("The connection of this table was removed");
    return remoteDatabases.executeSql({ connection: toHostConnection(connection), ...splitTableName(table.name), sql, queryId });
  },
  countRows: async (path) => (await tables.getFileMetadata(path)).num_rows,
};

export const appOpenResultDeps: OpenResultDeps = {
  isDatabaseReady: () => db().isInitialized,
  getFileMetadata: tables.getFileMetadata,
  createEntry: (name, kind, options) => db().logicalTables.create(name, kind, options),
  createFile: (tableId, filepath, filesize, modifiedAt) => db().tableFiles.create(tableId, filepath, filesize, modifiedAt),
};
