// Runs the host's real SQL facility (tests/database/sql_facility_driver, built
// with the host) as a child process and speaks to it as the bridge would.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import type { ExecuteResult, SqlDatabase, SqlValue } from "../sqlDatabase";

const REPO = join(dirname(fileURLToPath(import.meta.url)), "../../../");

/** GW_SQL_FACILITY_DRIVER, else the driver in any build folder of the repository. */
export function findDriver(): string | null {
  const fromEnv = process.env.GW_SQL_FACILITY_DRIVER;
  if (fromEnv) return existsSync(fromEnv) ? fromEnv : null;
  for (const entry of readdirSync(REPO)) {
    if (!entry.startsWith("build")) continue;
    const candidate = join(REPO, entry, "tests", "database", "sql_facility_driver");
    if (existsSync(candidate)) return candidate;
  }
  return null;
}

export class HostDriver {
  private child: ChildProcessWithoutNullStreams;
  private nextId = 1;
  private pending = new Map<number, { resolve(v: unknown): void; reject(e: Error): void }>();
  readonly root: string;

  constructor(driver: string) {
    this.root = mkdtempSync(join(tmpdir(), "gw-host-sql-"));
    this.child = spawn(driver, [], {
      env: { ...process.env, XDG_CONFIG_HOME: join(this.root, "config"), XDG_STATE_HOME: join(this.root, "state"), XDG_DATA_HOME: join(this.root, "data") },
    });
    createInterface({ input: this.child.stdout }).on("line", (line) => {
      const answer = JSON.parse(line) as { id: number; ok: boolean; value?: unknown; error?: string };
      const waiter = this.pending.get(answer.id);
      this.pending.delete(answer.id);
      if (answer.ok) waiter?.resolve(answer.value);
      else waiter?.reject(new Error(answer.error));
    });
  }

  invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
      this.child.stdin.write(JSON.stringify({ id, cmd, args }) + "\n");
    });
  }

  /** A handle like frontend/host/sql.ts's Database, over this driver. */
  async load(url: string): Promise<SqlDatabase> {
    const db = await this.invoke<string>("sql.load", { db: url });
    const values = (v: readonly SqlValue[] = []) => v.map((x) => (x === undefined ? null : x));
    return {
      select: <T>(query: string, v?: readonly SqlValue[]) => this.invoke<T[]>("sql.select", { db, query, values: values(v) }),
      execute: (query: string, v?: readonly SqlValue[]) => this.invoke<ExecuteResult>("sql.execute", { db, query, values: values(v) }),
      close: () => this.invoke<boolean>("sql.close", { db }),
    };
  }

  async stop(): Promise<void> {
    this.child.stdin.end();
    await new Promise((resolve) => this.child.once("exit", resolve));
    rmSync(this.root, { recursive: true, force: true });
  }
}
