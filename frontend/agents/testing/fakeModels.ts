// Model handles pointed at the fake model server, for the agents' tests.
// Test files using these handles replace the host's HTTP facility by a direct fetch:
//   vi.mock("../../host/http", async (original) => ({ ...(await original<object>()), ...(await import("../testing/directHttp")) }));
import type { LanguageModel } from "ai";
import { createChatModel } from "../providers/createChatModel";
// @ts-expect-error plain JavaScript test server without type declarations
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

export interface FakeServer {
  baseUrls: Record<"gemini" | "openai" | "groq", string>;
  setScenario(scenario: unknown): void;
  requests(filter?: Record<string, unknown>): RecordedRequest[];
  clearRequests(): void;
  close(): Promise<void>;
}

export interface RecordedRequest {
  provider: string;
  endpoint: string;
  body: any;
  normalized: {
    system: string | null;
    messages: Array<{ role: string; text: string; toolCalls: any[]; toolResults: any[]; files: Array<{ mediaType: string }> }>;
    tools: string[];
    schema: unknown;
    turn: number;
  } | null;
}

export const startFake = (scenario: unknown = {}): Promise<FakeServer> => startFakeModelServer({ scenario });

export type FakeProvider = "gemini" | "openai" | "groq";

const MODEL_IDS: Record<FakeProvider, string> = {
  gemini: "gemini-2.5-flash",
  openai: "gpt-5-mini",
  groq: "moonshotai/kimi-k2-instruct-0905",
};

/** The app's own handle of one provider, with the provider's base URL pointed at the fake server. */
export function fakeModel(server: FakeServer, provider: FakeProvider = "gemini"): LanguageModel {
  const scope = globalThis as { window?: { __GRIDWREN_CONFIG__?: Record<string, string> } };
  scope.window ??= {};
  scope.window.__GRIDWREN_CONFIG__ = {
    geminiBaseUrl: server.baseUrls.gemini,
    openaiBaseUrl: server.baseUrls.openai,
    groqBaseUrl: server.baseUrls.groq,
  };
  return createChatModel(provider, "test-key", MODEL_IDS[provider]);
}
