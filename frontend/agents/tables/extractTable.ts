// One schema-bound model call that turns a piece of text into a table. It runs
// apart from the agent loop, so the full table never enters the run's history.
import { generateText, Output } from "ai";
import { resolveModel, type ModelResolver } from "../model";
import { EXTRACTION_SYSTEM_PROMPT, extractionUserPrompt } from "../prompts/extractionPrompt";
import type { ExtractedTable } from "../types";
import { extractionAnswerSchema } from "./schemas";

export interface ModelCallOptions {
  resolveModel?: ModelResolver;
  signal?: AbortSignal;
}

/** The table in `text`, or null. Never throws, except when the call was stopped. */
export async function extractTable(text: string, options: ModelCallOptions = {}): Promise<ExtractedTable | null> {
  const model = text.trim() === "" ? null : await resolveModel(options.resolveModel);
  if (!model) {
    console.warn("No provider selected or API key available for table generation");
    return null;
  }
  try {
    console.log("run table generation with", text);
    const { output } = await generateText({
      model,
      instructions: EXTRACTION_SYSTEM_PROMPT,
      prompt: extractionUserPrompt(text),
      output: Output.object({ schema: extractionAnswerSchema, name: "response" }),
      temperature: 0.3,
      abortSignal: options.signal,
    });
    if (!output.name || !output.columns?.length || !output.rows?.length) return null;
    // A row with a missing or extra cell cannot be placed in the columns; it is dropped.
    // A null cell (a value the source leaves blank) is kept as an empty one.
    const rows = output.rows
      .filter((row) => row.length === output.columns.length)
      .map((row) => row.map((cell) => cell ?? ""));
    if (rows.length === 0) return null;
    return { name: output.name, columns: output.columns, rows, htmlContent: text };
  } catch (error) {
    if (options.signal?.aborted) throw error;
    console.error("Error generating table:", error);
    return null;
  }
}
