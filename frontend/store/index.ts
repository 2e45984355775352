export { useDBStore, setDatabaseOpener, type DBState, type DatabaseOpener } from "./useDBStore";
export { useDataStore, type DataState } from "./useDataStore";
export { rowsToMessages, rowToSnapshot } from "./conversions";
export { newMessageId, newTableId, newTransactionId, newVerificationId, uuidV4, formatMessageTime, randomSuffix } from "./ids";
export { DATABASE_URL, NOT_INITIALIZED, type SqlDatabase } from "./sqlDatabase";
export type * from "./types";
