import { describe, expect, it } from "vitest";
import type { VerificationResult } from "../types";
import { formatVerificationReport, hasDataIssues } from "./verificationReport";

const RULE = "============================================================";

const clean: VerificationResult = {
  tableName: { isCorrect: true },
  columns: { missing: [], extra: [], renamed: [] },
  rows: { discrepancies: [] },
  summary: "All good.",
};

describe("verification report", () => {
  it("lays out a report with every kind of finding byte for byte", () => {
    const result: VerificationResult = {
      tableName: { isCorrect: false, suggestion: "Product Prices" },
      columns: { missing: ["Stock", "SKU"], extra: ["Notes"], renamed: [{ extracted: "Cost", shouldBe: "Price" }] },
      rows: {
        discrepancies: [
          { rowIndex: 0, columnName: "Price", extractedValue: "29.99", correctValue: 29.99, reason: "Number kept as text" },
          { rowIndex: 3, columnName: "Product", extractedValue: "Widget", correctValue: "Widget B" },
        ],
      },
      summary: "Two cells differ.",
    };
    expect(formatVerificationReport(result)).toBe(
      [
        "",
        RULE,
        "DATA VERIFICATION REPORT",
        RULE,
        "",
        "Table Name:",
        "  ✗ Needs improvement",
        '  Suggestion: "Product Prices"',
        "",
        "Columns:",
        "  Missing: Stock, SKU",
        "  Extra: Notes",
        "  Renamed:",
        '    "Cost" → should be "Price"',
        "",
        "Rows:",
        "  ✗ Discrepancies found: 2",
        "",
        "  Details:",
        '    1. Row 0, Column "Price":',
        '       Extracted: "29.99"',
        "       Correct:   29.99",
        "       Reason: Number kept as text",
        '    2. Row 3, Column "Product":',
        '       Extracted: "Widget"',
        '       Correct:   "Widget B"',
        "",
        "Summary:",
        "  Two cells differ.",
        "",
        RULE,
        "",
      ].join("\n"),
    );
    expect(hasDataIssues(result)).toBe(true);
  });

  it("reports a clean table, and a wrong name alone is not a data issue", () => {
    const nameOnly = { ...clean, tableName: { isCorrect: false } };
    const report = formatVerificationReport(nameOnly);
    expect(report).toBe(
      `\n${RULE}\nDATA VERIFICATION REPORT\n${RULE}\n\nTable Name:\n  ✗ Needs improvement\n\nColumns:\n  ✓ All columns correct\n\nRows:\n  ✓ All rows correct\n\nSummary:\n  All good.\n\n${RULE}\n`,
    );
    expect(hasDataIssues(nameOnly)).toBe(false);
    expect(formatVerificationReport(clean)).toContain("Table Name:\n  ✓ Correct\n\n");
  });

  it("prints only the column lists that have entries", () => {
    const renamedOnly = { ...clean, columns: { missing: [], extra: [], renamed: [{ extracted: "a", shouldBe: "A" }] } };
    const report = formatVerificationReport(renamedOnly);
    expect(report).toContain('Columns:\n  Renamed:\n    "a" → should be "A"\n\nRows:');
    expect(report).not.toMatch(/Missing:|Extra:/);
  });
});
