// The SQL facility wrapper against the host's real facility (the C++ driver
// built with the host): values bound by position, undefined stored as NULL,
// JSON values stored as text, counts and ids answered, the host's errors kept.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { findDriver, HostDriver } from "../store/tests/hostFacilityDriver";

const driverPath = findDriver();
if (!driverPath) console.warn("host SQL facility driver not built (cmake --build <build> --target sql_facility_driver); skipping");

let host: HostDriver | null = null;
vi.mock("./invoke", () => ({ invoke: (cmd: string, args: Record<string, unknown>) => host!.invoke(cmd, args) }));

const { Database } = await import("./sql");

describe.skipIf(!driverPath)("Database over the host's SQL facility", () => {
  const url = "sqlite:gridwren_local.db";

  beforeAll(() => {
    host = new HostDriver(driverPath!);
  });
  afterAll(async () => {
    await host?.stop();
  });

  it("writes and reads back rows through positional values", async () => {
    const db = await Database.load(url);
    await db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT, extra TEXT, score REAL)");

    const first = await db.execute("INSERT INTO notes (title, extra, score) VALUES ($1, $2, $3)", ["a $2 b", undefined, 1.5]);
    expect(first).toEqual({ rowsAffected: 1, lastInsertId: 1 });
    const second = await db.execute("INSERT INTO notes (title, extra, score) VALUES ($1, $2, $3)", ["json", { tags: ["x", "y"] }, null]);
    expect(second.lastInsertId).toBe(2);

    expect(await db.select("SELECT title, extra, score FROM notes ORDER BY id")).toEqual([
      { title: "a $2 b", extra: null, score: 1.5 },
      { title: "json", extra: expect.any(String), score: null },
    ]);
    const [stored] = await db.select<{ extra: string }>("SELECT extra FROM notes WHERE title = $1", ["json"]);
    expect(JSON.parse(stored.extra)).toEqual({ tags: ["x", "y"] });

    expect(await db.execute("UPDATE notes SET score = $1 WHERE score IS NULL OR score > $2", [3, 0])).toMatchObject({ rowsAffected: 2 });
    expect(await db.select("SELECT id FROM notes WHERE title = $1", ["nothing"])).toEqual([]);
    expect(await db.close()).toBe(true);
  });

  it("keeps what it wrote after closing and loading again", async () => {
    const db = await Database.load(url);
    expect(await db.select("SELECT title, score FROM notes ORDER BY id")).toEqual([
      { title: "a $2 b", score: 3 },
      { title: "json", score: 3 },
    ]);
    expect(await db.close()).toBe(true);
    expect(await db.close()).toBe(false);
  });

  it("rejects with the host's error text and leaves the data as it was", async () => {
    const db = await Database.load(url);
    await expect(db.select("SELECT * FROM no_such_table")).rejects.toThrow(/no_such_table/);
    await expect(db.execute("INSERT INTO notes (id, title) VALUES ($1, $2)", [1, "duplicate"])).rejects.toThrow(/UNIQUE|constraint/i);
    expect(await db.select<{ n: number }>("SELECT count(*) AS n FROM notes")).toEqual([{ n: 2 }]);
    await db.close();
  });
});
