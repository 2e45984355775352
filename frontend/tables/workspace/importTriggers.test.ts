import { describe, expect, it } from "vitest";
import { startDropImport, type DropEvent } from "./dropImport";
import { startOpenedFiles } from "./openedFiles";

const tick = () => new Promise((r) => setTimeout(r, 0));

function gate() {
  let open!: () => void;
  const promise = new Promise<void>((r) => (open = r));
  return { promise, open };
}

describe("files opened by the operating system", () => {
  function setup(initial: string[]) {
    let emit!: (paths: string[]) => void;
    const imports: string[][] = [];
    const log: string[] = [];
    const gates: ReturnType<typeof gate>[] = [];
    startOpenedFiles({
      listen: (h) => {
        emit = h;
        return () => {};
      },
      getOpenedFiles: async () => initial,
      clearOpenedFiles: async () => log.push("clear"),
      importPaths: (paths) => {
        imports.push(paths);
        const g = gate();
        gates.push(g);
        return g.promise;
      },
      currentPath: () => "/chats",
      navigate: (p) => log.push(`navigate ${p}`),
      delay: async () => {},
    });
    return { emit: (p: string[]) => emit(p), imports, log, gates };
  }

  it("imports the files passed at start once and clears the host's list", async () => {
    const s = setup(["/in/a.csv"]);
    await tick();
    expect(s.imports).toEqual([["/in/a.csv"]]);
    s.gates[0].open();
    await tick();
    expect(s.log).toEqual(["navigate /tables", "clear"]);
  });

  it("imports a batch that arrives during an import right after it, not never", async () => {
    const s = setup([]);
    await tick();
    s.emit(["/in/first.csv"]);
    await tick();
    s.emit(["/in/second.csv"]);
    s.emit([]);
    await tick();
    expect(s.imports).toEqual([["/in/first.csv"]]);
    s.gates[0].open();
    await tick();
    await tick();
    expect(s.imports).toEqual([["/in/first.csv"], ["/in/second.csv"]]);
    s.gates[1].open();
    await tick();
    expect(s.log.filter((l) => l === "clear")).toHaveLength(2);
  });
});

describe("files dropped on the window", () => {
  function setup(path = "/tables") {
    let emit!: (e: DropEvent) => void;
    const imports: string[][] = [];
    const log: string[] = [];
    let over = false;
    startDropImport({
      listen: (h) => {
        emit = h;
        return () => {};
      },
      currentPath: () => path,
      setDraggingOver: (o) => (over = o),
      importPaths: async (paths) => imports.push(paths),
      navigate: (p) => log.push(`navigate ${p}`),
      notifyError: (m, d) => log.push(`${m} | ${d}`),
      delay: async () => {},
    });
    return { emit: (e: DropEvent) => emit(e), imports, log, over: () => over };
  }

  it.each([
    {
      name: "a .txt alone: one error, nothing imported",
      paths: ["/in/notes.txt"],
      imports: [],
      log: ["Unsupported file type: notes.txt | Supported formats: CSV, JSON, JSONL, Parquet"],
    },
    {
      name: "a .txt and a .csv: the CSV imported, the error for the .txt",
      paths: ["/in/notes.txt", "/in/Data.CSV"],
      imports: [["/in/Data.CSV"]],
      log: ["Unsupported file type: notes.txt | Supported formats: CSV, JSON, JSONL, Parquet", "navigate /tables"],
    },
    {
      name: "tab-separated files are taken like CSV",
      paths: ["/in/zips.tsv", "/in/movies.tab"],
      imports: [["/in/zips.tsv", "/in/movies.tab"]],
      log: ["navigate /tables"],
    },
    {
      name: "several rejected files are counted; workbooks are accepted",
      paths: ["/in/a.txt", "/in/b.xlsx", "/in/c.jsonl", "/in/d.doc", "/in/e.XLS"],
      imports: [["/in/b.xlsx", "/in/c.jsonl", "/in/e.XLS"]],
      log: ["2 unsupported files ignored | Supported formats: CSV, JSON, JSONL, Parquet", "navigate /tables"],
    },
  ])("$name", async ({ paths, imports, log }) => {
    const s = setup();
    s.emit({ type: "over", position: { x: 10, y: 10 } });
    expect(s.over()).toBe(true);
    s.emit({ type: "drop", position: { x: 10, y: 10 }, paths });
    expect(s.over()).toBe(false);
    await tick();
    expect(s.imports).toEqual(imports);
    expect(s.log).toEqual(log);
  });

  it("hides the overlay when the drag leaves", () => {
    const s = setup();
    s.emit({ type: "over" });
    s.emit({ type: "leave" });
    expect(s.over()).toBe(false);
  });

  it("does nothing on the sign-in screen", async () => {
    const s = setup("/login");
    s.emit({ type: "over" });
    s.emit({ type: "drop", paths: ["/in/a.csv"] });
    await tick();
    expect([s.over(), s.imports, s.log]).toEqual([false, [], []]);
  });
});
