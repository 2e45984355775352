// The answer shapes the table models must return; the descriptions are sent with them.
import { z } from "zod";

export const extractionAnswerSchema = z.object({
  name: z.string().describe("A concise, descriptive name for the table"),
  columns: z.array(z.string()).describe("List of column names as strings"),
  rows: z
    // The extraction prompt asks for missing values as "" or null: a blank cell must not fail the whole table.
    .array(z.array(z.union([z.string(), z.number(), z.null()])))
    .describe(
      "List of rows, where each row is an array of values matching the column order. Do not include column names. For numeric values, exclude units (e.g., use 100 instead of '100 kg').",
    ),
});

const value = z.union([z.string(), z.number()]);

export const verificationAnswerSchema = z.object({
  tableName: z.object({
    isCorrect: z.boolean().describe("Whether the table name accurately describes the data"),
    suggestion: z.string().optional().describe("Suggested table name if current one is incorrect or unclear"),
  }),
  columns: z.object({
    missing: z.array(z.string()).describe("Column names that exist in HTML but missing from table"),
    extra: z.array(z.string()).describe("Column names in the table that don't exist in the HTML data"),
    renamed: z
      .array(
        z.object({
          extracted: z.string().describe("Column name in the table"),
          shouldBe: z.string().describe("What the column name should be based on HTML"),
        }),
      )
      .describe("Columns that are present but incorrectly named"),
  }),
  rows: z.object({
    discrepancies: z
      .array(
        z.object({
          rowIndex: z.number().describe("Zero-based index of the row"),
          columnName: z.string().describe("Name of the column with error"),
          extractedValue: value.describe("The value that was extracted"),
          correctValue: value.describe("The correct value from HTML"),
          reason: z.string().optional().describe("Brief explanation of the discrepancy"),
        }),
      )
      .describe("List of all data discrepancies found"),
  }),
  summary: z.string().describe("Concise summary of verification results (2-3 sentences) highlighting key findings"),
});
