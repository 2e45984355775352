// The providers the app offers and their models, as the pickers show them.
import { DEFAULT_OLLAMA_MODELS, DEFAULT_OPENROUTER_MODELS, type ModelRecord, type ProviderId } from "../../store/credentials/providers";

export type ModelInfo = ModelRecord;

export interface ProviderInfo {
  id: ProviderId;
  name: string;
  /** The lucide icon the UI shows for the provider. */
  icon: string;
  models: ModelInfo[];
}

const GEMINI_MODELS: ModelInfo[] = [
  { key: "gemini-2.5-flash", name: "Gemini 2.5 Flash", shortName: "2.5 Flash", description: "Fast and efficient for most tasks" },
  { key: "gemini-2.5-flash-lite", name: "Gemini 2.5 Flash Lite", shortName: "2.5 Flash Lite", description: "Lightweight and cost-effective" },
];

export const PROVIDERS: readonly ProviderInfo[] = [
  { id: "gemini", name: "Google Gemini", icon: "sparkles", models: GEMINI_MODELS },
  {
    id: "openai",
    name: "OpenAI",
    icon: "bot",
    models: [
      { key: "gpt-5-mini", name: "GPT-5 Mini", shortName: "5 Mini", description: "Balanced performance and speed" },
      { key: "gpt-5-nano", name: "GPT-5 Nano", shortName: "5 Nano", description: "Ultra-fast for simple tasks" },
    ],
  },
  {
    id: "groq",
    name: "Groq",
    icon: "zap",
    models: [
      { key: "moonshotai/kimi-k2-instruct-0905", name: "Kimi K2 Instruct", shortName: "Kimi K2", description: "High-quality instruction-following model" },
      { key: "openai/gpt-oss-120b", name: "GPT OSS 120B", shortName: "GPT 120B", description: "Large parameter open-source model" },
      { key: "openai/gpt-oss-20b", name: "GPT OSS 20B", shortName: "GPT 20B", description: "Fast and efficient open-source model" },
    ],
  },
  { id: "gridwren", name: "GridWrenn", icon: "feather", models: GEMINI_MODELS },
  { id: "ollama", name: "Ollama", icon: "hard-drive", models: [...DEFAULT_OLLAMA_MODELS] },
  { id: "openrouter", name: "OpenRouter", icon: "route", models: [...DEFAULT_OPENROUTER_MODELS] },
];

export function providerInfo(id: ProviderId): ProviderInfo {
  return PROVIDERS.find((p) => p.id === id)!;
}
