// The model call behind the SQL dialog's "Generate SQL" and "Fix with AI".
import { generateText, Output } from "ai";
import { z } from "zod";
import { messageOf, resolveModel, type ModelResolver } from "../model";
import { SQL_SYSTEM_PROMPT } from "../prompts/sqlPrompt";
import { POSTGRES_SQL_SYSTEM_PROMPT } from "../prompts/postgresSqlPrompt";

/** Where the query will run: the host's table engine, or a PostgreSQL server holding the table. */
export type SqlDialect = "duckdb" | "postgresql";

export interface TableSchema {
  /** Catalogue id; not sent to the model. */
  tableId?: string;
  name: string;
  columns: readonly string[];
  /** Absent when the user turned sample data off. */
  sampleRows?: ReadonlyArray<ReadonlyArray<string | number | boolean | null | undefined>> | null;
}

export type SqlGenerationResult = { query: string; error?: undefined } | { query?: undefined; error: { message: string } };

export const NO_SQL_PROVIDER_MESSAGE = "No AI provider configured. Please set up an API key in settings.";
const SAMPLE_LIMIT = 5;

const answerSchema = z.object({ query: z.string().describe("The SQL query that fulfills the user's request") });

export function sqlUserPrompt(schema: TableSchema, request: string): string {
  const sample = schema.sampleRows ? schema.sampleRows.slice(0, SAMPLE_LIMIT) : [];
  const lines = ["Given the following table schema:", "", "", `Table Name: ${schema.name}`, `Columns: ${schema.columns.join(", ")}`, ""];
  if (sample.length > 0) {
    lines.push(`Sample Data (first ${sample.length} rows):`);
    sample.forEach((row, i) => lines.push(`Row ${i + 1}: ${row.map((cell) => (cell == null ? "" : String(cell))).join(", ")}`));
    lines.push("", "");
  } else {
    lines.push("", "");
  }
  lines.push(`User Request: ${request}`, "", "Generate a SQL query that fulfills the user's request.");
  return lines.join("\n");
}

/** Never throws: every failure comes back as an error message. */
export async function generateSql(
  schema: TableSchema,
  request: string,
  options: { resolveModel?: ModelResolver; signal?: AbortSignal; dialect?: SqlDialect } = {},
): Promise<SqlGenerationResult> {
  const model = request.trim() === "" ? null : await resolveModel(options.resolveModel).catch(() => null);
  if (!model) {
    console.warn("No provider selected or API key available for SQL generation");
    return { error: { message: NO_SQL_PROVIDER_MESSAGE } };
  }
  try {
    console.log("Generating SQL query for:", request);
    const { output } = await generateText({
      model,
      instructions: options.dialect === "postgresql" ? POSTGRES_SQL_SYSTEM_PROMPT : SQL_SYSTEM_PROMPT,
      prompt: sqlUserPrompt(schema, request),
      output: Output.object({ schema: answerSchema, name: "response" }),
      temperature: 0.3,
      abortSignal: options.signal,
    });
    const query = output.query.trim();
    if (query === "") {
      console.warn("Generated SQL query is empty");
      return { error: { message: "Generated SQL query is empty" } };
    }
    console.log("Generated SQL query:", query);
    return { query };
  } catch (error) {
    console.error("Error generating SQL query:", error);
    return { error: { message: messageOf(error) } };
  }
}
