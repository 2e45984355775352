import { describe, expect, it } from "vitest";
import { cycleSort, sortMark } from "./sortKeys";
import type { SortKey } from "./viewTypes";

const asc = (column: string): SortKey => ({ column, direction: "asc" });
const desc = (column: string): SortKey => ({ column, direction: "desc" });

describe("header click sort cycle", () => {
  it.each<[string, SortKey[], string, boolean, SortKey[]]>([
    ["first click sorts ascending", [], "a", false, [asc("a")]],
    ["second click sorts descending", [asc("a")], "a", false, [desc("a")]],
    ["third click unsorts", [desc("a")], "a", false, []],
    ["a plain click on another column replaces the keys", [asc("a"), desc("b")], "c", false, [asc("c")]],
    ["a plain click on a second key keeps only it, turned", [asc("a"), asc("b")], "b", false, [desc("b")]],
    ["shift adds a second key after the first", [desc("a")], "b", true, [desc("a"), asc("b")]],
    ["shift turns a key in place, keeping its order", [asc("a"), asc("b")], "a", true, [desc("a"), asc("b")]],
    ["shift on a descending key removes only it", [asc("a"), desc("b"), asc("c")], "b", true, [asc("a"), asc("c")]],
    ["shift on an empty sort starts one", [], "x", true, [asc("x")]],
  ])("%s", (_name, keys, column, shift, expected) => {
    expect(cycleSort(keys, column, shift)).toEqual(expected);
  });

  it("goes round a full cycle back to unsorted", () => {
    let keys: SortKey[] = [];
    const seen: SortKey[][] = [];
    for (let i = 0; i < 3; i++) seen.push((keys = cycleSort(keys, "price", false)));
    expect(seen).toEqual([[asc("price")], [desc("price")], []]);
  });

  it("never changes the keys it is given", () => {
    const keys = Object.freeze([asc("a"), asc("b")].map((k) => Object.freeze(k)));
    expect(() => cycleSort(keys, "a", true)).not.toThrow();
    expect(keys).toEqual([asc("a"), asc("b")]);
  });
});

describe("header sort mark", () => {
  it("shows the arrow alone for one key and the order with several", () => {
    expect(sortMark([desc("a")], "a")).toEqual({ arrow: "▼", order: null });
    expect(sortMark([asc("a"), desc("b")], "b")).toEqual({ arrow: "▼", order: 2 });
    expect(sortMark([asc("a"), desc("b")], "a")).toEqual({ arrow: "▲", order: 1 });
    expect(sortMark([asc("a")], "z")).toBeNull();
  });
});
