// The `databases` records: where each PostgreSQL connection points and how it
// talks TLS. The password is never part of a record: the host keeps it in the
// keyring (remote_save_password) and reads it there when it opens a session,
// so the record's password column stays NULL.
import type { SqlDatabase } from "../../store/sqlDatabase";
import { uuidV4 } from "../../store/ids";

import type { RemoteConnection, TlsMode } from "../../host/remoteDatabases";

export type { TlsMode };

export const TLS_MODES: readonly TlsMode[] = ["disable", "prefer", "require", "verify-full"];

export interface DatabaseConnection {
  id: string;
  name: string;
  host: string;
  port: number;
  database: string;
  /** Empty: the login name (peer or trust login). */
  user: string;
  tlsMode: TlsMode;
}

interface DatabaseRow {
  id: string;
  name: string;
  type: string;
  host: string;
  port: number;
  database_name: string;
  username: string | null;
}

const TYPE = "postgresql";

/**
 * The schema has no column for the TLS mode; the record's `type` carries it:
 * "postgresql;sslmode=verify-full".
 */
export function typeWithTls(mode: TlsMode): string {
  return `${TYPE};sslmode=${mode}`;
}

/** The TLS mode a `type` names; "prefer" (libpq's default) when it names none. */
export function tlsFromType(type: string): TlsMode {
  const mode = /;sslmode=([a-z-]+)$/.exec(type)?.[1];
  return (TLS_MODES as readonly string[]).includes(mode ?? "") ? (mode as TlsMode) : "prefer";
}

function fromRow(row: DatabaseRow): DatabaseConnection {
  return {
    id: row.id,
    name: row.name,
    host: row.host,
    port: Number(row.port),
    database: row.database_name,
    user: row.username ?? "",
    tlsMode: tlsFromType(row.type),
  };
}

export function toHostConnection(c: DatabaseConnection): RemoteConnection {
  return { id: c.id, host: c.host, port: c.port, database: c.database, user: c.user, tlsMode: c.tlsMode };
}

export function connectionRepository(db: () => SqlDatabase) {
  return {
    async findAll(): Promise<DatabaseConnection[]> {
      const rows = await db().select<DatabaseRow>(
        "SELECT id, name, type, host, port, database_name, username FROM databases WHERE type LIKE 'postgresql%' ORDER BY created_at DESC",
      );
      return rows.map(fromRow);
    },

    async create(fields: Omit<DatabaseConnection, "id">, now = Date.now()): Promise<DatabaseConnection> {
      const id = uuidV4();
      await db().execute(
        `INSERT INTO databases (id, name, type, host, port, database_name, username, password, created_at, updated_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7, NULL, $8, $9)`,
        [id, fields.name, typeWithTls(fields.tlsMode), fields.host, fields.port, fields.database, fields.user || null, now, now],
      );
      return { id, ...fields };
    },

    async update(c: DatabaseConnection, now = Date.now()): Promise<void> {
      await db().execute(
        `UPDATE databases SET name = $1, type = $2, host = $3, port = $4, database_name = $5, username = $6,
         password = NULL, updated_at = $7 WHERE id = $8`,
        [c.name, typeWithTls(c.tlsMode), c.host, c.port, c.database, c.user || null, now, c.id],
      );
    },

    /** Its catalogue entries go with it (named here too, should foreign keys be off). */
    async delete(id: string): Promise<void> {
      await db().execute("DELETE FROM logical_tables WHERE database_id = $1", [id]);
      await db().execute("DELETE FROM databases WHERE id = $1", [id]);
    },
  };
}
