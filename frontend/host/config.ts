// The settings the host hands the front end at document start as
// window.__GRIDWREN_CONFIG__. Outside the host (unit tests, a plain browser)
// the public defaults apply, so nothing here ever points at a test address by accident.
import { BRIDGE_HANDLER, MAIN_WINDOW_LABEL } from "./names";

export interface GridwrenConfig {
  version: string;
  bridgeHandler: string;
  mainWindowLabel: string;
  geminiBaseUrl: string;
  openaiBaseUrl: string;
  groqBaseUrl: string;
  openrouterBaseUrl: string;
  /** The maker's service; its API root is this followed by "/api". */
  serviceUrl: string;
}

/** How long a model call may send nothing before it is stopped (seconds), unless the host says otherwise. */
export const DEFAULT_MODEL_TIMEOUT_SECONDS = 120;

declare global {
  interface Window {
    __GRIDWREN_CONFIG__?: Partial<GridwrenConfig> & { modelTimeoutSeconds?: number };
  }
}

export const DEFAULT_CONFIG: Readonly<GridwrenConfig> = Object.freeze({
  version: "0.0.0",
  bridgeHandler: BRIDGE_HANDLER,
  mainWindowLabel: MAIN_WINDOW_LABEL,
  geminiBaseUrl: "https://generativelanguage.googleapis.com/v1beta",
  openaiBaseUrl: "https://api.openai.com/v1",
  groqBaseUrl: "https://api.groq.com/openai/v1",
  openrouterBaseUrl: "https://openrouter.ai/api/v1",
  serviceUrl: "https://gridwren.app",
});

const URL_KEYS = ["geminiBaseUrl", "openaiBaseUrl", "groqBaseUrl", "openrouterBaseUrl", "serviceUrl"] as const;

/**
 * The configuration at this moment: each field the host set (a non-empty text)
 * over the default. Base URLs lose a trailing slash so paths can be appended.
 */
export function appConfig(): GridwrenConfig {
  const injected = typeof window !== "undefined" ? window.__GRIDWREN_CONFIG__ : undefined;
  const config: GridwrenConfig = { ...DEFAULT_CONFIG };
  if (injected && typeof injected === "object") {
    for (const key of Object.keys(DEFAULT_CONFIG) as (keyof GridwrenConfig)[]) {
      const value = injected[key];
      if (typeof value === "string" && value.trim() !== "") config[key] = value.trim();
    }
  }
  for (const key of URL_KEYS) config[key] = config[key].replace(/\/+$/, "");
  return config;
}

/** The service's API root ("/api" below the service URL). */
export function serviceApiRoot(): string {
  return `${appConfig().serviceUrl}/api`;
}

/**
 * The host's GRIDWREN_MODEL_TIMEOUT_SECONDS: a positive number of seconds; anything
 * else (absent, zero, negative, not a number) keeps the default.
 */
export function modelTimeoutSeconds(): number {
  const injected = typeof window !== "undefined" ? window.__GRIDWREN_CONFIG__?.modelTimeoutSeconds : undefined;
  return typeof injected === "number" && Number.isFinite(injected) && injected > 0 ? injected : DEFAULT_MODEL_TIMEOUT_SECONDS;
}
