// Which providers can serve a chat now, their models, and the selected model of each.
import { PROVIDERS } from "../../agents";
import { PROVIDER_FIELDS, type ModelRecord, type ProviderId } from "../../store/credentials/providers";
import { useApiKeysStore, type ApiKeysData } from "../../store/credentials/useApiKeysStore";

const present = (v: string | null | undefined) => typeof v === "string" && v.trim() !== "";

/**
 * Providers with their credential set, in the pickers' order. Ollama needs no
 * key: it counts once a base URL is stored or it is the chosen provider.
 */
export function usableProviders(keys: ApiKeysData, selected: ProviderId | null = null): ProviderId[] {
  const has: Record<ProviderId, boolean> = {
    gemini: present(keys.geminiApiKey),
    openai: present(keys.openaiApiKey),
    groq: present(keys.groqApiKey),
    gridwren: present(keys.gridwrenApiKey),
    ollama: present(keys.ollamaBaseUrl) || selected === "ollama",
    openrouter: present(keys.openrouterApiKey),
  };
  return PROVIDERS.map((p) => p.id).filter((id) => has[id]);
}

export function modelsOf(provider: ProviderId, keys: ApiKeysData): ModelRecord[] {
  if (provider === "ollama") return keys.ollamaModels;
  if (provider === "openrouter") return keys.openrouterModels;
  return PROVIDERS.find((p) => p.id === provider)!.models;
}

export function selectedModelOf(provider: ProviderId, keys: ApiKeysData): string {
  return String(keys[PROVIDER_FIELDS[provider].model] ?? "");
}

export function selectModel(provider: ProviderId, model: string): void {
  const s = useApiKeysStore.getState();
  const setters: Record<ProviderId, (key: string) => void> = {
    gemini: s.setSelectedGeminiModel,
    openai: s.setSelectedOpenAIModel,
    groq: s.setSelectedGroqTextModel,
    gridwren: s.setSelectedGridWrenModel,
    ollama: s.setSelectedOllamaModel,
    openrouter: s.setSelectedOpenRouterModel,
  };
  setters[provider](model);
}
