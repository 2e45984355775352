import { describe, expect, it } from "vitest";
import { snapshotPage } from "./snapshotPage";

const snapshot = { columns: ["a", "b", "c"], rows: Array.from({ length: 250 }, (_, i) => (i === 201 ? [i, "short"] : [i, `b${i}`, i * 2])) };

describe("snapshot pages", () => {
  it.each([
    { name: "all columns when none are chosen", page: 0, selected: undefined, columns: ["a", "b", "c"], first: [0, "b0", 0], count: 100 },
    { name: "the chosen ones that exist, in the chosen order", page: 1, selected: ["c", "gone", "a"], columns: ["c", "a"], first: [200, 100], count: 100 },
    { name: "a short last page with null for a missing cell", page: 2, selected: ["c"], columns: ["c"], first: [400], count: 50 },
  ])("$name", ({ page, selected, columns, first, count }) => {
    const data = snapshotPage(snapshot, page, selected);
    expect(data.columns).toEqual(columns);
    expect(columns.map((c) => data.data[c][0])).toEqual(first);
    expect(data.data[columns[0]]).toHaveLength(count);
    expect([data.total_rows, data.page, data.page_size]).toEqual([250, page, 100]);
  });

  it("gives null where a row is shorter than the columns", () => {
    expect(snapshotPage(snapshot, 2, ["c"]).data.c[1]).toBeNull();
  });
});
