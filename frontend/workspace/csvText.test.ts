import { describe, expect, it } from "vitest";
import { pageRows, toCsv } from "./csvText";

describe("CSV text", () => {
  const columns = ["id", "name, full", 'say "hi"'];
  const rows = [
    [1, "Ann", null],
    [2, 'He said "no"', "a\nb"],
  ];

  it.each([
    ["only where needed, header by the same rule, LF", {}, 'id,"name, full","say ""hi"""\n1,Ann,\n2,"He said ""no""","a\nb"'],
    ["CRLF line ends", { lineEnd: "\r\n" as const }, 'id,"name, full","say ""hi"""\r\n1,Ann,\r\n2,"He said ""no""","a\nb"'],
    ["every field quoted", { quoteAll: true }, '"id","name, full","say ""hi"""\n"1","Ann",""\n"2","He said ""no""","a\nb"'],
  ])("%s", (_, options, expected) => {
    expect(toCsv(columns, rows, options)).toBe(expected);
  });

  it("turns a page's columns into rows with null for missing cells", () => {
    expect(pageRows(["a", "b"], { a: [1, 2], b: ["x"] })).toEqual([
      [1, "x"],
      [2, null],
    ]);
  });
});
