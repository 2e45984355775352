// The structured-output rules each provider enforces on the schema it is sent,
// so a schema the real provider would refuse is refused here too.

/** OpenAI Responses and Groq in strict mode: every object lists all its properties as required and forbids others. */
export function strictSchemaProblem(schema, path = "", subject = "response_format 'response'") {
  if (!schema || typeof schema !== "object") return null;
  if (schema.type === "object" || schema.properties) {
    const keys = Object.keys(schema.properties ?? {});
    const required = new Set(schema.required ?? []);
    const missing = keys.filter((k) => !required.has(k));
    if (missing.length) {
      return `Invalid schema for ${subject}: In context=(${path}), 'required' is required to be supplied and to be an array including every key in properties. Missing '${missing[0]}'.`;
    }
    if (schema.additionalProperties !== false) {
      return `Invalid schema for ${subject}: In context=(${path}), 'additionalProperties' is required to be supplied and to be false.`;
    }
  }
  for (const [key, child] of Object.entries(schema.properties ?? {})) {
    const problem = strictSchemaProblem(child, path ? `${path}, '${key}'` : `'${key}'`, subject);
    if (problem) return problem;
  }
  for (const child of [schema.items, ...(schema.anyOf ?? [])]) {
    const problem = strictSchemaProblem(child, path, subject);
    if (problem) return problem;
  }
  return null;
}

// Gemini's responseSchema is an OpenAPI subset; JSON-Schema-only keys are refused by name.
const GEMINI_UNKNOWN = ["additionalProperties", "$schema", "$ref", "$defs", "definitions", "const"];

export function geminiSchemaProblem(schema, path = "generation_config.response_schema", unknown = GEMINI_UNKNOWN) {
  if (!schema || typeof schema !== "object") return null;
  for (const key of unknown) {
    if (key in schema) return `Invalid JSON payload received. Unknown name "${key}" at '${path}': Cannot find field.`;
  }
  for (const [key, child] of Object.entries(schema.properties ?? {})) {
    const problem = geminiSchemaProblem(child, `${path}.properties[${key}].value`, unknown);
    if (problem) return problem;
  }
  return geminiSchemaProblem(schema.items, `${path}.items`, unknown);
}

// responseJsonSchema takes JSON Schema itself, except `const`.
export function geminiJsonSchemaProblem(schema) {
  return geminiSchemaProblem(schema, "generation_config.response_json_schema", ["const"]);
}
