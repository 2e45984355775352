// The fixed-layout text report of a verification verdict.
import type { VerificationResult } from "../types";

const RULE = "=".repeat(60);

export function formatVerificationReport(result: VerificationResult): string {
  const lines: string[] = ["", RULE, "DATA VERIFICATION REPORT", RULE, ""];

  lines.push("Table Name:");
  lines.push(result.tableName.isCorrect ? "  ✓ Correct" : "  ✗ Needs improvement");
  if (result.tableName.suggestion) lines.push(`  Suggestion: "${result.tableName.suggestion}"`);
  lines.push("");

  const { missing, extra, renamed } = result.columns;
  lines.push("Columns:");
  if (missing.length === 0 && extra.length === 0 && renamed.length === 0) {
    lines.push("  ✓ All columns correct");
  } else {
    if (missing.length > 0) lines.push(`  Missing: ${missing.join(", ")}`);
    if (extra.length > 0) lines.push(`  Extra: ${extra.join(", ")}`);
    if (renamed.length > 0) {
      lines.push("  Renamed:");
      for (const r of renamed) lines.push(`    "${r.extracted}" → should be "${r.shouldBe}"`);
    }
  }
  lines.push("");

  const discrepancies = result.rows.discrepancies;
  lines.push("Rows:");
  if (discrepancies.length > 0) {
    lines.push(`  ✗ Discrepancies found: ${discrepancies.length}`, "", "  Details:");
    discrepancies.forEach((d, i) => {
      lines.push(`    ${i + 1}. Row ${d.rowIndex}, Column "${d.columnName}":`);
      lines.push(`       Extracted: ${JSON.stringify(d.extractedValue)}`);
      lines.push(`       Correct:   ${JSON.stringify(d.correctValue)}`);
      if (d.reason) lines.push(`       Reason: ${d.reason}`);
    });
  } else {
    lines.push("  ✓ All rows correct");
  }
  lines.push("");

  lines.push("Summary:", `  ${result.summary}`, "", RULE, "");
  return lines.join("\n");
}

/** Column or row findings; the name verdict is reported but does not count as an issue here. */
export function hasDataIssues(result: VerificationResult): boolean {
  const { missing, extra, renamed } = result.columns;
  return missing.length > 0 || extra.length > 0 || renamed.length > 0 || result.rows.discrepancies.length > 0;
}
