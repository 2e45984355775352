import { describe, expect, it } from "vitest";
import { distinctText, emptyText, histogramBars, meanText, profileValueText } from "./profileText";

describe("profile figures", () => {
  it("marks an estimated distinct count", () => {
    expect([distinctText(1234, false), distinctText(2_500_000, true)]).toEqual(["1,234", "≈ 2,500,000"]);
  });

  it.each<[number, number, string]>([
    [0, 100, "0 (0%)"],
    [12, 3000, "12 (0.4%)"],
    [1, 3_000_000, "1 (<0.1%)"],
    [300, 1000, "300 (30%)"],
    [5, 5, "5 (100%)"],
    [0, 0, "0"],
  ])("%i empty of %i rows reads %s", (empty, count, expected) => {
    expect(emptyText(empty, count)).toBe(expected);
  });
});

describe("histogram bars", () => {
  it("scales the tallest bin to the height and keeps a small bin visible", () => {
    const bars = histogramBars(
      [
        { from: "0", to: "10", count: 1000 },
        { from: "10", to: "20", count: 1 },
        { from: "20", to: "30", count: 0 },
        { from: "30", to: "40", count: 500 },
      ],
      200,
      40,
    );
    expect(bars.map((b) => b.height)).toEqual([40, 1, 0, 20]);
    expect(bars.map((b) => b.x)).toEqual([0, 50, 100, 150]);
    expect(bars[1].label).toBe("10 – 20: 1");
  });

  it("draws nothing tall for an all-empty histogram", () => {
    expect(histogramBars([{ from: "a", to: "b", count: 0 }], 100, 40)[0].height).toBe(0);
  });
});

describe("the mean", () => {
  it("cuts a long decimal and keeps dates and short numbers as written", () => {
    expect([meanText("84.87461300309597"), meanText("-0.123456"), meanText("12.5"), meanText("2024-06-15 12:00:00")]).toEqual(["84.8746", "-0.1235", "12.5", "2024-06-15 12:00:00"]);
  });
});

describe("profile values", () => {
  it.each<[string, string, string]>([
    ["decimal", "164.0", "164"],
    ["decimal", "-0.50", "-0.5"],
    ["decimal", "1.5e3", "1500"],
    ["decimal", "nan", "nan"],
    // Whole numbers past 2^53 and leading zeros of text stay as the engine wrote them.
    ["integer", "9007199254740993", "9007199254740993"],
    ["text", "007.0", "007.0"],
    ["date", "2024-01-02", "2024-01-02"],
  ])("a %s value %s reads %s", (type, value, expected) => {
    expect(profileValueText(type, value)).toBe(expected);
  });
});
