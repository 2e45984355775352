// Connections saved with their password in the keyring only, taken back when
// the keyring refuses, and removed with their catalogue entries and password.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTestDatabase, type SqliteTestDatabase } from "../../store/tests/sqliteTestDatabase";
import { addRemoteTable, editConnection, removeConnection, saveConnection, testForm, type ConnectionForm, type Host } from "./connectDatabase";

let fixture: ReturnType<typeof createTestDatabase>;
let db: SqliteTestDatabase;
const getDb = () => db;

const form: ConnectionForm = {
  name: "",
  host: " db.example.org ",
  port: 5432,
  database: "sales",
  user: "reader",
  password: "s3cret-pw",
  tlsMode: "require",
};

function fakeHost(overrides: Partial<Host> = {}) {
  return {
    testConnection: vi.fn(async () => ({ serverVersion: "15.8", tls: true, user: "reader" })),
    savePassword: vi.fn(async () => null),
    removeConnection: vi.fn(async () => null),
    ...overrides,
  } satisfies Host;
}

const everything = () => JSON.stringify(db.raw.prepare("SELECT * FROM databases").all()) + JSON.stringify(db.raw.prepare("SELECT * FROM logical_tables").all());

beforeEach(() => {
  fixture = createTestDatabase();
  db = fixture.db;
});
afterEach(() => fixture.remove());

describe("connections", () => {
  it("tests the form with its password, saved under no id", async () => {
    const host = fakeHost();
    await testForm(form, host);
    expect(host.testConnection).toHaveBeenCalledWith(
      { id: "", host: "db.example.org", port: 5432, database: "sales", user: "reader", tlsMode: "require" },
      "s3cret-pw",
    );
  });

  it("saves the record without the password and hands the password to the keyring", async () => {
    const host = fakeHost();
    const saved = await saveConnection(getDb, form, host);
    expect(saved.name).toBe("sales@db.example.org");
    expect(host.savePassword).toHaveBeenCalledWith(saved.id, "s3cret-pw");
    expect(everything()).not.toContain("s3cret-pw");
  });

  it("takes the record back when the keyring refuses the password", async () => {
    const host = fakeHost({ savePassword: vi.fn(async () => Promise.reject(new Error("the secure credential store (Secret Service) is not available"))) });
    await expect(saveConnection(getDb, form, host)).rejects.toThrow("not available");
    expect(db.raw.prepare("SELECT count(*) AS n FROM databases").get()).toEqual({ n: 0 });
  });

  it("an edit keeps the stored password unless a new one is typed", async () => {
    const host = fakeHost();
    const saved = await saveConnection(getDb, form, host);
    await editConnection(getDb, { connection: saved, form: { ...form, password: "", port: 6543 } }, host);
    expect(host.savePassword).toHaveBeenCalledTimes(1);
    await editConnection(getDb, { connection: saved, form: { ...form, password: "n3w-pw" } }, host);
    expect(host.savePassword).toHaveBeenLastCalledWith(saved.id, "n3w-pw");
    expect(everything()).not.toContain("pw");
  });

  it("removing one removes its catalogue entries and its password", async () => {
    const host = fakeHost();
    const saved = await saveConnection(getDb, form, host);
    const tableId = await addRemoteTable(getDb, { databaseId: saved.id, schema: "public", table: "big", estimatedRows: 1000000 }, 5);
    expect(db.raw.prepare("SELECT name, table_type, num_rows FROM logical_tables WHERE id = ?").get(tableId)).toEqual({
      name: "public.big",
      table_type: "remote_database",
      num_rows: 1000000,
    });
    await removeConnection(getDb, saved.id, host);
    expect(host.removeConnection).toHaveBeenCalledWith(saved.id);
    expect(db.raw.prepare("SELECT count(*) AS n FROM logical_tables").get()).toEqual({ n: 0 });
    expect(db.raw.prepare("SELECT count(*) AS n FROM databases").get()).toEqual({ n: 0 });
  });
});
