// A real SQLite file behind the SqlDatabase interface, built by the same
// migration scripts the host embeds, and binding values the way the host's SQL
// facility does ($1, $2, … by number; booleans as 0/1; lists and objects as JSON text).
import { DatabaseSync, type SQLInputValue } from "node:sqlite";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { ExecuteResult, SqlDatabase, SqlValue } from "../sqlDatabase";

// Resolved from this file's path (not `new URL(…, import.meta.url)`, which the
// bundler rewrites into a web address under a browser-like test environment).
export const MIGRATIONS_DIR = join(dirname(fileURLToPath(import.meta.url)), "../../../src/commands/database/migrations");

export interface MigrationScript {
  version: number;
  description: string;
  sql: string;
}

export function migrationScripts(): MigrationScript[] {
  return readdirSync(MIGRATIONS_DIR)
    .filter((f) => /^\d+_.+\.sql$/.test(f))
    .sort()
    .map((file) => {
      const [, version, description] = /^(\d+)_(.+)\.sql$/.exec(file)!;
      return { version: Number(version), description, sql: readFileSync(join(MIGRATIONS_DIR, file), "utf8") };
    });
}

function bindable(value: SqlValue): SQLInputValue {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "object") return JSON.stringify(value);
  return value as SQLInputValue;
}

export class SqliteTestDatabase implements SqlDatabase {
  readonly raw: DatabaseSync;
  closed = false;

  constructor(readonly file: string) {
    this.raw = new DatabaseSync(file);
    this.raw.exec("PRAGMA foreign_keys = ON");
  }

  /** Applies the scripts with versions up to `upTo`, each in its own transaction. */
  migrate(upTo = Infinity): this {
    for (const m of migrationScripts()) {
      if (m.version > upTo) continue;
      this.raw.exec("BEGIN");
      try {
        this.raw.exec(m.sql);
        this.raw.exec("COMMIT");
      } catch (error) {
        this.raw.exec("ROLLBACK");
        throw error;
      }
    }
    return this;
  }

  // "$1" is a named parameter to SQLite, so values bind by name ("1" matches "$1").
  private bind(values: readonly SqlValue[]): Record<string, SQLInputValue> {
    const named: Record<string, SQLInputValue> = {};
    values.forEach((v, i) => (named[String(i + 1)] = bindable(v)));
    return named;
  }

  async select<T = Record<string, unknown>>(query: string, values: readonly SqlValue[] = []): Promise<T[]> {
    this.assertOpen();
    const statement = this.raw.prepare(query);
    return (values.length ? statement.all(this.bind(values)) : statement.all()) as T[];
  }

  async execute(query: string, values: readonly SqlValue[] = []): Promise<ExecuteResult> {
    this.assertOpen();
    const statement = this.raw.prepare(query);
    const info = values.length ? statement.run(this.bind(values)) : statement.run();
    return { rowsAffected: Number(info.changes), lastInsertId: Number(info.lastInsertRowid) };
  }

  async close(): Promise<boolean> {
    if (this.closed) return false;
    this.raw.close();
    this.closed = true;
    return true;
  }

  private assertOpen() {
    if (this.closed) throw new Error("database 'sqlite:gridwren_local.db' is not loaded; load it first");
  }
}

/** A fresh folder with a database migrated to the latest version; remove() deletes it. */
export function createTestDatabase(upTo = Infinity) {
  const dir = mkdtempSync(join(tmpdir(), "gw-store-test-"));
  const db = new SqliteTestDatabase(join(dir, "gridwren_local.db")).migrate(upTo);
  return {
    db,
    dir,
    remove() {
      if (!db.closed) db.raw.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
