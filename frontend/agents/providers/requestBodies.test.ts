// The request each provider receives on the wire, captured by the fake model
// server: system prompt placement, temperature, tool choice, the schema's name
// and strictness, inline files, the credential header and nothing else.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { generateText, Output, tool, type ModelMessage } from "ai";
import { z } from "zod";
// @ts-expect-error plain JavaScript test support
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

const hostFetch = vi.fn((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
vi.mock("../../host/http", () => ({ hostFetch: (input: RequestInfo | URL, init?: RequestInit) => hostFetch(input, init) }));

const { createChatModel, PROXY_KEY_PLACEHOLDER } = await import("./createChatModel");
const { useApiKeysStore } = await import("../../store/credentials/useApiKeysStore");

type Recorded = { provider: string; path: string; query: Record<string, string>; headers: Record<string, string>; body: Record<string, unknown> };
let server: {
  baseUrls: Record<string, string>;
  setScenario(s: unknown): void;
  requests(f?: Record<string, unknown>): Recorded[];
  clearRequests(): void;
  close(): Promise<void>;
};

beforeAll(async () => {
  server = await startFakeModelServer();
  (globalThis as { window?: unknown }).window = {
    __GRIDWREN_CONFIG__: {
      geminiBaseUrl: server.baseUrls.gemini,
      openaiBaseUrl: server.baseUrls.openai,
      groqBaseUrl: server.baseUrls.groq,
      openrouterBaseUrl: server.baseUrls.openrouter,
      serviceUrl: server.baseUrls.service,
    },
  };
});
afterAll(async () => {
  delete (globalThis as { window?: unknown }).window;
  await server.close();
});
beforeEach(() => {
  server.clearRequests();
  hostFetch.mockClear();
  server.setScenario({
    service: { tokens: { "svc-token": "valid" } },
    rules: [
      { match: { kind: "object" }, reply: { object: { name: "Stories", note: "n" } } },
      { match: { kind: "tools" }, reply: { text: "All done." } },
    ],
  });
});

const history: ModelMessage[] = [
  { role: "user", content: [{ type: "text", text: "Top stories?" }, { type: "file", data: "iVBORw0KGgo=", mediaType: "image/png" }] },
  { role: "assistant", content: [{ type: "text", text: "Opening the site." }, { type: "tool-call", toolCallId: "call-1", toolName: "goto", input: { url: "https://news.example" } }] },
  { role: "tool", content: [{ type: "tool-result", toolCallId: "call-1", toolName: "goto", output: { type: "text", value: "Loaded https://news.example" } }] },
];
const tools = { goto: tool({ description: "Visit a page", inputSchema: z.object({ url: z.string(), wait: z.string().optional() }) }) };
const objectSchema = z.object({ name: z.string().describe("table name"), note: z.string().optional() });

// Everything a caller could pass that must never reach a provider.
const extras = { maxOutputTokens: 99, topP: 0.5, seed: 7, reasoning: "high" as const, providerOptions: { openai: { reasoningEffort: "high" } } };

async function textTurn(provider: Parameters<typeof createChatModel>[0], key: string, model: string) {
  await generateText({ model: createChatModel(provider, key, model), system: "You browse.", messages: history, tools, toolChoice: "auto", temperature: 0.2, ...extras });
  return server.requests({ endpoint: "generate" }).at(-1)!;
}
async function objectTurn(provider: Parameters<typeof createChatModel>[0], key: string, model: string) {
  await generateText({ model: createChatModel(provider, key, model), system: "Extract.", prompt: "rows", output: Output.object({ schema: objectSchema, name: "response" }), temperature: 0, ...extras });
  return server.requests({ endpoint: "generate" }).at(-1)!;
}

describe("request bodies on the wire", () => {
  const cases = [
    {
      provider: "gemini" as const,
      key: "g-key",
      model: "gemini-2.5-flash",
      throughHost: false, // direct first; nothing refuses it outside a web view
      text: (r: Recorded) => {
        expect(r.path).toBe("/gemini/v1beta/models/gemini-2.5-flash:generateContent");
        expect(r.headers["x-goog-api-key"]).toBe("g-key");
        expect(Object.keys(r.body).sort()).toEqual(["contents", "generationConfig", "systemInstruction", "toolConfig", "tools"]);
        expect(r.body.systemInstruction).toEqual({ parts: [{ text: "You browse." }] });
        expect(r.body.generationConfig).toEqual({ temperature: 0.2 });
        expect(r.body.toolConfig).toEqual({ functionCallingConfig: { mode: "AUTO" } });
        const contents = r.body.contents as { role: string; parts: Record<string, unknown>[] }[];
        expect(contents.map((c) => c.role)).toEqual(["user", "model", "user"]);
        expect(contents[0].parts[1]).toEqual({ inlineData: { mimeType: "image/png", data: "iVBORw0KGgo=" } });
        expect(contents[1].parts[1]).toMatchObject({ functionCall: { name: "goto", args: { url: "https://news.example" } } });
        expect(contents[2].parts[0]).toMatchObject({ functionResponse: { name: "goto", response: { name: "goto", content: "Loaded https://news.example" } } });
      },
      object: (r: Recorded) => {
        expect(r.body.generationConfig).toMatchObject({ temperature: 0, responseMimeType: "application/json" });
        expect(Object.keys(r.body.generationConfig as object).sort()).toEqual(["responseJsonSchema", "responseMimeType", "temperature"]);
        expect((r.body.generationConfig as { responseJsonSchema: { required: string[] } }).responseJsonSchema.required).toEqual(["name"]);
      },
    },
    {
      provider: "gridwren" as const,
      key: "svc-token",
      model: "gemini-2.5-flash-lite",
      throughHost: true,
      text: (r: Recorded & { proxiedUrl?: string }) => {
        expect(r.path).toBe("/service/api/ai/proxy");
        expect(r.query).toEqual({ provider: "google", url: "https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-flash-lite:generateContent" });
        expect(r.headers["x-gridwrenn-token"]).toBe("svc-token");
        expect(r.headers["x-goog-api-key"]).toBe(PROXY_KEY_PLACEHOLDER);
        expect(Object.keys(r.body).sort()).toEqual(["contents", "generationConfig", "systemInstruction", "toolConfig", "tools"]);
        expect(r.body.generationConfig).toEqual({ temperature: 0.2 });
      },
      object: (r: Recorded) => expect((r.body.generationConfig as Record<string, unknown>).responseMimeType).toBe("application/json"),
    },
    {
      provider: "openai" as const,
      key: "o-key",
      model: "gpt-5-mini",
      throughHost: false,
      text: (r: Recorded) => {
        expect(r.path).toBe("/openai/v1/responses");
        expect(r.headers.authorization).toBe("Bearer o-key");
        expect(Object.keys(r.body).sort()).toEqual(["input", "model", "tool_choice", "tools"]);
        const input = r.body.input as Record<string, unknown>[];
        expect(input[0]).toEqual({ role: "developer", content: "You browse." });
        expect(input[1]).toMatchObject({ role: "user", content: [{ type: "input_text", text: "Top stories?" }, { type: "input_image", image_url: "data:image/png;base64,iVBORw0KGgo=" }] });
        expect(input.find((i) => i.type === "function_call")).toMatchObject({ call_id: "call-1", name: "goto", arguments: JSON.stringify({ url: "https://news.example" }) });
        expect(input.find((i) => i.type === "function_call_output")).toMatchObject({ call_id: "call-1", output: "Loaded https://news.example" });
        expect(r.body.tool_choice).toBe("auto");
        expect(r.body.tools).toMatchObject([{ type: "function", name: "goto", description: "Visit a page", strict: false }]);
      },
      object: (r: Recorded) => {
        expect(Object.keys(r.body).sort()).toEqual(["input", "model", "text"]);
        expect((r.body.text as { format: Record<string, unknown> }).format).toMatchObject({ type: "json_schema", name: "response", strict: false });
      },
    },
    {
      provider: "groq" as const,
      key: "q-key",
      model: "moonshotai/kimi-k2-instruct-0905",
      throughHost: false, // direct first; nothing refuses it outside a web view
      text: (r: Recorded) => {
        expect(r.path).toBe("/groq/openai/v1/chat/completions");
        expect(r.headers.authorization).toBe("Bearer q-key");
        expect(Object.keys(r.body).sort()).toEqual(["messages", "model", "temperature", "tool_choice", "tools"]);
        const messages = r.body.messages as Record<string, unknown>[];
        expect(messages.map((m) => m.role)).toEqual(["system", "user", "assistant", "tool"]);
        expect(messages[1].content).toEqual([{ type: "text", text: "Top stories?" }, { type: "image_url", image_url: { url: "data:image/png;base64,iVBORw0KGgo=" } }]);
        expect(messages[2]).toMatchObject({ content: "Opening the site.", tool_calls: [{ id: "call-1", type: "function", function: { name: "goto" } }] });
        expect(messages[3]).toMatchObject({ tool_call_id: "call-1", content: "Loaded https://news.example" });
        expect(r.body.temperature).toBe(0.2);
        expect(r.body.tool_choice).toBe("auto");
      },
      object: (r: Recorded) => {
        expect(r.body.response_format).toMatchObject({ type: "json_schema", json_schema: { name: "response", strict: false } });
      },
    },
    {
      provider: "openrouter" as const,
      key: "r-key",
      model: "google/gemini-2.5-flash",
      throughHost: false,
      text: (r: Recorded) => {
        expect(r.path).toBe("/openrouter/api/v1/chat/completions");
        expect(r.headers.authorization).toBe("Bearer r-key");
        expect(Object.keys(r.body).sort()).toEqual(["messages", "model", "temperature", "tool_choice", "tools"]);
        expect((r.body.messages as { role: string }[])[0]).toEqual({ role: "system", content: "You browse." });
      },
      object: (r: Recorded) => expect(r.body.response_format).toMatchObject({ type: "json_schema", json_schema: { name: "response", strict: false } }),
    },
    {
      provider: "ollama" as const,
      key: "",
      model: "gpt-oss:20b",
      throughHost: true,
      text: (r: Recorded) => {
        expect(r.path).toBe("/ollama/v1/chat/completions");
        expect(r.headers.authorization).toBeUndefined();
        expect(Object.keys(r.body).sort()).toEqual(["messages", "model", "temperature", "tool_choice", "tools"]);
      },
      object: (r: Recorded) => expect(r.body.response_format).toMatchObject({ type: "json_schema", json_schema: { name: "response", strict: false } }),
    },
  ];

  it.each(cases)("$provider", async ({ provider, key, model, throughHost, text, object }) => {
    const credential = provider === "ollama" ? `${server.baseUrls.ollama}/` : key;
    useApiKeysStore.setState({ gridwrenApiKey: provider === "gridwren" ? key : null });
    const sent = await textTurn(provider, credential, model);
    expect(sent.provider).toBe(provider);
    expect((sent.body as { model?: string }).model ?? model).toBe(model);
    text(sent);
    object(await objectTurn(provider, credential, model));
    expect(hostFetch.mock.calls.length > 0).toBe(throughHost);
  });

  it("keeps the temperature for OpenAI models outside the GPT-5 family, uses the system role and sends earlier turns in full", async () => {
    // An earlier answer as the SDK hands it back, with the ids of the stored response items.
    const stored: ModelMessage[] = [
      history[0],
      {
        role: "assistant",
        content: [
          { type: "text", text: "Opening the site.", providerOptions: { openai: { itemId: "msg_1" } } },
          { type: "tool-call", toolCallId: "call-1", toolName: "goto", input: { url: "https://news.example" }, providerOptions: { openai: { itemId: "fc_1" } } },
        ],
      },
      history[2],
    ];
    await generateText({ model: createChatModel("openai", "o-key", "gpt-4.1-mini"), system: "You browse.", messages: stored, tools, temperature: 0.2 });
    const sent = server.requests({ endpoint: "generate" }).at(-1)!;
    expect(sent.body.temperature).toBe(0.2);
    const input = sent.body.input as Record<string, unknown>[];
    expect(input[0]).toEqual({ role: "system", content: "You browse." });
    expect(input.filter((i) => i.type === "item_reference")).toEqual([]);
    expect(input).toContainEqual({ role: "assistant", content: "Opening the site." });
  });

  it("refuses a PDF for Groq before any request, and sends it inline to Gemini and OpenAI", async () => {
    const pdf: ModelMessage[] = [{ role: "user", content: [{ type: "text", text: "Read" }, { type: "file", data: "JVBERi0=", mediaType: "application/pdf", filename: "a.pdf" }] }];
    await expect(generateText({ model: createChatModel("groq", "q-key", "openai/gpt-oss-20b"), messages: pdf, tools, maxRetries: 0 })).rejects.toThrow(/Non-image file content parts/);
    expect(server.requests()).toEqual([]);

    await generateText({ model: createChatModel("gemini", "g-key", "gemini-2.5-flash"), messages: pdf, tools });
    const gemini = server.requests({ provider: "gemini" })[0].body.contents as { parts: unknown[] }[];
    expect(gemini[0].parts[1]).toEqual({ inlineData: { mimeType: "application/pdf", data: "JVBERi0=" } });

    await generateText({ model: createChatModel("openai", "o-key", "gpt-5-nano"), messages: pdf, tools });
    const openai = server.requests({ provider: "openai" })[0].body.input as { content: unknown[] }[];
    expect(openai[0].content[1]).toEqual({ type: "input_file", filename: "a.pdf", file_data: "data:application/pdf;base64,JVBERi0=" });
  });
});
