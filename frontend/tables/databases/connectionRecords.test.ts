// The databases records against a real SQLite file built by the app's
// migrations: what is stored, what never is (the password), and what goes
// when a connection is removed.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createTestDatabase, type SqliteTestDatabase } from "../../store/tests/sqliteTestDatabase";
import { connectionRepository, tlsFromType, typeWithTls, TLS_MODES, type TlsMode } from "./connectionRecords";

let fixture: ReturnType<typeof createTestDatabase>;
let db: SqliteTestDatabase;
const repo = () => connectionRepository(() => db);

beforeEach(() => {
  fixture = createTestDatabase();
  db = fixture.db;
});

afterEach(() => {
  fixture.remove();
});

describe("TLS mode in the record's type", () => {
  it.each(TLS_MODES.map((m) => [m]))("%s survives the round trip", (mode: TlsMode) => {
    expect(tlsFromType(typeWithTls(mode))).toBe(mode);
  });
  it.each([["postgresql"], ["postgresql;sslmode=allow"], ["mysql"]])("%s reads as prefer", (type: string) => {
    expect(tlsFromType(type)).toBe("prefer");
  });
});

describe("connectionRepository", () => {
  const fields = { name: "Warehouse", host: "db.example.org", port: 5433, database: "sales", user: "reader", tlsMode: "verify-full" as const };

  it("stores everything but the password, and reads it back", async () => {
    const created = await repo().create(fields, 1000);
    const raw = db.raw.prepare("SELECT * FROM databases").all() as Record<string, unknown>[];
    expect(raw).toHaveLength(1);
    expect(raw[0]).toMatchObject({
      id: created.id,
      name: "Warehouse",
      type: "postgresql;sslmode=verify-full",
      host: "db.example.org",
      port: 5433,
      database_name: "sales",
      username: "reader",
      password: null,
    });
    expect(await repo().findAll()).toEqual([created]);
  });

  it("edits a record in place; an empty user is stored as none", async () => {
    const created = await repo().create(fields, 1000);
    await repo().update({ ...created, host: "10.0.0.2", user: "", tlsMode: "require" }, 2000);
    expect(await repo().findAll()).toEqual([{ ...created, host: "10.0.0.2", user: "", tlsMode: "require" }]);
    const raw = db.raw.prepare("SELECT username, updated_at, password FROM databases").get() as Record<string, unknown>;
    expect(raw).toEqual({ username: null, updated_at: 2000, password: null });
  });

  it("removing a connection removes its catalogue entries and leaves others", async () => {
    const a = await repo().create(fields, 1000);
    const b = await repo().create({ ...fields, name: "Other" }, 1001);
    const insert = db.raw.prepare(
      "INSERT INTO logical_tables (id, name, table_type, database_id, created_at, updated_at) VALUES (?, ?, 'remote_database', ?, 1, 1)",
    );
    insert.run("table-1-a", "public.big", a.id);
    insert.run("table-1-b", "public.big", b.id);
    await repo().delete(a.id);
    expect((await repo().findAll()).map((c) => c.id)).toEqual([b.id]);
    expect(db.raw.prepare("SELECT id FROM logical_tables").all()).toEqual([{ id: "table-1-b" }]);
  });
});
