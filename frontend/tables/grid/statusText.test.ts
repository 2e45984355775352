import { describe, expect, it } from "vitest";
import { statusText, type StatusInput } from "./statusText";

const base: StatusInput = { loading: false, error: false, page: 0, pageSize: 100, shownRows: 100, totalRows: 12_345, loadTime: null };

describe("status line", () => {
  it.each<[string, Partial<StatusInput>, string]>([
    ["a filtered first page, its load time left out", { unfilteredRows: 3_000_000, loadTime: "12ms" }, "Showing 1-100 of 12,345 rows (filtered from 3,000,000)"],
    ["a later, short page of a filtered view", { page: 123, shownRows: 45, unfilteredRows: 3_000_000 }, "Showing 12,301-12,345 of 12,345 rows (filtered from 3,000,000)"],
    ["a filter that matches nothing", { shownRows: 0, totalRows: 0, unfilteredRows: 42 }, "Showing 0-0 of 0 rows (filtered from 42)"],
    ["a sorted but unfiltered view, with its load time", { loadTime: "12ms" }, "Showing 1-100 of 12,345 rows (12ms)"],
    ["loading", { loading: true, unfilteredRows: 5 }, "Loading..."],
    ["an error", { error: true }, "Error loading data"],
  ])("%s", (_name, change, expected) => {
    expect(statusText({ ...base, ...change })).toBe(expected);
  });
});
