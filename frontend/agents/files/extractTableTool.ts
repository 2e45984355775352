// extract_table: the tabular text the model read in uploaded files, one table per entry.
import { z } from "zod";
import { messageOf } from "../model";
import { SAMPLE_ROW_COUNT, saveTable, type AgentTool, type ToolContext } from "../tools";
import type { ToolResult } from "../types";

type Entry = { filename: string; content: string };

export function extractTableTool(ctx: ToolContext): AgentTool<{ extracted_content_from_files: Entry[] }> {
  return {
    name: "extract_table",
    description:
      "Extract structured table data from uploaded files (images/PDFs) using a separate LLM session. Use this when user uploads an image or PDF containing tabular data. Processes multiple files sequentially.",
    inputSchema: z.object({
      extracted_content_from_files: z
        .array(
          z.object({
            filename: z.string().describe("Name of the file"),
            content: z.string().describe("Extracted text content from the file that you saw using your vision capabilities"),
          }),
        )
        .describe("Array of extracted file contents. Each file will be processed sequentially to generate separate tables."),
    }),
    async run({ extracted_content_from_files: entries }) {
      try {
        ctx.onPreview("table");
        const tables: ToolResult[] = [];
        // One after another: each entry becomes its own table, in order.
        for (const { filename, content } of entries) {
          try {
            const table = await ctx.extractTable(content, true);
            if (!table) {
              tables.push({ success: false, filename, error: "No table data could be extracted from the provided content" });
              continue;
            }
            await saveTable(ctx, table);
            tables.push({
              success: true,
              tableName: table.name,
              rowCount: table.rows.length,
              columnCount: table.columns.length,
              columns: table.columns,
              sampleRows: table.rows.slice(0, SAMPLE_ROW_COUNT),
              filename,
            });
          } catch (error) {
            if (ctx.signal?.aborted) throw error;
            tables.push({ success: false, filename, error: messageOf(error) });
          }
        }
        const succeeded = tables.filter((t) => t.success).length;
        return {
          success: succeeded > 0,
          tables,
          message: `Processed ${entries.length} file(s). Successfully extracted ${succeeded} table(s).`,
        };
      } catch (error) {
        console.error("Error in extract_table:", error);
        return { success: false, error: messageOf(error) };
      }
    },
  };
}
