// @vitest-environment jsdom
// Resolution reads the selection and only the selected provider's credential:
// no fallback to another provider.
import { beforeEach, describe, expect, it } from "vitest";
import { API_KEYS_DEFAULTS, useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../store/credentials/useProviderStore";
import type { ProviderId } from "../../store/credentials/providers";
import { resolveActiveModel } from "./resolve";

const ALL_KEYS = { geminiApiKey: "g", openaiApiKey: "o", groqApiKey: "q", gridwrenApiKey: "t", openrouterApiKey: "r" };
const NONE = { provider: null, apiKey: null, model: null };

describe("resolveActiveModel", () => {
  beforeEach(() => {
    useApiKeysStore.setState({ ...API_KEYS_DEFAULTS });
    useProviderStore.setState({ textGenerationProvider: null });
  });

  it.each([
    ["nothing selected, every key stored", null, ALL_KEYS, NONE],
    ["gemini with its key", "gemini", { geminiApiKey: "g" }, { provider: "gemini", apiKey: "g", model: "gemini-2.5-flash" }],
    ["openai with its key and model", "openai", { openaiApiKey: "o", selectedOpenAIModel: "gpt-5-nano" }, { provider: "openai", apiKey: "o", model: "gpt-5-nano" }],
    ["groq with its key", "groq", { groqApiKey: "q" }, { provider: "groq", apiKey: "q", model: "moonshotai/kimi-k2-instruct-0905" }],
    ["gridwren with the service token", "gridwren", { gridwrenApiKey: "t", selectedGridWrenModel: "gemini-2.5-flash-lite" }, { provider: "gridwren", apiKey: "t", model: "gemini-2.5-flash-lite" }],
    ["groq without its key, a Gemini key stored", "groq", { geminiApiKey: "g" }, NONE],
    ["openai with a blank key", "openai", { openaiApiKey: "   ", geminiApiKey: "g" }, NONE],
    ["gridwren signed out, other keys stored", "gridwren", { ...ALL_KEYS, gridwrenApiKey: null }, NONE],
    ["openrouter with its key", "openrouter", { openrouterApiKey: "r", selectedOpenRouterModel: "google/gemini-2.5-flash-lite" }, { provider: "openrouter", apiKey: "r", model: "google/gemini-2.5-flash-lite" }],
    ["openrouter without its key", "openrouter", { geminiApiKey: "g" }, NONE],
    ["ollama at its default address", "ollama", {}, { provider: "ollama", apiKey: "http://127.0.0.1:11434/v1", model: "gpt-oss:20b" }],
    ["ollama at a stored address and model", "ollama", { ollamaBaseUrl: "http://10.0.0.5:11434/v1", selectedOllamaModel: "gemma3:1b" }, { provider: "ollama", apiKey: "http://10.0.0.5:11434/v1", model: "gemma3:1b" }],
  ] as [string, ProviderId | null, object, object][])("%s", (_name, provider, keys, expected) => {
    useProviderStore.setState({ textGenerationProvider: provider });
    useApiKeysStore.setState(keys);
    expect(resolveActiveModel()).toEqual(expected);
  });

  it("reads the stores at each call, so a change takes effect at the next call", () => {
    useProviderStore.setState({ textGenerationProvider: "gemini" });
    useApiKeysStore.setState({ geminiApiKey: "g" });
    expect(resolveActiveModel().model).toBe("gemini-2.5-flash");
    useApiKeysStore.setState({ selectedGeminiModel: "gemini-2.5-flash-lite" });
    expect(resolveActiveModel().model).toBe("gemini-2.5-flash-lite");
    useApiKeysStore.setState({ geminiApiKey: null });
    expect(resolveActiveModel()).toEqual(NONE);
  });
});
