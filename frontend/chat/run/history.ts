// What a run is told of the conversation so far.
import type { ChatMessage } from "../../store/types";
import { CANCELLED_MESSAGE, type ConversationEntry } from "../../agents";

/**
 * Text messages with content and reasoning messages with steps, in order.
 * Messages with a file are left out: their bytes went with their own turn.
 * A stopped run's "Cancelled by user" is the app's note, not something the model said: left out too.
 */
export function historyOf(messages: readonly ChatMessage[]): ConversationEntry[] {
  const entries: ConversationEntry[] = [];
  for (const m of messages) {
    const isText = m.type === "text" && m.content.trim() !== "";
    const isReasoning = m.type === "reasoning" && (m.reasoningSteps?.length ?? 0) > 0;
    if (!isText && !isReasoning) continue;
    if (!m.isUser && m.type === "text" && m.content === CANCELLED_MESSAGE) continue;
    entries.push({ role: m.isUser ? "user" : "assistant", content: m.content, reasoningSteps: m.reasoningSteps ?? null });
  }
  return entries;
}
