// The maker's service: token verify, refresh and sync (JSON POSTs through the
// host's HTTP facility, whose allow-list names the service) and the addresses
// of its browser pages.
import { appConfig, serviceApiRoot } from "./config";
import { hostFetch } from "./http";

export type ServicePath = "/auth/verify" | "/auth/refresh" | "/auth/sync";

export interface ServiceAnswer {
  ok: boolean;
  status: number;
  /** The parsed JSON body, or null when the body is not JSON. */
  body: Record<string, unknown> | null;
}

export type Send = (url: string, init: RequestInit) => Promise<Response>;

/** POSTs {"token": token} to a path below the API root. Rejects only when no answer arrives. */
export async function postServiceToken(path: ServicePath, token: string, send: Send = hostFetch): Promise<ServiceAnswer> {
  const response = await send(`${serviceApiRoot()}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ token }),
  });
  let body: Record<string, unknown> | null = null;
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) body = parsed as Record<string, unknown>;
  } catch {
    body = null;
  }
  return { ok: response.ok, status: response.status, body };
}

export type VerifyResult = { valid: true } | { valid: false; error: string };

/** Asks the service whether a sign-in token is good, with the texts the sign-in screens show. */
export async function verifyServiceToken(token: string, send: Send = hostFetch): Promise<VerifyResult> {
  let answer: ServiceAnswer;
  try {
    answer = await postServiceToken("/auth/verify", token, send);
  } catch (e) {
    console.error("Token verification request failed:", e instanceof Error ? e.message : e);
    return { valid: false, error: "Failed to verify token" };
  }
  if (!answer.ok) return { valid: false, error: "Token verification failed" };
  if (answer.body?.valid !== true) {
    const error = answer.body?.error;
    return { valid: false, error: typeof error === "string" && error !== "" ? error : "Invalid authentication token" };
  }
  return { valid: true };
}

export type SignInPage = "google" | "signup" | "login";

/** A browser page of the service; the redirect target is written unencoded, as the service expects. */
export function signInPageUrl(page: SignInPage): string {
  const base = `${appConfig().serviceUrl}/auth/connect?redirect_uri=gridwren://auth/callback`;
  return page === "google" ? `${base}&provider=google` : `${base}&mode=${page}`;
}

export function feedbackPageUrl(): string {
  return `${appConfig().serviceUrl}/feedback`;
}
