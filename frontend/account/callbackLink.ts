// Sign-in links: exactly gridwren://auth/callback, never a look-alike; the
// token's payload read (not trusted: the service verifies the token).
import type { Subscription } from "../store/credentials/useUserStore";

export interface CallbackParams {
  token: string | null;
  mode: string | null;
}

/** The callback's parameters; null for any URL that is not the sign-in callback. */
export function parseCallback(url: string): CallbackParams | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  // For a non-special scheme the URL parser keeps the host and path as written (host lower-cased by us).
  if (parsed.protocol !== "gridwren:" || parsed.hostname.toLowerCase() !== "auth" || parsed.pathname !== "/callback") return null;
  const token = parsed.searchParams.get("token");
  return { token: token && token.trim() !== "" ? token : null, mode: parsed.searchParams.get("mode") };
}

/** A URL for the log: the query (which holds the token) left out. */
export function withoutQuery(url: string): string {
  const at = url.search(/[?#]/);
  return at < 0 ? url : url.slice(0, at);
}

export interface TokenPayload {
  email?: string;
  name?: string;
  picture?: string | null;
  subscription?: Subscription;
  [claim: string]: unknown;
}

/** The second dot-separated part of a JSON Web Token, base64url-decoded and parsed. Throws when it is not one. */
export function decodeTokenPayload(token: string): TokenPayload {
  const part = token.split(".")[1];
  if (!part) throw new Error("The token has no payload");
  const base64 = part.replace(/-/g, "+").replace(/_/g, "/").padEnd(Math.ceil(part.length / 4) * 4, "=");
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const payload: unknown = JSON.parse(new TextDecoder().decode(bytes));
  if (!payload || typeof payload !== "object" || Array.isArray(payload)) throw new Error("The token payload is not an object");
  return payload as TokenPayload;
}

/** "Ann Lee" → "AL", "ann" → "A"; the email's first letter when there is no name; "U" with neither. */
export function initialsOf(name: string | null | undefined, email?: string | null): string {
  const words = (name ?? "").trim().split(/\s+/).filter(Boolean);
  if (words.length > 0) return words.slice(0, 2).map((w) => [...w][0]!.toUpperCase()).join("");
  const first = (email ?? "").trim()[0];
  return first ? first.toUpperCase() : "U";
}
