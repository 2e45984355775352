// A short title and an optional emoji for a chat, from its first message.
import { generateText, Output } from "ai";
import { z } from "zod";
import { resolveModel, type ModelResolver } from "../model";
import { titlePrompt } from "../prompts/titlePrompt";

export interface TitleSuggestion {
  title: string;
  emoji: string | null;
}

export type TitleKind = "chat";

export const TITLE_MAX_LENGTH = 20;

export interface TitleOptions {
  kind?: TitleKind;
  maxLength?: number;
  resolveModel?: ModelResolver;
  signal?: AbortSignal;
}

function answerSchema(maxLength: number) {
  return z.object({
    title: z
      .string()
      .describe(`A concise, descriptive title (max ${maxLength} characters). Should capture the main topic or intent.`),
    emoji: z
      .string()
      .optional()
      .describe("A single emoji that represents the topic or intent of the conversation. Should be relevant and expressive. Optional."),
  });
}

/** The suggestion, or null. Never throws. The length limit is told to the model only. */
export async function generateTitle(text: string, options: TitleOptions = {}): Promise<TitleSuggestion | null> {
  // "chat" is the only kind of prompt there is.
  const maxLength = options.maxLength ?? TITLE_MAX_LENGTH;
  const model = await resolveModel(options.resolveModel).catch(() => null);
  if (!model) {
    console.warn("No provider selected or API key available for title generation");
    return null;
  }
  try {
    const { output } = await generateText({
      model,
      prompt: titlePrompt(text, maxLength),
      output: Output.object({ schema: answerSchema(maxLength), name: "response" }),
      temperature: 0.2,
      abortSignal: options.signal,
    });
    return { title: output.title, emoji: output.emoji ? output.emoji : null };
  } catch (error) {
    console.error("Error generating chat title:", error);
    return null;
  }
}
