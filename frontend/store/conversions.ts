// Stored rows to the records the chat screen renders.
import type { ChatMessage, ChatMessageRow, ReasoningStepRow, TableDataRow, TableSnapshot } from "./types";

/**
 * Messages in their stored order, each with the texts of its steps. Steps are
 * grouped by message id, so the order they were read in across messages
 * (message id, not message time) does not matter; within a message they keep
 * their step order.
 */
export function rowsToMessages(messages: readonly ChatMessageRow[], steps: readonly ReasoningStepRow[]): ChatMessage[] {
  const stepsByMessage = new Map<string, string[]>();
  for (const step of steps) {
    const group = stepsByMessage.get(step.message_id);
    if (group) group.push(step.step_content);
    else stepsByMessage.set(step.message_id, [step.step_content]);
  }
  return messages.map((row) => {
    const message: ChatMessage = { type: row.type, content: row.content, isUser: row.is_user === 1 };
    if (row.timestamp) message.timestamp = row.timestamp;
    if (row.reasoning_progress != null) message.reasoningProgress = row.reasoning_progress;
    if (row.provider) message.provider = row.provider;
    if (row.model_name) message.model_name = row.model_name;
    const group = stepsByMessage.get(row.id);
    if (group) message.reasoningSteps = group;
    if (row.image_url) message.imageUrl = row.image_url;
    return message;
  });
}

/** A stored snapshot; a JSON column that does not parse reads as empty rather than losing the whole chat. */
export function rowToSnapshot(row: TableDataRow): TableSnapshot {
  return {
    id: row.id,
    name: row.name,
    columns: parseList(row.columns_json, `columns of table ${row.id}`),
    rows: parseList(row.rows_json, `rows of table ${row.id}`),
    createdAt: row.created_at,
  };
}

function parseList<T>(text: string, what: string): T[] {
  try {
    const value = JSON.parse(text);
    if (Array.isArray(value)) return value as T[];
  } catch {
    // reported below
  }
  console.error(`Failed to parse ${what}:`, text);
  return [];
}
