// The six tools that drive the chat's browser view through the host commands.
import { z } from "zod";
import { MAIN_WINDOW_LABEL } from "../../host/names";
import { messageOf } from "../model";
import { failure, type AgentTool, type ToolContext } from "../tools";
import { isSelfContainedScript, SCRIPT_FORM_ERROR } from "./scriptForm";

const NO_INPUT = z.object({});

/** Reports the view's actual address; a failed read is only logged. */
async function reportCurrentUrl(ctx: ToolContext): Promise<void> {
  try {
    ctx.onUrl(await ctx.webviews.getUrl(ctx.webviewLabel));
  } catch (error) {
    console.warn("Failed to read webview URL:", error);
  }
}

/**
 * Adds what the agent must know when the page tried to download files: the
 * browser refuses every download, so nothing was saved. A failed read is only logged.
 */
async function withRefusedDownloads<T extends object>(ctx: ToolContext, result: T): Promise<T> {
  let refused: string[] = [];
  try {
    refused = await ctx.webviews.refusedDownloads(ctx.webviewLabel);
  } catch (error) {
    console.warn("Failed to read refused downloads:", error);
  }
  if (refused.length === 0) return result;
  const count = refused.length === 1 ? "1 download" : `${refused.length} downloads`;
  return {
    ...result,
    refusedDownloads: refused,
    note: `The page tried to start ${count}; the browser refuses downloads, so no file was saved.`,
  };
}

async function ensureView(ctx: ToolContext, url: string): Promise<void> {
  try {
    const views = await ctx.webviews.list();
    if (views.some((v) => v.label === ctx.webviewLabel)) return;
    ctx.onPreview("web");
    await ctx.webviews.create({
      label: ctx.webviewLabel,
      url,
      title: ctx.webviewLabel,
      parentLabel: MAIN_WINDOW_LABEL,
      theme: "auto",
      waitUntil: "load",
    });
    ctx.onWebviewExists(true);
  } catch (error) {
    console.error("Failed to check/create webview:", error);
  }
}

function gotoTool(ctx: ToolContext): AgentTool<{ url: string }> {
  return {
    name: "goto",
    description: "Navigate the webview to a specific URL",
    inputSchema: z.object({ url: z.string().describe("The URL to navigate to (must start with http:// or https://)") }),
    async run({ url }) {
      if (!url.startsWith("http://") && !url.startsWith("https://")) {
        return failure("URL must start with http:// or https://");
      }
      try {
        await ensureView(ctx, url);
        await ctx.webviews.goto(ctx.webviewLabel, url, "load");
        ctx.onUrl(url);
        return await withRefusedDownloads(ctx, { success: true, message: `Navigated to ${url}` });
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

function historyTool(
  ctx: ToolContext,
  definition: { name: string; description: string; message: string; act: (label: string) => Promise<unknown> },
): AgentTool<Record<string, never>> {
  return {
    name: definition.name,
    description: definition.description,
    inputSchema: NO_INPUT,
    async run() {
      try {
        await definition.act(ctx.webviewLabel);
        await reportCurrentUrl(ctx);
        return await withRefusedDownloads(ctx, { success: true, message: definition.message });
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

function evaluateTool(ctx: ToolContext): AgentTool<{ script: string }> {
  return {
    name: "evaluate",
    description:
      "Execute JavaScript code in the webview and return the result. The script must be a self-contained IIFE (Immediately Invoked Function Expression), e.g., (() => { ... })() or (function() { ... })(). When extracting data, prefer returning dictionary/object format with descriptive keys (e.g., { 'comments': [...], 'authors': [...] }) rather than plain arrays for better clarity.",
    inputSchema: z.object({
      script: z
        .string()
        .describe(
          "JavaScript code to execute in the webview context. Must be a self-contained IIFE like (() => { ... })() or (function() { ... })(). Prefer returning objects with descriptive keys over plain arrays for data extraction.",
        ),
    }),
    async run({ script }) {
      if (!isSelfContainedScript(script)) return failure(SCRIPT_FORM_ERROR);
      try {
        const reply = JSON.parse(await ctx.webviews.evaluate(ctx.webviewLabel, script)) as {
          success?: boolean;
          value?: unknown;
          error?: unknown;
        };
        // A script may have navigated.
        await reportCurrentUrl(ctx);
        if (reply?.success === true) return await withRefusedDownloads(ctx, { success: true, result: reply.value });
        return failure(typeof reply?.error === "string" ? reply.error : messageOf(reply?.error ?? "Script failed"));
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

function getContentTool(ctx: ToolContext): AgentTool<Record<string, never>> {
  return {
    name: "get_content",
    description: "Get the current page content from the webview including HTML, text content, title, and URL",
    inputSchema: NO_INPUT,
    async run() {
      try {
        const content = await ctx.webviews.getContent(ctx.webviewLabel);
        return { success: true, content, message: `Retrieved content from ${content.url}` };
      } catch (error) {
        return failure(messageOf(error));
      }
    },
  };
}

export function browserTools(ctx: ToolContext): AgentTool[] {
  return [
    gotoTool(ctx),
    historyTool(ctx, {
      name: "goback",
      description: "Navigate the webview back in history",
      message: "Navigated back in history",
      act: (label) => ctx.webviews.goBack(label),
    }),
    historyTool(ctx, {
      name: "goforward",
      description: "Navigate the webview forward in history",
      message: "Navigated forward in history",
      act: (label) => ctx.webviews.goForward(label),
    }),
    historyTool(ctx, {
      name: "refresh",
      description: "Refresh/reload the current page in the webview",
      message: "Page refreshed",
      act: (label) => ctx.webviews.reload(label),
    }),
    evaluateTool(ctx),
    getContentTool(ctx),
  ];
}
