// Renders a scripted reply in each provider's response format. A reply is one of
//   { text }                      plain answer
//   { toolCalls: [{ name, args }], text? }
//   { object }                    a structured-output answer (sent as JSON text, as providers do)
//   { status, headers?, body?, error? }   an HTTP failure; `error` builds the provider's own error body
// Streaming requests get the same content as server-sent events.

let counter = 0;
const nextId = (prefix) => `${prefix}_${(++counter).toString(36).padStart(6, "0")}`;

export function answerText(reply) {
  if (reply.object !== undefined) return JSON.stringify(reply.object);
  return reply.text ?? "";
}

const usage = { input: 11, output: 7 };

export function geminiBody(reply, model) {
  const parts = [];
  const text = answerText(reply);
  if (text) parts.push({ text });
  for (const call of reply.toolCalls ?? []) parts.push({ functionCall: { name: call.name, args: call.args ?? {} } });
  return {
    candidates: [{ content: { role: "model", parts }, finishReason: "STOP", index: 0 }],
    usageMetadata: { promptTokenCount: usage.input, candidatesTokenCount: usage.output, totalTokenCount: usage.input + usage.output },
    modelVersion: model,
    responseId: nextId("gemini"),
  };
}

export function responsesBody(reply, model) {
  const output = [];
  const text = answerText(reply);
  if (text) {
    output.push({
      type: "message",
      id: nextId("msg"),
      status: "completed",
      role: "assistant",
      content: [{ type: "output_text", text, annotations: [] }],
    });
  }
  for (const call of reply.toolCalls ?? []) {
    output.push({
      type: "function_call",
      id: nextId("fc"),
      call_id: call.id ?? nextId("call"),
      name: call.name,
      arguments: JSON.stringify(call.args ?? {}),
      status: "completed",
    });
  }
  return {
    id: nextId("resp"),
    object: "response",
    created_at: Math.floor(Date.now() / 1000),
    status: "completed",
    model,
    output,
    error: null,
    incomplete_details: null,
    usage: {
      input_tokens: usage.input,
      input_tokens_details: { cached_tokens: 0 },
      output_tokens: usage.output,
      output_tokens_details: { reasoning_tokens: 0 },
      total_tokens: usage.input + usage.output,
    },
  };
}

function chatToolCalls(reply) {
  return (reply.toolCalls ?? []).map((call) => ({
    id: call.id ?? nextId("call"),
    type: "function",
    function: { name: call.name, arguments: JSON.stringify(call.args ?? {}) },
  }));
}

export function chatBody(reply, model) {
  const toolCalls = chatToolCalls(reply);
  return {
    id: nextId("chatcmpl"),
    object: "chat.completion",
    created: Math.floor(Date.now() / 1000),
    model,
    choices: [
      {
        index: 0,
        message: { role: "assistant", content: answerText(reply) || null, ...(toolCalls.length ? { tool_calls: toolCalls } : {}) },
        finish_reason: toolCalls.length ? "tool_calls" : "stop",
      },
    ],
    usage: { prompt_tokens: usage.input, completion_tokens: usage.output, total_tokens: usage.input + usage.output },
  };
}

/** Server-sent events for a streamed request: a list of `data:` payloads (objects, or the literal "[DONE]"). */
export function streamEvents(format, reply, model) {
  if (format === "gemini") return [geminiBody(reply, model)];
  if (format === "chat") {
    const body = chatBody(reply, model);
    const { id, created } = body;
    const chunk = (delta, finish_reason = null) => ({ id, object: "chat.completion.chunk", created, model, choices: [{ index: 0, delta, finish_reason }] });
    const events = [chunk({ role: "assistant", content: "" })];
    const text = answerText(reply);
    if (text) events.push(chunk({ content: text }));
    chatToolCalls(reply).forEach((call, index) => events.push(chunk({ tool_calls: [{ index, ...call }] })));
    events.push({ ...chunk({}, body.choices[0].finish_reason), usage: body.usage });
    events.push("[DONE]");
    return events;
  }
  const body = responsesBody(reply, model);
  const events = [{ type: "response.created", response: { ...body, status: "in_progress", output: [] } }];
  body.output.forEach((item, output_index) => {
    events.push({ type: "response.output_item.added", output_index, item: item.type === "message" ? { ...item, content: [] } : { ...item, arguments: "" } });
    if (item.type === "message") {
      events.push({ type: "response.output_text.delta", item_id: item.id, output_index, content_index: 0, delta: item.content[0].text, logprobs: [] });
    } else {
      events.push({ type: "response.function_call_arguments.delta", item_id: item.id, output_index, delta: item.arguments });
    }
    events.push({ type: "response.output_item.done", output_index, item });
  });
  events.push({ type: "response.completed", response: body });
  return events.map((event, sequence_number) => ({ ...event, sequence_number }));
}

/** The provider's own error body for { status, error: "message" }. */
export function errorBody(format, status, message) {
  if (format === "gemini") return { error: { code: status, message, status: geminiStatus(status) } };
  return { error: { message, type: status === 429 ? "rate_limit_exceeded" : status >= 500 ? "server_error" : "invalid_request_error", param: null, code: null } };
}

function geminiStatus(status) {
  return { 400: "INVALID_ARGUMENT", 401: "UNAUTHENTICATED", 403: "PERMISSION_DENIED", 404: "NOT_FOUND", 429: "RESOURCE_EXHAUSTED", 500: "INTERNAL", 503: "UNAVAILABLE" }[status] ?? "UNKNOWN";
}
