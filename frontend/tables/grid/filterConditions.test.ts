import { describe, expect, it } from "vitest";
import { filterLabel, opsForType, toColumnFilter, withFilter, type FilterInput, type FilterResult } from "./filterConditions";
import type { EngineColumnType } from "./viewTypes";

describe("conditions a column offers", () => {
  it.each<[EngineColumnType | undefined, string[]]>([
    ["text", ["contains", "equals", "starts_with", "is_empty", "is_not_empty"]],
    ["integer", ["eq", "ne", "lt", "le", "gt", "ge", "between", "is_empty", "is_not_empty"]],
    ["decimal", ["eq", "ne", "lt", "le", "gt", "ge", "between", "is_empty", "is_not_empty"]],
    ["date", ["eq", "ne", "lt", "le", "gt", "ge", "between", "is_empty", "is_not_empty"]],
    ["timestamp", ["eq", "ne", "lt", "le", "gt", "ge", "between", "is_empty", "is_not_empty"]],
    ["time", ["eq", "ne", "lt", "le", "gt", "ge", "between", "is_empty", "is_not_empty"]],
    ["boolean", ["contains", "equals", "starts_with", "is_empty", "is_not_empty"]],
    ["other", ["contains", "equals", "starts_with", "is_empty", "is_not_empty"]],
    [undefined, ["contains", "equals", "starts_with", "is_empty", "is_not_empty"]],
  ])("%s", (type, ops) => {
    expect(opsForType(type)).toEqual(ops);
  });
});

const input = (type: EngineColumnType, op: FilterInput["op"], value?: string, value2?: string): FilterInput => ({ column: "c", type, op, value, value2 });
const ok = (filter: object): FilterResult => ({ ok: true, filter: { column: "c", ...filter } } as FilterResult);
const refused = (error: string): FilterResult => ({ ok: false, error });

describe("typed input to a filter", () => {
  it.each<[string, FilterInput, FilterResult]>([
    ["a number, spaces trimmed", input("decimal", "gt", " 10.5 "), ok({ op: "gt", value: "10.5" })],
    ["a negative exponent number", input("decimal", "le", "-1e-3"), ok({ op: "le", value: "-1e-3" })],
    ["a bad number is refused", input("decimal", "gt", "10,5"), refused("Enter a number")],
    ["letters are not a number", input("integer", "eq", "ten"), refused("Enter a whole number")],
    ["a decimal is not a whole number", input("integer", "eq", "1.5"), refused("Enter a whole number")],
    ["an empty value is refused", input("integer", "eq", "  "), refused("Enter a value")],
    ["between takes two values", input("integer", "between", "1", "5"), ok({ op: "between", value: "1", value2: "5" })],
    ["between with one value is refused", input("integer", "between", "1", ""), refused("Enter both values")],
    ["between upside down is refused", input("decimal", "between", "9", "2"), refused("The first value must not be larger than the second")],
    ["a date", input("date", "ge", "2024-02-29"), ok({ op: "ge", value: "2024-02-29" })],
    ["a date that does not exist", input("date", "ge", "2023-02-29"), refused("Enter a date as YYYY-MM-DD")],
    ["a date in another form", input("date", "eq", "29/02/2024"), refused("Enter a date as YYYY-MM-DD")],
    ["a timestamp with a time", input("timestamp", "lt", "2024-01-02 10:30:00"), ok({ op: "lt", value: "2024-01-02 10:30:00" })],
    ["a timestamp that is only a day", input("timestamp", "lt", "2024-01-02"), ok({ op: "lt", value: "2024-01-02" })],
    ["a timestamp with a bad time", input("timestamp", "lt", "2024-01-02 25:00"), refused("Enter a date and time as YYYY-MM-DD HH:MM:SS")],
    ["a time", input("time", "gt", "08:15"), ok({ op: "gt", value: "08:15" })],
    ["text keeps its spaces", input("text", "contains", " new "), ok({ op: "contains", value: " new " })],
    ["text that looks like SQL is just text", input("text", "equals", "x' OR 1=1 --"), ok({ op: "equals", value: "x' OR 1=1 --" })],
    ["is empty needs no value", input("integer", "is_empty", "ignored"), ok({ op: "is_empty" })],
    ["a compare on text is refused", input("text", "gt", "5"), refused('">" does not apply to this column')],
  ])("%s", (_name, given, expected) => {
    expect(toColumnFilter(given)).toEqual(expected);
  });
});

describe("filter chips", () => {
  it("reads like the condition", () => {
    expect(filterLabel({ column: "price", op: "gt", value: "10" })).toBe("price > 10");
    expect(filterLabel({ column: "name", op: "starts_with", value: "Ab" })).toBe("name starts with Ab");
    expect(filterLabel({ column: "day", op: "between", value: "2024-01-01", value2: "2024-02-01" })).toBe("day between 2024-01-01 and 2024-02-01");
    expect(filterLabel({ column: "note", op: "is_not_empty" })).toBe("note is not empty");
  });

  it("a second filter of the same column and condition replaces the first; others add up", () => {
    const one = withFilter([], { column: "price", op: "gt", value: "10" });
    const two = withFilter(one, { column: "price", op: "lt", value: "50" });
    expect(withFilter(two, { column: "price", op: "gt", value: "20" })).toEqual([
      { column: "price", op: "gt", value: "20" },
      { column: "price", op: "lt", value: "50" },
    ]);
  });
});
