// Each provider's answer to cross-origin requests, no more permissive than the real one:
//   openai, openrouter  admit any origin ("*") and the request headers the preflight asks for;
//   gemini, groq        no cross-origin headers at all (we could not confirm that they admit an
//                       app's own scheme, so the app reaches them through the host);
//   ollama              403 for any Origin outside its default list (loopback http(s), app://,
//                       file://, tauri://, vscode-webview://, vscode-file://), as `ollama serve` does;
//   service             no cross-origin headers (the app reaches it through the host).

const OLLAMA_ORIGINS = [
  /^https?:\/\/(localhost|127\.0\.0\.1|0\.0\.0\.0)(:\d+)?$/,
  /^app:\/\//,
  /^file:\/\//,
  /^tauri:\/\//,
  /^vscode-webview:\/\//,
  /^vscode-file:\/\//,
];

const ANY_ORIGIN = new Set(["openai", "openrouter"]);

/**
 * Decides the cross-origin answer for one request.
 * Returns { headers } to add, or { refuse: status } to answer at once; a preflight with
 * no refusal is answered by the caller with 204 (or 200) and these headers.
 */
export function corsPolicy(provider, req) {
  const origin = req.headers.origin;
  if (!origin) return { headers: {} };
  if (ANY_ORIGIN.has(provider)) {
    const headers = { "access-control-allow-origin": "*" };
    if (req.method === "OPTIONS") {
      headers["access-control-allow-methods"] = "GET, POST, PUT, DELETE, OPTIONS";
      const asked = req.headers["access-control-request-headers"];
      if (asked) headers["access-control-allow-headers"] = asked;
      headers["access-control-max-age"] = "86400";
    } else {
      headers["access-control-expose-headers"] = "retry-after, retry-after-ms, x-request-id";
    }
    return { headers };
  }
  if (provider === "ollama") {
    if (!OLLAMA_ORIGINS.some((re) => re.test(origin))) return { refuse: 403 };
    const headers = { "access-control-allow-origin": origin, vary: "Origin" };
    if (req.method === "OPTIONS") {
      headers["access-control-allow-methods"] = "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS";
      headers["access-control-allow-headers"] = "Authorization, Content-Type, User-Agent, Accept, X-Requested-With";
    }
    return { headers };
  }
  return { headers: {} };
}
