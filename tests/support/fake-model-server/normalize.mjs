// Turns each provider's request body into one shape, so scenarios can match on
// content and tests can assert on it without knowing every wire format:
// { model, system, messages: [{ role, text, toolCalls, toolResults, files }], tools, schema, stream, turn }
// where turn is the number of assistant turns already in the history.

const stringOf = (value) => (typeof value === "string" ? value : value == null ? "" : JSON.stringify(value));

function finish(model, system, messages, tools, schema, stream) {
  return {
    model,
    system,
    messages,
    tools,
    schema,
    stream,
    turn: messages.filter((m) => m.role === "assistant").length,
  };
}

function message(role) {
  return { role, text: "", toolCalls: [], toolResults: [], files: [] };
}

function appendText(target, text) {
  target.text = target.text ? `${target.text}\n${text}` : text;
}

export function normalizeGemini(body, model, stream) {
  const system = (body?.systemInstruction?.parts ?? []).map((p) => p.text ?? "").join("\n") || null;
  const messages = [];
  for (const entry of body?.contents ?? []) {
    const parts = entry.parts ?? [];
    const isToolResult = parts.length > 0 && parts.every((p) => p.functionResponse);
    const m = message(entry.role === "model" ? "assistant" : isToolResult ? "tool" : "user");
    for (const part of parts) {
      if (typeof part.text === "string") appendText(m, part.text);
      if (part.functionCall) m.toolCalls.push({ name: part.functionCall.name, args: part.functionCall.args ?? {} });
      if (part.functionResponse) {
        const response = part.functionResponse.response ?? {};
        m.toolResults.push({ name: part.functionResponse.name, output: stringOf(response.content ?? response.output ?? response) });
      }
      if (part.inlineData) m.files.push({ mediaType: part.inlineData.mimeType });
    }
    messages.push(m);
  }
  const tools = (body?.tools ?? []).flatMap((t) => (t.functionDeclarations ?? []).map((d) => d.name));
  const schema = body?.generationConfig?.responseSchema ?? body?.generationConfig?.responseJsonSchema ?? null;
  return finish(model, system, messages, tools, schema, stream);
}

export function normalizeResponses(body) {
  const systemTexts = body?.instructions ? [body.instructions] : [];
  const messages = [];
  const callNames = new Map();
  let assistant = null; // consecutive assistant items (text, calls) form one turn
  let tool = null;
  for (const item of Array.isArray(body?.input) ? body.input : [{ role: "user", content: stringOf(body?.input) }]) {
    if (item.type === "function_call") {
      assistant ??= (messages.push(message("assistant")), messages.at(-1));
      tool = null;
      callNames.set(item.call_id, item.name);
      assistant.toolCalls.push({ name: item.name, args: safeJson(item.arguments) });
      continue;
    }
    if (item.type === "function_call_output") {
      tool ??= (messages.push(message("tool")), messages.at(-1));
      assistant = null;
      tool.toolResults.push({ name: callNames.get(item.call_id), output: stringOf(item.output) });
      continue;
    }
    const role = item.role;
    const parts = typeof item.content === "string" ? [{ type: "input_text", text: item.content }] : item.content ?? [];
    const text = parts.filter((p) => p.type === "input_text" || p.type === "output_text").map((p) => p.text).join("\n");
    if (role === "system" || role === "developer") {
      systemTexts.push(text);
      continue;
    }
    if (role === "assistant") {
      assistant ??= (messages.push(message("assistant")), messages.at(-1));
      tool = null;
      if (text) appendText(assistant, text);
      continue;
    }
    assistant = null;
    tool = null;
    const m = message("user");
    m.text = text;
    for (const p of parts) {
      if (p.type === "input_image") m.files.push({ mediaType: dataUrlType(p.image_url) });
      if (p.type === "input_file") m.files.push({ mediaType: dataUrlType(p.file_data), filename: p.filename });
    }
    messages.push(m);
  }
  const tools = (body?.tools ?? []).filter((t) => t.type === "function").map((t) => t.name);
  const format = body?.text?.format;
  const schema = format?.type === "json_schema" ? format.schema : null;
  return finish(body?.model, systemTexts.join("\n") || null, messages, tools, schema, body?.stream === true);
}

export function normalizeChat(body) {
  const systemTexts = [];
  const messages = [];
  const callNames = new Map();
  let tool = null;
  for (const item of body?.messages ?? []) {
    const parts = typeof item.content === "string" ? [{ type: "text", text: item.content }] : item.content ?? [];
    const text = parts.filter((p) => p.type === "text").map((p) => p.text).join("\n");
    if (item.role === "system" || item.role === "developer") {
      systemTexts.push(text);
      continue;
    }
    if (item.role === "tool") {
      tool ??= (messages.push(message("tool")), messages.at(-1));
      tool.toolResults.push({ name: callNames.get(item.tool_call_id), output: stringOf(item.content) });
      continue;
    }
    tool = null;
    const m = message(item.role === "assistant" ? "assistant" : "user");
    m.text = text;
    for (const call of item.tool_calls ?? []) {
      callNames.set(call.id, call.function?.name);
      m.toolCalls.push({ name: call.function?.name, args: safeJson(call.function?.arguments) });
    }
    for (const p of parts) if (p.type === "image_url") m.files.push({ mediaType: dataUrlType(p.image_url?.url) });
    messages.push(m);
  }
  const tools = (body?.tools ?? []).map((t) => t.function?.name);
  const format = body?.response_format;
  const schema = format?.type === "json_schema" ? format.json_schema?.schema ?? null : null;
  return finish(body?.model, systemTexts.join("\n") || null, messages, tools, schema, body?.stream === true);
}

function safeJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function dataUrlType(url) {
  const match = /^data:([^;,]+)/.exec(String(url ?? ""));
  return match ? match[1] : null;
}
