// A model handle for one call: one provider API, one credential, one model id.
// Built fresh right after resolution for every agent call; never kept.
import { createGoogleGenerativeAI } from "@ai-sdk/google";
import { createGroq } from "@ai-sdk/groq";
import { createOpenAI } from "@ai-sdk/openai";
import { createOpenAICompatible } from "@ai-sdk/openai-compatible";
import type { LanguageModelV4 } from "@ai-sdk/provider";
import { wrapLanguageModel } from "ai";
import { appConfig, DEFAULT_CONFIG, modelTimeoutSeconds } from "../../host/config";
import { hostFetch } from "../../host/http";
import type { ProviderId } from "../../store/credentials/providers";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { refreshGridwrenApiKey } from "../../store/credentials/serviceToken";
import { providerInfo } from "./catalog";
import { guardedFetch } from "./guardedFetch";
import { requestPolicy } from "./requestPolicy";
import { createServiceProxyFetch } from "./serviceProxy";
import { fetchFor, type FetchFunction } from "./transport";

/**
 * Sent in the Gemini key header of proxied requests: the service authenticates
 * with the token header, and this is not a key.
 */
export const PROXY_KEY_PLACEHOLDER = "gridwren-service-proxy";

export type ChatModel = LanguageModelV4;

/** The provider's transport with the time limit and plain connection errors. */
function sendFor(provider: ProviderId, send: FetchFunction): FetchFunction {
  return guardedFetch(send, { providerName: providerInfo(provider).name, timeoutSeconds: modelTimeoutSeconds });
}

function baseModel(provider: ProviderId, apiKey: string, modelId: string): LanguageModelV4 {
  const config = appConfig();
  switch (provider) {
    case "gemini":
      return createGoogleGenerativeAI({ apiKey, baseURL: config.geminiBaseUrl, fetch: sendFor("gemini", fetchFor("gemini")) })(modelId);
    case "gridwren": {
      // The proxy is handed the public Gemini address; the service decides where it forwards.
      // The token is read at each request: a run that outlives a sign-out must not go on sending the old one.
      const fetch = createServiceProxyFetch({
        getToken: () => useApiKeysStore.getState().gridwrenApiKey,
        refresh: refreshGridwrenApiKey,
        send: sendFor("gridwren", hostFetch),
      });
      return createGoogleGenerativeAI({ apiKey: PROXY_KEY_PLACEHOLDER, baseURL: DEFAULT_CONFIG.geminiBaseUrl, fetch })(modelId);
    }
    case "openai":
      return createOpenAI({ apiKey, baseURL: config.openaiBaseUrl, fetch: sendFor("openai", fetchFor("openai")) }).responses(modelId);
    case "groq":
      return createGroq({ apiKey, baseURL: config.groqBaseUrl, fetch: sendFor("groq", fetchFor("groq")) })(modelId);
    case "openrouter":
      return createOpenAICompatible({
        name: "openrouter",
        apiKey,
        baseURL: config.openrouterBaseUrl,
        supportsStructuredOutputs: true,
        fetch: sendFor("openrouter", fetchFor("openrouter")),
      })(modelId);
    case "ollama":
      // The credential of "ollama" is the base URL of its OpenAI-compatible API; it takes no key.
      return createOpenAICompatible({
        name: "ollama",
        baseURL: apiKey.replace(/\/+$/, ""),
        supportsStructuredOutputs: true,
        fetch: sendFor("ollama", fetchFor("ollama")),
      })(modelId);
  }
}

export function createChatModel(provider: ProviderId, apiKey: string, modelId: string): ChatModel {
  return wrapLanguageModel({ model: baseModel(provider, apiKey, modelId), middleware: requestPolicy(provider, modelId) });
}
