import { describe, expect, it } from "vitest";
import { columnTypes, exportFileName, formatFileSize, formatLoadTime, landingSplitError, pageAsCsv, sampleRowsOf, tableSplitError } from "./tableActions";

const page = { columns: ["a", "b, c"], data: { a: [1, null], "b, c": ['x"y', "z"] }, total_rows: 2, page: 0, page_size: 100 };

describe("table actions", () => {
  it("copies the page in the visible order with the header quoted like the values", () => {
    expect(pageAsCsv(page, ["b, c", "a", "gone"])).toEqual({ text: '"b, c",a\n"x""y",1\nz,', rows: 2 });
  });

  it.each([
    ["2", null],
    ["100", null],
    ["1", "Number of splits must be between 2 and 100"],
    ["101", "Number of splits must be between 2 and 100"],
    ["2.5", "Number of splits must be between 2 and 100"],
    ["", "Number of splits must be between 2 and 100"],
  ])("landing split count %j", (value, error) => expect(landingSplitError(value)).toBe(error));

  it.each([
    ["1", 50, "Please enter a valid number (minimum 2)"],
    ["", 50, "Please enter a valid number (minimum 2)"],
    ["51", 50, "Cannot split into 51 files - table only has 50 rows"],
    ["50", 50, null],
    ["500", 0, null],
  ])("table split count %j of %i rows", (value, rows, error) => expect(tableSplitError(value, rows)).toBe(error));

  it("names exports, sizes and load times", () => {
    expect([0, 1023, 1536, 5 * 1024 ** 3].map(formatFileSize)).toEqual(["Unknown", "1023 B", "1.50 KB", "5.00 GB"]);
    expect([0.4, 12.6].map(formatLoadTime)).toEqual(["<1ms", "13ms"]);
  });

  it.each([
    ["sales", "sales.csv"],
    ["Sales.CSV", "sales.csv"],
    ["Query Results - 12/15/2026, 3:04:05 PM", "query_results___12_15_2026__3_04_05_pm.csv"],
    ["../../etc/passwd.csv", "______etc_passwd.csv"],
    ["a\\b", "a_b.csv"],
    [".csv", "table.csv"],
  ])("offers %j for export as %j", (name, file) => {
    expect(exportFileName(name)).toBe(file);
    expect(exportFileName(name)).not.toMatch(/[\\/]/);
  });

  it("reads each column's type from the values of the page", () => {
    const data = {
      n: [1, null, 3],
      price: [1, 2.5, null],
      code: ["00501", "00502", null],
      flag: [true, false, null],
      mixed: [1, "a", null],
      empty: [null, null, null],
    };
    expect(columnTypes({ columns: Object.keys(data), data, total_rows: 3, page: 0, page_size: 100 })).toEqual({
      n: "integer",
      price: "decimal",
      code: "text",
      flag: "boolean",
      mixed: "text",
    });
  });

  it("gives the SQL dialog text and numbers, empty text for null", () => {
    expect(sampleRowsOf({ ...page, data: { a: [true, null], "b, c": ["x", 2] } }, ["a", "b, c"])).toEqual([
      ["true", "x"],
      ["", 2],
    ]);
  });
});
