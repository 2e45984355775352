import { describe, expect, it } from "vitest";
import { clampWidth, fitWidth, MAX_DRAGGED_WIDTH, MIN_DRAGGED_WIDTH } from "./columnSizing";

describe("column widths set by the user", () => {
  it("a drag stops at the smallest and largest width", () => {
    expect([clampWidth(5), clampWidth(300.4), clampWidth(9999)]).toEqual([MIN_DRAGGED_WIDTH, 300, MAX_DRAGGED_WIDTH]);
  });

  it("fitting follows the longest value, even past the automatic widths", () => {
    const short = fitWidth("id", [1, 22, null]);
    const long = fitWidth("id", ["x".repeat(60)]);
    expect(long).toBeGreaterThan(300 + 100);
    expect(short).toBeLessThan(150);
    expect(fitWidth("a very long column header name", ["1"])).toBeGreaterThan(fitWidth("a", ["1"]));
  });
});
