import { describe, expect, it } from "vitest";
import { csvFileName, pageRows, toCsv } from "./csvText";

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

  it.each([
    ["a short row is filled to the header", {}, [["1"]], "a,b\n1,"],
    ["a short row is filled to the header, quoted", { quoteAll: true }, [["1"]], '"a","b"\n"1",""'],
    ["booleans and numbers as text, undefined as empty", {}, [[true, undefined]], "a,b\ntrue,"],
    ["no rows: the header alone", { quoteAll: true }, [], '"a","b"'],
  ])("%s", (_, options, rows, expected) => {
    expect(toCsv(["a", "b"], rows, options)).toBe(expected);
  });

  it.each([
    ["Top Stories", "top_stories.csv"],
    ["../../etc/passwd", "______etc_passwd.csv"],
    ["a\\b/c", "a_b_c.csv"],
    ["Prix (€)", "prix____.csv"],
    ["", "table.csv"],
  ])("file name for %j is %j", (name, expected) => {
    expect(csvFileName(name)).toBe(expected);
    expect(csvFileName(name)).not.toMatch(/[\\/]/);
  });

  it("turns a page's columns into rows with null for missing cells", () => {
    expect(pageRows(["a", "b"], { a: [1, 2], b: ["x"] })).toEqual([
      [1, "x"],
      [2, null],
    ]);
  });
});
