// Chooses the scripted reply for a request by what the request says, never by
// arrival order alone: calls that run at the same time (an agent turn and a
// title request) each find their own rule.

const list = (value) => (value === undefined ? [] : Array.isArray(value) ? value : [value]);

/** All the words a request carries: system prompt, message texts, tool calls and results. */
export function contentText(normalized) {
  if (!normalized) return "";
  const parts = [normalized.system ?? ""];
  for (const m of normalized.messages) {
    parts.push(m.text);
    for (const call of m.toolCalls) parts.push(call.name, JSON.stringify(call.args));
    for (const result of m.toolResults) parts.push(result.output);
  }
  return parts.join("\n");
}

function kindOf(normalized) {
  if (normalized.schema) return "object";
  return normalized.tools.length > 0 ? "tools" : "text";
}

export function matches(match = {}, request) {
  const n = request.normalized;
  if (match.provider !== undefined && !list(match.provider).includes(request.provider)) return false;
  if (match.service !== undefined && !list(match.service).includes(request.endpoint)) return false;
  if (match.path !== undefined && !request.path.includes(match.path)) return false;
  const needsModelCall = ["model", "contains", "notContains", "system", "lastUser", "turn", "tool", "toolResult", "kind"].some((k) => match[k] !== undefined);
  if (!needsModelCall) return true;
  if (!n) return false;
  if (match.model !== undefined && n.model !== match.model) return false;
  const text = contentText(n);
  if (!list(match.contains).every((s) => text.includes(s))) return false;
  if (list(match.notContains).some((s) => text.includes(s))) return false;
  if (match.system !== undefined && !(n.system ?? "").includes(match.system)) return false;
  if (match.lastUser !== undefined) {
    const last = n.messages.filter((m) => m.role === "user").at(-1);
    if (!last || !last.text.includes(match.lastUser)) return false;
  }
  if (match.turn !== undefined && n.turn !== match.turn) return false;
  if (match.tool !== undefined && !list(match.tool).every((t) => n.tools.includes(t))) return false;
  if (match.toolResult !== undefined) {
    const last = n.messages.at(-1);
    if (!last || last.role !== "tool" || !last.toolResults.some((r) => r.output.includes(match.toolResult) || r.name === match.toolResult)) return false;
  }
  if (match.kind !== undefined && kindOf(n) !== match.kind) return false;
  return true;
}

/** Holds the rules of one scenario and how many times each has answered. */
export class Scenario {
  constructor(script = {}) {
    this.rules = (script.rules ?? []).map((rule) => ({ ...rule, used: 0 }));
    this.fallback = script.fallback ?? null;
  }

  /**
   * The reply for a request and the index of the rule that gave it (-1: the fallback,
   * null: nothing). The fallback answers only model calls, never the service's own endpoints.
   */
  pick(request, { useFallback = true } = {}) {
    for (const [index, rule] of this.rules.entries()) {
      if (rule.times !== undefined && rule.used >= rule.times) continue;
      if (!matches(rule.match, request)) continue;
      const replies = rule.replies ?? [rule.reply];
      const reply = replies[Math.min(rule.used, replies.length - 1)];
      rule.used += 1;
      return { reply, rule: index };
    }
    return this.fallback && useFallback ? { reply: this.fallback, rule: -1 } : { reply: null, rule: null };
  }
}
