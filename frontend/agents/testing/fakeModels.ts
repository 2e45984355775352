// Model handles pointed at the fake model server, for the agents' tests.
import { createGoogleGenerativeAI } from "@ai-sdk/google";
import { createGroq } from "@ai-sdk/groq";
import { createOpenAI } from "@ai-sdk/openai";
import { wrapLanguageModel, type LanguageModel } from "ai";
import { requestPolicy } from "../providers/requestPolicy";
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

/**
 * A handle like the app's own (the provider's public API with the app's request
 * shaping), aimed at the fake server. In tests there is no host, so requests the
 * app sends through the host's HTTP facility go straight to the server here.
 */
export function fakeModel(server: FakeServer, provider: FakeProvider = "gemini"): LanguageModel {
  const apiKey = "test-key";
  const id = MODEL_IDS[provider];
  const base =
    provider === "gemini"
      ? createGoogleGenerativeAI({ baseURL: server.baseUrls.gemini, apiKey })(id)
      : provider === "openai"
        ? createOpenAI({ baseURL: server.baseUrls.openai, apiKey }).responses(id)
        : createGroq({ baseURL: server.baseUrls.groq, apiKey })(id);
  return wrapLanguageModel({ model: base, middleware: requestPolicy(provider, id) });
}
