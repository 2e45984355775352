// How the agents obtain a model handle. Every call resolves the user's current
// provider choice anew and builds a fresh handle; a run builds one at its start
// and keeps it for all its turns.
import type { LanguageModel } from "ai";

/** The model for one call, or null when no provider and credential resolve. */
export type ModelResolver = () => LanguageModel | null | Promise<LanguageModel | null>;

let defaultResolver: ModelResolver = () => null;

/** Installed once at start-up by the provider layer; tests pass their own resolver per call instead. */
export function setDefaultModelResolver(resolver: ModelResolver): void {
  defaultResolver = resolver;
}

export async function resolveModel(resolver?: ModelResolver): Promise<LanguageModel | null> {
  return (await (resolver ?? defaultResolver)()) ?? null;
}

/** The failure's own message, whatever was thrown. */
export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
