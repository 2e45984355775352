// A second model call that checks an extracted table against the markup it came from.
import { generateText, Output } from "ai";
import { messageOf, resolveModel } from "../model";
import { notices } from "../notices";
import { verificationPrompt } from "../prompts/verificationPrompt";
import type { ExtractedTable, VerificationResult } from "../types";
import type { ModelCallOptions } from "./extractTable";
import { verificationAnswerSchema } from "./schemas";

const NOTICE_ID = "table-verification";

/** The verdict, or null. Never throws, except when the call was stopped. */
export async function verifyTable(
  table: ExtractedTable | null | undefined,
  html: string,
  options: ModelCallOptions = {},
): Promise<VerificationResult | null> {
  const model = await resolveModel(options.resolveModel);
  if (!model) {
    console.warn("No provider selected or API key available for data verification");
    return null;
  }
  if (!table || html.trim() === "") {
    console.warn("Missing table data or HTML content for verification");
    return null;
  }
  notices.loading("Verifying table data...", { id: NOTICE_ID, description: "Analyzing data accuracy against source" });
  try {
    const tableJson = JSON.stringify(
      { name: table.name, columns: table.columns, rows: table.rows, htmlContent: table.htmlContent },
      null,
      2,
    );
    const { output } = await generateText({
      model,
      prompt: verificationPrompt(tableJson, html),
      output: Output.object({ schema: verificationAnswerSchema, name: "response" }),
      temperature: 0.2,
      abortSignal: options.signal,
    });
    notices.dismiss(NOTICE_ID);
    return output;
  } catch (error) {
    if (options.signal?.aborted) {
      notices.dismiss(NOTICE_ID);
      throw error;
    }
    console.error("Error verifying table data:", error);
    const message = error instanceof Error && error.message ? error.message : "Unable to verify table data";
    notices.error("Verification failed", { id: NOTICE_ID, description: message || messageOf(error), duration: 5000 });
    return null;
  }
}
