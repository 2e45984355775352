// Turns the provider choice and the stored credentials into the one
// (provider, credential, model) a model call uses. Read afresh for every call.
import { DEFAULT_OLLAMA_BASE_URL, type ProviderId } from "../../store/credentials/providers";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../store/credentials/useProviderStore";

/** All three set, or none. For "ollama" the credential is the base URL of its API. */
export type ActiveModel =
  | { provider: ProviderId; apiKey: string; model: string }
  | { provider: null; apiKey: null; model: null };

const NONE: ActiveModel = { provider: null, apiKey: null, model: null };

const present = (value: string | null | undefined): value is string => typeof value === "string" && value.trim() !== "";

/**
 * The selected provider with its own credential and model; nothing when the
 * selected provider lacks its credential. There is no fallback to another provider.
 */
export function resolveActiveModel(): ActiveModel {
  const provider = useProviderStore.getState().textGenerationProvider;
  const keys = useApiKeysStore.getState();
  const pick = (apiKey: string | null, model: string): ActiveModel =>
    present(apiKey) && provider ? { provider, apiKey, model } : NONE;
  switch (provider) {
    case "gemini":
      return pick(keys.geminiApiKey, keys.selectedGeminiModel);
    case "openai":
      return pick(keys.openaiApiKey, keys.selectedOpenAIModel);
    case "groq":
      return pick(keys.groqApiKey, keys.selectedGroqTextModel);
    case "gridwren":
      return pick(keys.gridwrenApiKey, keys.selectedGridWrenModel);
    case "openrouter":
      return pick(keys.openrouterApiKey, keys.selectedOpenRouterModel);
    case "ollama":
      // Ollama needs no key: choosing it is the configuration, at its default address unless one is stored.
      return pick(present(keys.ollamaBaseUrl) ? keys.ollamaBaseUrl : DEFAULT_OLLAMA_BASE_URL, keys.selectedOllamaModel);
    default:
      return NONE;
  }
}
