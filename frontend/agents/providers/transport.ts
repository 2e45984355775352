// Which network path each provider's requests take. The page's origin is the
// app's own scheme (gridwren-app://localhost); a direct fetch works only where
// the provider's cross-origin answer admits it. OpenAI and OpenRouter answer
// any origin; Gemini and Groq are not known to admit an app scheme; Ollama
// refuses origins outside its list; the maker's service is reached through the
// host by design. Those go through the host's HTTP facility.
import { hostFetch } from "../../host/http";
import type { ProviderId } from "../../store/credentials/providers";

export type FetchFunction = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

export const THROUGH_HOST: Readonly<Record<ProviderId, boolean>> = {
  gemini: true,
  groq: true,
  ollama: true,
  gridwren: true,
  openai: false,
  openrouter: false,
};

export function directFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  return globalThis.fetch(input, init);
}

/** The fetch a provider's handle sends with (the service proxy wraps the host's for "gridwren"). */
export function fetchFor(provider: ProviderId): FetchFunction {
  return THROUGH_HOST[provider] ? hostFetch : directFetch;
}
