// What every model request may carry, whatever the calling agent passes: a
// system prompt, the history, tools with automatic choice, a JSON schema, inline
// files and the temperature; no output-token limit, no reasoning or other
// provider options, so each provider's defaults apply. Also the retry rule.
import { APICallError, type LanguageModelV4CallOptions, type LanguageModelV4Middleware, type LanguageModelV4Prompt } from "@ai-sdk/provider";
import type { ProviderId } from "../../store/credentials/providers";

/** GPT-5 family models take no temperature (and get the system prompt as role "developer"). */
export function isGpt5Family(modelId: string): boolean {
  return /^gpt-5(?!\d)/.test(modelId);
}

// Strict structured output would refuse optional schema fields (every property
// must then be required); the providers' plain json_schema mode accepts them.
// The option name is the provider's key in providerOptions.
const NON_STRICT_OPTIONS: Partial<Record<ProviderId, string>> = {
  openai: "openai",
  groq: "groq",
  openrouter: "openrouter",
  ollama: "ollama",
};

// Earlier assistant turns go out in full: with the OpenAI item ids of a previous
// answer still attached, the SDK would send bare references to stored responses
// instead of the turn's text.
function withoutStoredItemIds(prompt: LanguageModelV4Prompt): LanguageModelV4Prompt {
  return prompt.map((message) => {
    if (message.role !== "assistant") return message;
    return {
      ...message,
      content: message.content.map((part) => {
        const openai = part.providerOptions?.openai;
        if (!openai || !("itemId" in openai)) return part;
        const { itemId: _dropped, ...rest } = openai;
        return { ...part, providerOptions: { ...part.providerOptions, openai: rest } };
      }),
    } as typeof message;
  });
}

export function shapeRequest(provider: ProviderId, modelId: string, params: LanguageModelV4CallOptions): LanguageModelV4CallOptions {
  const optionsKey = NON_STRICT_OPTIONS[provider];
  const dropTemperature = provider === "openai" && isGpt5Family(modelId);
  return {
    prompt: provider === "openai" ? withoutStoredItemIds(params.prompt) : params.prompt,
    ...(params.temperature !== undefined && !dropTemperature ? { temperature: params.temperature } : {}),
    ...(params.responseFormat ? { responseFormat: params.responseFormat } : {}),
    ...(params.tools
      ? {
          // Responses-API function tools are strict unless told otherwise; ours are not.
          tools: params.tools.map((tool) => (tool.type === "function" && provider === "openai" ? { ...tool, strict: false } : tool)),
          toolChoice: params.toolChoice ?? { type: "auto" },
        }
      : {}),
    ...(params.abortSignal ? { abortSignal: params.abortSignal } : {}),
    ...(params.headers ? { headers: params.headers } : {}),
    ...(params.includeRawChunks !== undefined ? { includeRawChunks: params.includeRawChunks } : {}),
    ...(optionsKey ? { providerOptions: { [optionsKey]: { strictJsonSchema: false } } } : {}),
  };
}

/**
 * The SDK retries 408, 409, 429 and 5xx. Ours retries rate limits, time-outs and
 * server errors only: a 409 (conflict) is final.
 */
function withoutConflictRetry(error: unknown): unknown {
  if (APICallError.isInstance(error) && error.statusCode === 409 && error.isRetryable) {
    return new APICallError({
      message: error.message,
      url: error.url,
      requestBodyValues: error.requestBodyValues,
      statusCode: error.statusCode,
      responseHeaders: error.responseHeaders,
      responseBody: error.responseBody,
      cause: error.cause,
      isRetryable: false,
      data: error.data,
    });
  }
  return error;
}

export function requestPolicy(provider: ProviderId, modelId: string): LanguageModelV4Middleware {
  return {
    specificationVersion: "v4",
    transformParams: async ({ params }) => shapeRequest(provider, modelId, params),
    wrapGenerate: async ({ doGenerate }) => {
      try {
        return await doGenerate();
      } catch (e) {
        throw withoutConflictRetry(e);
      }
    },
    wrapStream: async ({ doStream }) => {
      try {
        return await doStream();
      } catch (e) {
        throw withoutConflictRetry(e);
      }
    },
  };
}
