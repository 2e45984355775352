// Model handles pointed at the fake model server, for the agents' tests.
import { createGoogleGenerativeAI } from "@ai-sdk/google";
import { createGroq } from "@ai-sdk/groq";
import { createOpenAI } from "@ai-sdk/openai";
import type { LanguageModel } from "ai";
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

/** A handle of one provider's public API, aimed at the fake server; no retries so failures show at once. */
export function fakeModel(server: FakeServer, provider: FakeProvider = "gemini"): LanguageModel {
  const apiKey = "test-key";
  if (provider === "gemini") return createGoogleGenerativeAI({ baseURL: server.baseUrls.gemini, apiKey })(MODEL_IDS.gemini);
  if (provider === "openai") return createOpenAI({ baseURL: server.baseUrls.openai, apiKey }).responses(MODEL_IDS.openai);
  return createGroq({ baseURL: server.baseUrls.groq, apiKey })(MODEL_IDS.groq);
}
