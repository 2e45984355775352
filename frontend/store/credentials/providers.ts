// Provider ids, the credential and model fields each one uses, and the model
// defaults the stores start with. Display data for pickers lives with the
// providers (agents/providers/catalog.ts); this file holds what the stores need.

export const PROVIDER_IDS = ["gemini", "openai", "groq", "gridwren", "ollama", "openrouter"] as const;
export type ProviderId = (typeof PROVIDER_IDS)[number];

export function isProviderId(value: unknown): value is ProviderId {
  return typeof value === "string" && (PROVIDER_IDS as readonly string[]).includes(value);
}

/**
 * The stored fields behind each provider: its credential (a key, or Ollama's
 * base URL) and its chosen model. The persisted entry keeps these names.
 */
export const PROVIDER_FIELDS = {
  gemini: { credential: "geminiApiKey", model: "selectedGeminiModel" },
  openai: { credential: "openaiApiKey", model: "selectedOpenAIModel" },
  groq: { credential: "groqApiKey", model: "selectedGroqTextModel" },
  gridwren: { credential: "gridwrenApiKey", model: "selectedGridWrenModel" },
  ollama: { credential: "ollamaBaseUrl", model: "selectedOllamaModel" },
  openrouter: { credential: "openrouterApiKey", model: "selectedOpenRouterModel" },
} as const satisfies Record<ProviderId, { credential: string; model: string }>;

export type CredentialField = (typeof PROVIDER_FIELDS)[ProviderId]["credential"];
export type ModelField = (typeof PROVIDER_FIELDS)[ProviderId]["model"];

export interface ModelRecord {
  key: string;
  name: string;
  shortName: string;
  description: string;
}

export const DEFAULT_MODELS = {
  selectedGeminiModel: "gemini-2.5-flash",
  selectedOpenAIModel: "gpt-5-mini",
  selectedGroqTextModel: "moonshotai/kimi-k2-instruct-0905",
  selectedGridWrenModel: "gemini-2.5-flash",
  selectedOllamaModel: "gpt-oss:20b",
  selectedOpenRouterModel: "google/gemini-2.5-flash",
} as const;

export const DEFAULT_OLLAMA_MODELS: readonly ModelRecord[] = [
  { key: "gpt-oss:20b", name: "GPT OSS 20B", shortName: "GPT OSS 20B", description: "Open-source GPT model (20B parameters)" },
  { key: "gemma3:1b", name: "Gemma 3 1B", shortName: "Gemma 3 1B", description: "Efficient Gemma 3 model (1B parameters)" },
];

export const DEFAULT_OPENROUTER_MODELS: readonly ModelRecord[] = [
  { key: "google/gemini-2.5-flash", name: "Gemini 2.5 Flash", shortName: "Gemini Flash", description: "Fast and efficient via OpenRouter" },
  { key: "google/gemini-2.5-flash-lite", name: "Gemini 2.5 Flash Lite", shortName: "Gemini Lite", description: "Lightweight via OpenRouter" },
];

/** Where Ollama listens when the user has stored no base URL: its OpenAI-compatible API. */
export const DEFAULT_OLLAMA_BASE_URL = "http://127.0.0.1:11434/v1";
