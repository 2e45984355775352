// The one database handle of the front end, and the repositories over it.
import { create } from "zustand";
import { Database } from "../host/sql";
import { createRepositories, type Repositories } from "./repositories";
import { DATABASE_URL, NOT_INITIALIZED, type SqlDatabase } from "./sqlDatabase";
import { errorMessage } from "./errors";

export type DatabaseOpener = (url: string) => Promise<SqlDatabase>;

let openDatabase: DatabaseOpener = (url) => Database.load(url);

/** Replaces how init() opens the database (tests open a real SQLite file). */
export function setDatabaseOpener(opener: DatabaseOpener): void {
  openDatabase = opener;
}

export interface DBState extends Repositories {
  db: SqlDatabase | null;
  isInitialized: boolean;
  error: string | null;
  /** Loads the app database (an open handle is simply loaded again); rethrows a failure. */
  init(): Promise<void>;
  close(): Promise<void>;
}

export const useDBStore = create<DBState>()((set, get) => {
  const requireDb = (): SqlDatabase => {
    const db = get().db;
    if (!db) throw new Error(NOT_INITIALIZED);
    return db;
  };
  return {
    db: null,
    isInitialized: false,
    error: null,
    ...createRepositories(requireDb),

    async init() {
      try {
        const db = await openDatabase(DATABASE_URL);
        set({ db, isInitialized: true, error: null });
        console.log("Database initialized successfully");
      } catch (error) {
        console.error("Failed to initialize database:", error);
        set({ error: errorMessage(error) });
        throw error;
      }
    },

    async close() {
      const db = get().db;
      if (!db) return;
      set({ db: null, isInitialized: false });
      await db.close();
      console.log("Database connection closed");
    },
  };
});
