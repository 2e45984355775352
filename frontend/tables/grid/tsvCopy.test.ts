import { describe, expect, it } from "vitest";
import { copyRange, toTsv, TOO_MANY_ROWS, tsvField } from "./tsvCopy";

describe("tab-separated fields", () => {
  it.each<[string, string | number | boolean | null, string]>([
    ["plain text stays", "Zürich", "Zürich"],
    ["a number as shown", 12.5, "12.5"],
    ["true and false as words", false, "false"],
    ["null as an empty cell", null, ""],
    ["a comma needs nothing", "a, b", "a, b"],
    ["a tab is quoted", "a\tb", '"a\tb"'],
    ["a line break is quoted", "line 1\nline 2", '"line 1\nline 2"'],
    ["a carriage return is quoted", "a\r\nb", '"a\r\nb"'],
    ["quotes inside a quoted value are doubled", 'say "hi"\tnow', '"say ""hi""\tnow"'],
    ["a leading quote is quoted so it pastes as written", '"quoted"', '"""quoted"""'],
    ["a quote inside plain text stays", 'a "b" c', 'a "b" c'],
  ])("%s", (_name, value, expected) => {
    expect(tsvField(value)).toBe(expected);
  });

  it("joins cells with tabs and rows with line breaks", () => {
    expect(toTsv([["a", 1, null], ["b", 2, "x\ty"]])).toBe('a\t1\t\nb\t2\t"x\ty"');
  });
});

/** A view of `rows` rows and 3 columns whose cell text names its place ("r<row>c<column>"). */
function pagedView(rows: number, pageSize: number) {
  const reads: number[] = [];
  const readPage = async (page: number) => {
    reads.push(page);
    const out: string[][] = [];
    for (let r = page * pageSize; r < Math.min(rows, (page + 1) * pageSize); r++) out.push([0, 1, 2].map((c) => `r${r}c${c}`));
    return out;
  };
  return { reads, readPage };
}

describe("copying a range", () => {
  it("copies only the columns and rows of the range from the shown page", async () => {
    const view = pagedView(250, 100);
    const copied = await copyRange({ range: { top: 3, bottom: 4, left: 1, right: 2 }, pageSize: 100, readPage: view.readPage });
    expect(copied).toEqual({ text: "r3c1\tr3c2\nr4c1\tr4c2", rows: 2, cells: 4 });
    expect(view.reads).toEqual([0]);
  });

  it("reads every page a range spans, in order", async () => {
    const view = pagedView(250, 100);
    const copied = await copyRange({ range: { top: 98, bottom: 201, left: 0, right: 0 }, pageSize: 100, readPage: view.readPage });
    expect(view.reads).toEqual([0, 1, 2]);
    const lines = copied.text.split("\n");
    expect(lines).toHaveLength(104);
    expect([lines[0], lines[2], lines[103]]).toEqual(["r98c0", "r100c0", "r201c0"]);
  });

  it("stops at the end of the view", async () => {
    const view = pagedView(120, 100);
    const copied = await copyRange({ range: { top: 110, bottom: 140, left: 2, right: 2 }, pageSize: 100, readPage: view.readPage });
    expect(copied.rows).toBe(10);
  });

  it("refuses a range too long to copy without reading anything", async () => {
    const view = pagedView(3_000_000, 100);
    await expect(copyRange({ range: { top: 0, bottom: 2_000_000, left: 0, right: 0 }, pageSize: 100, readPage: view.readPage })).rejects.toThrow(TOO_MANY_ROWS);
    expect(view.reads).toEqual([]);
  });
});
