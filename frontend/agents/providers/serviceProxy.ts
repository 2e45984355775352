// The transport of the "gridwren" handle: each Gemini request goes to the
// maker's service proxy with the service token, through the host. An answer
// with the code TOKEN_EXPIRED refreshes the token once and tries again.
import { serviceApiRoot } from "../../host/config";
import type { FetchFunction } from "./transport";

export interface ServiceProxyOptions {
  /** The service token at this moment. */
  getToken: () => string | null;
  /** Exchanges the token for a new one and stores it; rejects when it cannot. */
  refresh: () => Promise<void>;
  /** Sends one request (the host's HTTP facility). */
  send: FetchFunction;
}

const ATTEMPTS = 2;

export function serviceProxyUrl(geminiUrl: string): string {
  return `${serviceApiRoot()}/ai/proxy?provider=google&url=${encodeURIComponent(geminiUrl)}`;
}

async function failureCode(response: Response): Promise<{ code: string; message: unknown } | null> {
  try {
    const body: unknown = JSON.parse(await response.clone().text());
    if (!body || typeof body !== "object") return null;
    const { code, error, message } = body as Record<string, unknown>;
    if (code === undefined || code === null || code === "") return null;
    return { code: String(code), message: error ?? message };
  } catch {
    return null;
  }
}

export function createServiceProxyFetch({ getToken, refresh, send }: ServiceProxyOptions): FetchFunction {
  return async (input, init = {}) => {
    const geminiUrl = input instanceof Request ? input.url : String(input);
    const url = serviceProxyUrl(geminiUrl);
    let token = getToken();
    let last: Response | null = null;
    for (let attempt = 1; attempt <= ATTEMPTS; attempt++) {
      const headers = new Headers(init.headers);
      headers.set("X-GridWrenn-Token", token ?? "");
      const response = await send(url, { ...init, headers });
      if (response.ok) return response;
      last = response;
      const failure = await failureCode(response);
      if (!failure) return response;

      console.log(`Attempt ${attempt}/${ATTEMPTS}: Error code=${failure.code}`);
      if (failure.code !== "TOKEN_EXPIRED") {
        console.log("Unknown error code:", failure.code, failure.message);
        return response;
      }
      console.log("Token expired, attempting refresh...");
      try {
        await refresh();
        token = getToken();
        if (!token) throw new Error("No token available after refresh");
      } catch (e) {
        console.error("Token refresh failed:", e instanceof Error ? e.message : e);
        return response;
      }
      console.log("Token refreshed, will retry...");
    }
    console.log("Max retries exceeded");
    return last!;
  };
}
