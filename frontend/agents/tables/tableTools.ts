// generate_table and verify_table_data: page data handed to the table agents,
// with only a preview of the table coming back into the run's history.
import { z } from "zod";
import { messageOf } from "../model";
import { failure, SAMPLE_ROW_COUNT, saveTable, type AgentTool, type ToolContext } from "../tools";
import { CONTENT_SOURCES, type ContentSource } from "../types";
import { formatVerificationReport, hasDataIssues } from "./verificationReport";

const sourceName = (source: ContentSource) => source.split("_").join(" ");

function generateTableTool(ctx: ToolContext): AgentTool<{ content_source: ContentSource }> {
  return {
    name: "generate_table",
    description:
      "Extract structured table data from text content (user messages, tool results, JavaScript evaluation) using a separate LLM session. This saves context in the main session by offloading table extraction to a specialized model.",
    inputSchema: z.object({
      content_source: z
        .enum(CONTENT_SOURCES)
        .describe(
          "Source of content to extract table from: 'last_user_message' for user's last message, 'last_tool_content' for last tool result, 'evaluate_result' for last evaluate tool result (clearer naming for extraction from JavaScript evaluation)",
        ),
    }),
    async run({ content_source }) {
      try {
        const text = ctx.resolveSource(content_source);
        if (text.trim() === "") {
          console.warn(`No content found in ${sourceName(content_source)}`);
          return failure("No content found in conversation history");
        }
        ctx.onPreview("table");
        const table = await ctx.extractTable(text, true);
        if (!table) return failure("No table data could be extracted from the provided content");
        await saveTable(ctx, table);
        return {
          success: true,
          tableName: table.name,
          rowCount: table.rows.length,
          columnCount: table.columns.length,
          columns: table.columns,
          sampleRows: table.rows.slice(0, SAMPLE_ROW_COUNT),
          message: `Successfully extracted table "${table.name}" with ${table.columns.length} columns and ${table.rows.length} rows from ${sourceName(content_source)}. Columns: [${table.columns.join(", ")}]. Table saved to database.`,
        };
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

function verifyTableTool(ctx: ToolContext): AgentTool<{ content_source: ContentSource; htmlContent: string }> {
  return {
    name: "verify_table_data",
    description:
      "Verify extracted table data against raw HTML content using a separate LLM session. This saves context in the main session by offloading verification to a specialized model.",
    inputSchema: z.object({
      content_source: z
        .enum(CONTENT_SOURCES)
        .describe(
          "Source of content to extract and verify table from: 'last_user_message' for user's last message, 'last_tool_content' for last tool result, 'evaluate_result' for last evaluate tool result (clearer naming for extraction from JavaScript evaluation)",
        ),
      htmlContent: z.string().describe("The raw HTML content to verify against"),
    }),
    async run({ content_source, htmlContent }) {
      try {
        const text = ctx.resolveSource(content_source);
        if (text.trim() === "") return failure(`No content found in ${sourceName(content_source)}`);
        const table = await ctx.extractTable(text, false);
        if (!table) return failure("Could not extract table data for verification");
        const verification = await ctx.verifyTable(table, htmlContent);
        if (!verification) return failure("Verification failed - could not analyze the table data");
        return {
          success: true,
          verification,
          formattedReport: formatVerificationReport(verification),
          message: `Verification complete: ${hasDataIssues(verification) ? "✗ Issues found" : "✓ All data accurate"}`,
        };
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

export function tableTools(ctx: ToolContext): AgentTool[] {
  return [generateTableTool(ctx), verifyTableTool(ctx)];
}
