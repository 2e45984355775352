// Which network path each provider's requests take. The page's origin is the
// app's own scheme (gridwren-app://localhost); a direct fetch works only where
// the provider's cross-origin answer admits that origin.
//   openai, openrouter  answer any origin: direct.
//   gemini, groq        not confirmed to admit an app scheme: direct first, and
//                       when the web view refuses the answer (a TypeError before
//                       any response), through the host's HTTP facility from
//                       then on for that address.
//   ollama              refuses origins outside its own list: through the host.
//   gridwren            the service proxy, through the host by design.
import { hostFetch } from "../../host/http";
import type { ProviderId } from "../../store/credentials/providers";

export type FetchFunction = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

export type Route = "direct" | "direct-then-host" | "host";

export const ROUTES: Readonly<Record<ProviderId, Route>> = {
  openai: "direct",
  openrouter: "direct",
  gemini: "direct-then-host",
  groq: "direct-then-host",
  ollama: "host",
  gridwren: "host",
};

export function directFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  return globalThis.fetch(input, init);
}

function originOf(input: RequestInfo | URL): string {
  try {
    return new URL(input instanceof Request ? input.url : String(input)).origin;
  } catch {
    return String(input);
  }
}

const refusedDirect = new Set<string>();

/**
 * Tries the web view's own fetch; a request it cannot make (refused by the
 * cross-origin check, which fails before the request is sent) goes through the
 * host instead, and so does every later one to the same origin. An abort is
 * never retried.
 */
export function createDirectThenHost(direct: FetchFunction, host: FetchFunction): FetchFunction {
  return async (input, init) => {
    const origin = originOf(input);
    if (refusedDirect.has(origin)) return host(input, init);
    try {
      return await direct(input, init);
    } catch (error) {
      if (init?.signal?.aborted || !(error instanceof TypeError)) throw error;
      refusedDirect.add(origin);
      console.info(`Direct request to ${origin} refused (${error.message}); sending through the host`);
      return host(input, init);
    }
  };
}

/** Tests start each case with no remembered refusals. */
export function forgetRefusedOrigins(): void {
  refusedDirect.clear();
}

/** The fetch a provider's handle sends with (the service proxy wraps the host's for "gridwren"). */
export function fetchFor(provider: ProviderId): FetchFunction {
  const route = ROUTES[provider];
  if (route === "host") return hostFetch;
  if (route === "direct") return directFetch;
  return createDirectThenHost(directFetch, hostFetch);
}
