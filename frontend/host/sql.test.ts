// The SQL facility wrapper sends exactly the operations and arguments the host decodes.
import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./invoke", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { Database } = await import("./sql");

describe("Database", () => {
  beforeEach(() => invoke.mockReset());

  it("loads, queries with positional values and closes through the sql.* operations", async () => {
    invoke.mockResolvedValueOnce("sqlite:gridwren_local.db");
    const db = await Database.load("sqlite:gridwren_local.db");
    expect(invoke).toHaveBeenLastCalledWith("sql.load", { db: "sqlite:gridwren_local.db" });

    invoke.mockResolvedValueOnce([{ id: "c1", emoji: null }]);
    expect(await db.select("SELECT id, emoji FROM chats WHERE id = $1", ["c1"])).toEqual([{ id: "c1", emoji: null }]);
    expect(invoke).toHaveBeenLastCalledWith("sql.select", { db: "sqlite:gridwren_local.db", query: "SELECT id, emoji FROM chats WHERE id = $1", values: ["c1"] });

    invoke.mockResolvedValueOnce({ rowsAffected: 1, lastInsertId: 7 });
    expect(await db.execute("UPDATE chats SET emoji = $1 WHERE id = $2", [undefined, "c1"])).toEqual({ rowsAffected: 1, lastInsertId: 7 });
    expect(invoke).toHaveBeenLastCalledWith("sql.execute", { db: "sqlite:gridwren_local.db", query: "UPDATE chats SET emoji = $1 WHERE id = $2", values: [null, "c1"] });

    invoke.mockResolvedValueOnce(true);
    expect(await db.close()).toBe(true);
    expect(invoke).toHaveBeenLastCalledWith("sql.close", { db: "sqlite:gridwren_local.db" });
  });

  it("passes the host's error text through", async () => {
    invoke.mockRejectedValueOnce(new Error("migration 5 failed earlier and left the database dirty"));
    await expect(Database.load("sqlite:gridwren_local.db")).rejects.toThrow("dirty");
  });
});
