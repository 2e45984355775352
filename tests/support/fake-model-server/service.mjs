// The maker's service as the app sees it: token verify, refresh and sync, and the
// model proxy that forwards a Gemini request once the token is accepted.

export function base64url(text) {
  return Buffer.from(text).toString("base64url");
}

/** A token shaped like the service's: header.payload.signature, payload readable by the app. */
export function makeServiceToken(payload) {
  return `${base64url(JSON.stringify({ alg: "HS256", typ: "JWT" }))}.${base64url(JSON.stringify(payload))}.${base64url(`sig-${Math.random()}`)}`;
}

/** Token states: "valid" or "expired"; anything else is unknown. `refresh` maps an old token to its successor. */
export class ServiceTokens {
  constructor(script = {}) {
    this.states = new Map(Object.entries(script.tokens ?? {}));
    this.successors = new Map(Object.entries(script.refresh ?? {}));
    this.subscription = script.subscription ?? { plan: "free" };
  }

  state(token) {
    return token ? this.states.get(token) ?? "unknown" : "missing";
  }

  verify(token) {
    const state = this.state(token);
    if (state === "valid") return { status: 200, body: { valid: true } };
    // A readable answer about a bad token, so the sign-in screen can show the service's own words.
    return { status: 200, body: { valid: false, error: state === "expired" ? "Token expired" : "Invalid token" } };
  }

  refresh(token) {
    const next = token ? this.successors.get(token) : undefined;
    if (!next) return { status: 401, body: { success: false, error: "Invalid refresh token" } };
    this.states.set(token, "expired");
    this.states.set(next, "valid");
    return { status: 200, body: { success: true, token: next } };
  }

  sync(token) {
    const state = this.state(token);
    if (state === "valid") return { status: 200, body: { success: true, token, payload: { subscription: this.subscription } } };
    if (state === "expired") return { status: 401, body: { success: false, code: "TOKEN_EXPIRED", error: "Token expired" } };
    return { status: 401, body: { success: false, code: "INVALID_TOKEN", error: "Invalid token" } };
  }

  /** null when the proxy may forward; otherwise the failure it answers. */
  admitProxy(token) {
    const state = this.state(token);
    if (state === "valid") return null;
    if (state === "expired") return { status: 401, body: { code: "TOKEN_EXPIRED", error: "Token expired" } };
    return { status: 401, body: { code: "INVALID_TOKEN", error: "Invalid token" } };
  }
}
